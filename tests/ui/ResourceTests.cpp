// The pictures and the icon built into the program: each bitmap resource is a whole, readable
// bitmap file of the size and depth its window expects, the window faces keep their cut-away
// key colour near the edges, and the program's icon is the first icon with all its sizes.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Handle.h"

namespace {

// The outline of a keyed window takes this colour as cut-away, and the test compares pixels
// against it exactly.
constexpr COLORREF kKey = RGB(112, 140, 144);
constexpr COLORREF kCream = RGB(250, 238, 205);
// The outline routine looks for cut-away pixels only in bands along the edges.
constexpr int kKeyBand = 22;

// Keyed pictures are cut to shape by the key colour; CreamCorners pictures are drawn opaque on the
// cream panel; Overlay pictures are 32-bit and blended by alpha.
enum class Look { Keyed, CreamCorners, Overlay };

struct Picture {
    const wchar_t* name;
    int width;
    int height;
    int bits;
    Look look;
};

// Prints the narrowed name, so failing parameterised cases show which picture failed.
std::ostream& operator<<(std::ostream& out, const Picture& p) {
    return out << std::string(p.name, p.name + std::wcslen(p.name));
}

// A bottom-up, uncompressed bitmap file held in memory, read as the program reads it.
class BitmapFile {
public:
    // The bytes belong to the module's resource; the object only points at them.
    BitmapFile(const BYTE* data, size_t size) : data_(data), size_(size) {}

    // Checks what every reader relies on; the pixel accessors are safe only after it passed.
    ::testing::AssertionResult Check(int width, int height, int bits) {
        if (size_ < sizeof file_ + sizeof info_) return ::testing::AssertionFailure() << "too short: " << size_;
        std::memcpy(&file_, data_, sizeof file_);
        std::memcpy(&info_, data_ + sizeof file_, sizeof info_);
        if (file_.bfType != 0x4D42) return ::testing::AssertionFailure() << "no BM signature";
        // The size recorded in the header must match the resource size exactly, which catches a
        // cut-off or padded file.
        if (file_.bfSize != size_) return ::testing::AssertionFailure() << "file size " << file_.bfSize << " of " << size_;
        if (info_.biSize != sizeof info_) return ::testing::AssertionFailure() << "header size " << info_.biSize;
        if (info_.biWidth != width || info_.biHeight != height)
            return ::testing::AssertionFailure() << info_.biWidth << " x " << info_.biHeight << " (a negative height is top-down)";
        if (info_.biBitCount != bits) return ::testing::AssertionFailure() << info_.biBitCount << " bits";
        if (info_.biPlanes != 1 || info_.biCompression != BI_RGB)
            return ::testing::AssertionFailure() << "planes " << info_.biPlanes << ", compression " << info_.biCompression;
        // Rows are padded to whole 4-byte multiples: width 399 at 24 bits is 1197 bytes, which
        // rounds up to 1200.
        stride_ = ((static_cast<size_t>(width) * bits / 8) + 3) & ~size_t{3};
        // The pixels must start after both headers, and all rows must fit in the data, before At
        // may be used.
        if (file_.bfOffBits < sizeof file_ + sizeof info_ || file_.bfOffBits + stride_ * height > size_)
            return ::testing::AssertionFailure() << "pixels at " << file_.bfOffBits << " run past the end";
        return ::testing::AssertionSuccess();
    }

    int Width() const { return info_.biWidth; }
    int Height() const { return info_.biHeight; }

    COLORREF Pixel(int x, int y) const {
        const BYTE* p = At(x, y);
        // Pixel bytes are stored blue, green, red, so they are swapped into a COLORREF.
        return RGB(p[2], p[1], p[0]);
    }
    // The fourth byte exists only for 32-bit pictures; it is read only for the Overlay look, whose
    // pictures are all 32-bit.
    BYTE Alpha(int x, int y) const { return At(x, y)[3]; }

private:
    const BYTE* At(int x, int y) const {
        // Rows are stored bottom-up, so top row y is found at stored row height-1-y; with height
        // 461, y 0 reads row 460.
        return data_ + file_.bfOffBits + stride_ * (info_.biHeight - 1 - y) + static_cast<size_t>(x) * info_.biBitCount / 8;
    }

    const BYTE* data_;
    size_t size_;
    BITMAPFILEHEADER file_{};
    BITMAPINFOHEADER info_{};
    size_t stride_ = 0;
};

struct Resource {
    const BYTE* data = nullptr;
    size_t size = 0;
};

Resource LoadModuleResource(const wchar_t* name, const wchar_t* type) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, type);
    // A missing or unloadable resource returns a null pointer with size 0, which the tests assert
    // on.
    if (!info) return {};
    HGLOBAL loaded = ::LoadResource(module, info);
    if (!loaded) return {};
    // Resource memory stays mapped with the module, so the pointer needs no release.
    return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(module, info)};
}

std::string Hex(COLORREF c) {
    char text[16];
    // Colours are compared as text so that a failure prints both colours readably.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Each entry gives the resource name, the exact size and bit depth Check demands, and the look to
// test.
const Picture kPictures[] = {
    {L"Form2", 399, 461, 24, Look::Keyed},
    {L"Form4", 398, 300, 24, Look::Keyed},
    {L"Form5", 300, 200, 24, Look::Keyed},
    {L"ButtonA", 100, 30, 24, Look::CreamCorners},
    {L"ButtonB", 100, 30, 24, Look::CreamCorners},
    {L"MainBack", 500, 410, 24, Look::Keyed},
    {L"MainLogo", 34, 34, 32, Look::Overlay},
    {L"MainTop1A", 20, 18, 32, Look::Overlay},
    {L"MainTop1B", 20, 18, 32, Look::Overlay},
    {L"MainTop2A", 20, 18, 32, Look::Overlay},
    {L"MainTop2B", 20, 18, 32, Look::Overlay},
    {L"MainTop3A", 20, 18, 32, Look::Overlay},
    {L"MainTop3B", 20, 18, 32, Look::Overlay},
    {L"MainButtonA", 108, 56, 32, Look::Overlay},
    {L"MainButtonB", 108, 56, 32, Look::Overlay},
    {L"MainCircleA", 72, 72, 32, Look::Overlay},
    {L"MainCircleB", 72, 72, 32, Look::Overlay},
    {L"MainProgress", 125, 14, 32, Look::Overlay},
    {L"MainDot", 7, 7, 32, Look::Overlay},
    {L"AboutLogo", 100, 100, 24, Look::CreamCorners},
};

class PictureResource : public ::testing::TestWithParam<Picture> {};

TEST_P(PictureResource, IsAWholeBitmapFileWithItsLook) {
    const Picture& p = GetParam();
    // The pictures are stored as raw data rather than bitmap resources, so the whole file, headers
    // included, is checked.
    Resource res = LoadModuleResource(p.name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(res.data, nullptr) << "no raw-data resource of this name";
    BitmapFile bmp(res.data, res.size);
    ASSERT_TRUE(bmp.Check(p.width, p.height, p.bits));

    switch (p.look) {
    case Look::Keyed: {
        EXPECT_EQ(Hex(bmp.Pixel(1, 1)), Hex(kKey)) << "the outline takes its key from pixel 1,1";
        int keyed = 0;
        for (int y = 0; y < bmp.Height(); ++y) {
            for (int x = 0; x < bmp.Width(); ++x) {
                if (bmp.Pixel(x, y) != kKey) continue;
                ++keyed;
                // The distance to the nearest edge: at x 5, y 200 in a 399 by 461 picture it is 5,
                // inside the band.
                int edge = std::min(std::min(x, y), std::min(bmp.Width() - 1 - x, bmp.Height() - 1 - y));
                ASSERT_LE(edge, kKeyBand) << "a key-coloured pixel at " << x << "," << y
                                          << " would stay in the window as a stray patch";
            }
        }
        // Curved corners at least: the four corner pixels are cut away.
        EXPECT_GE(keyed, 4);
        // The bottom-right corner must be cut away too, alongside the top-left one checked through
        // pixel 1,1.
        EXPECT_EQ(bmp.Pixel(bmp.Width() - 1, bmp.Height() - 1), kKey);
        // The centre must not be keyed, or the window would have a hole in its middle.
        EXPECT_NE(bmp.Pixel(bmp.Width() / 2, bmp.Height() / 2), kKey);
        break;
    }
    case Look::CreamCorners:
        // Drawn opaque on the cream panel, so the corners must be the panel colour to blend in.
        for (int y : {0, bmp.Height() - 1})
            for (int x : {0, bmp.Width() - 1}) EXPECT_EQ(Hex(bmp.Pixel(x, y)), Hex(kCream)) << x << "," << y;
        // A cream centre would mean the picture is blank.
        EXPECT_NE(bmp.Pixel(bmp.Width() / 2, bmp.Height() / 2), kCream);
        break;
    case Look::Overlay: {
        // Blended by its alpha: a picture with no opaque pixel would vanish, one with no clear
        // pixel would paint a box over the background.
        bool opaque = false, clear = false;
        for (int y = 0; y < bmp.Height(); ++y) {
            for (int x = 0; x < bmp.Width(); ++x) {
                // Only fully opaque and fully clear pixels count; partial alpha sets neither flag.
                opaque = opaque || bmp.Alpha(x, y) == 255;
                clear = clear || bmp.Alpha(x, y) == 0;
            }
        }
        EXPECT_TRUE(opaque);
        EXPECT_TRUE(clear);
        break;
    }
    }
}

// Test names come from the picture names, so each case shows as
// Resources/PictureResource.IsAWholeBitmapFileWithItsLook/<name>.
INSTANTIATE_TEST_SUITE_P(Resources, PictureResource, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             return std::string(info.param.name, info.param.name + std::wcslen(info.param.name));
                         });

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR result) {
    *reinterpret_cast<std::wstring*>(result) = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(name)) : name;
    // Returning FALSE stops the enumeration after the first group. Integer IDs are written as "#n"
    // so that they compare unequal to a name.
    return FALSE;
}

TEST(ProgramIcon, IsTheFirstIconAndHoldsThreeSizesWithAlpha) {
    std::wstring first;
    ::EnumResourceNamesW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(14), TakeFirstName,  // RT_GROUP_ICON
                         reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first, L"MAINICON") << "the shell shows the first icon group as the program's icon";

    // The group directory: a 6-byte header, then 14-byte entries (width, height, ..., bit count at 6).
    Resource group = LoadModuleResource(L"MAINICON", MAKEINTRESOURCEW(14));
    ASSERT_NE(group.data, nullptr);
    ASSERT_GE(group.size, 6u);
    WORD count = 0;
    // The entry count is the WORD at byte 4 of the header.
    std::memcpy(&count, group.data + 4, sizeof count);
    // The size must fit the count exactly: three entries make 6 + 42 = 48 bytes.
    ASSERT_EQ(group.size, 6u + 14u * count);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + 14 * i;
        WORD bits = 0;
        std::memcpy(&bits, entry + 6, sizeof bits);
        // Each entry must be square: width byte equal to height byte.
        EXPECT_EQ(entry[0], entry[1]);
        EXPECT_EQ(bits, 32) << "entry " << i;
        sizes.push_back(entry[0]);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));

    // Size 0 with LR_DEFAULTSIZE loads the system's default icon size, while 16 and 48 ask for
    // those sizes directly.
    for (int size : {0, 16, 48}) {
        base::UniqueIcon icon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size,
                                                              size, size ? 0 : LR_DEFAULTSIZE)));
        EXPECT_TRUE(icon.Valid()) << "size " << size;
    }
}

}  // namespace
