#include <gtest/gtest.h>

#include "base/Handle.h"
#include "shared/Unit0.h"
#include "support/TestSupport.h"

using Unit0::CreateBitmapRegion;
using Unit0::CreateSkinRegion;

namespace {

const COLORREF Key = RGB(112, 140, 144);

void Paint(ui::Bitmap& bitmap, int left, int top, int right, int bottom, COLORREF color) {
    ui::Canvas canvas(bitmap);
    canvas.BrushColor = color;
    canvas.FillRect(RECT{left, top, right, bottom});
}

// A white picture with the key colour at pixel 1,1.
void Picture(ui::Bitmap& bitmap, int width, int height) {
    bitmap.Create(width, height, RGB(255, 255, 255));
    Paint(bitmap, 1, 1, 2, 2, Key);
}

struct Region {
    explicit Region(HRGN h) : handle(h) {}
    bool Has(int x, int y) const { return ::PtInRegion(handle.Get(), x, y) != 0; }
    base::UniqueRegion handle;
};

}  // namespace

TEST(SkinRegion, KeyColouredTopRowAndSingleHolesAreCut) {
    ui::Bitmap bitmap;
    Picture(bitmap, 240, 240);
    Paint(bitmap, 0, 0, 240, 1, Key);
    Paint(bitmap, 50, 10, 51, 11, Key);
    Region region(CreateSkinRegion(bitmap));
    EXPECT_FALSE(region.Has(5, 0));
    EXPECT_FALSE(region.Has(239, 0));
    EXPECT_FALSE(region.Has(1, 1)) << "the key pixel itself";
    EXPECT_FALSE(region.Has(50, 10)) << "a one-pixel hole";
    EXPECT_TRUE(region.Has(49, 10));
    EXPECT_TRUE(region.Has(51, 10));
    EXPECT_TRUE(region.Has(5, 1));
    EXPECT_TRUE(region.Has(120, 120));
}

TEST(SkinRegion, KeyPixelsFarFromEveryEdgeStay) {
    ui::Bitmap bitmap;
    Picture(bitmap, 300, 300);
    Paint(bitmap, 150, 150, 151, 151, Key);
    Paint(bitmap, 115, 150, 116, 151, Key);  // inside the left band
    Region region(CreateSkinRegion(bitmap));
    EXPECT_TRUE(region.Has(150, 150));
    EXPECT_FALSE(region.Has(115, 150));
}

TEST(SkinRegion, SmallPictureUsesTopAndBottomBandsAndTheInnerRectangle) {
    // 300 x 200: the left and right bands have no rows, and the inner rectangle spans rows 84 to
    // 115 and columns 116 to 183.
    ui::Bitmap bitmap;
    Picture(bitmap, 300, 200);
    Paint(bitmap, 150, 100, 151, 101, Key);  // inside the inner rectangle: kept
    Paint(bitmap, 100, 100, 101, 101, Key);  // left of it: cut
    Paint(bitmap, 150, 120, 151, 121, Key);  // below it: cut by the bottom band
    Paint(bitmap, 116, 84, 117, 85, Key);    // its top-left corner: kept
    Paint(bitmap, 183, 115, 184, 116, Key);  // its bottom-right corner: kept
    Paint(bitmap, 184, 115, 185, 116, Key);  // one right of it: cut
    Paint(bitmap, 150, 83, 151, 84, Key);    // one above it: cut
    Region region(CreateSkinRegion(bitmap));
    EXPECT_TRUE(region.Has(150, 100));
    EXPECT_FALSE(region.Has(100, 100));
    EXPECT_FALSE(region.Has(150, 120));
    EXPECT_TRUE(region.Has(116, 84));
    EXPECT_TRUE(region.Has(183, 115));
    EXPECT_FALSE(region.Has(184, 115));
    EXPECT_FALSE(region.Has(150, 83));
}

TEST(SkinRegion, BitmapRegionCutsRunsOnlyInsideItsBand) {
    ui::Bitmap bitmap;
    Picture(bitmap, 20, 10);
    Paint(bitmap, 5, 4, 20, 5, Key);  // a run to the right edge
    Paint(bitmap, 5, 8, 20, 9, Key);  // outside the rows asked for
    Region region(CreateBitmapRegion(bitmap, 0, 2, 20, 6));
    EXPECT_TRUE(region.Has(4, 4));
    EXPECT_FALSE(region.Has(5, 4));
    EXPECT_FALSE(region.Has(19, 4));
    EXPECT_TRUE(region.Has(10, 8));
    EXPECT_TRUE(region.Has(1, 1)) << "row 1 lies outside the band";
    Region none(CreateBitmapRegion(bitmap, 0, 6, 20, 6));
    EXPECT_TRUE(none.Has(10, 8));
    EXPECT_TRUE(none.Has(19, 9));
}

TEST(SkinRegion, ProgramSkinsLoseExactlyTheirKeyPixels) {
    for (const wchar_t* name : {L"Form2", L"Form4", L"Form5"}) {
        ui::Bitmap skin;
        ASSERT_TRUE(skin.LoadFromResource(name));
        Region region(CreateSkinRegion(skin));
        const COLORREF key = skin.Pixel(1, 1);
        for (int y = 0; y < skin.Height(); y += 3)
            for (int x = 0; x < skin.Width(); x += 3)
                ASSERT_EQ(region.Has(x, y), skin.Pixel(x, y) != key) << x << "," << y;
    }
}
