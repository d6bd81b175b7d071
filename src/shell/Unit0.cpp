/*
 * Builds window outlines from a skin picture. CreateBitmapRegion cuts key-coloured runs out of a
 * full rectangle. CreateSkinRegion does the same for the four edge bands only and joins the
 * results.
 */
#include "shell/Unit0.h"

namespace Unit0 {

std::wstring ProgramDir;
std::wstring DataDir;

// Pending GDI drawing is flushed before any pixel is read. The key is whatever colour pixel 1,1
// has.
HRGN CreateBitmapRegion(const ui::Bitmap& bitmap, int left, int top, int right, int bottom) {
    ::GdiFlush();
    const int width = bitmap.Width(), height = bitmap.Height();
    HRGN region = ::CreateRectRgn(0, 0, width, height);
    const COLORREF key = bitmap.Pixel(1, 1);
    for (int y = top; y < bottom; ++y) {
        int x = left;
        while (x < right) {
            if (bitmap.Pixel(x, y) != key) {
                ++x;
                continue;
            }
            // Each run of key pixels is cut as one rectangle one pixel high. For example, key
            // pixels at x 3 to 6 of row 10 remove the rectangle 3,10 to 7,11.
            const int start = x;
            while (x < right && bitmap.Pixel(x, y) == key) ++x;
            HRGN run = ::CreateRectRgn(start, y, x, y + 1);
            ::CombineRgn(region, region, run, RGN_DIFF);
            ::DeleteObject(run);
        }
    }
    return region;
}

HRGN CreateSkinRegion(const ui::Bitmap& bitmap) {
    constexpr int Band = 116;
    const int width = bitmap.Width(), height = bitmap.Height();
    HRGN topBand = CreateBitmapRegion(bitmap, 0, 0, width, Band);
    HRGN leftBand = CreateBitmapRegion(bitmap, 0, Band, Band, height - Band);
    HRGN rightBand = CreateBitmapRegion(bitmap, width - Band, Band, width, height - Band);
    HRGN bottomBand = CreateBitmapRegion(bitmap, 0, height - Band, width, height);
    // The rectangle call puts the corners in order, so on a small picture this is the overlap
    // of the bands' inner edges.
    HRGN inner = ::CreateRectRgn(Band, Band, width - Band, height - Band);
    // This region only provides a valid handle for the first CombineRgn to overwrite. The AND of
    // the band results keeps the pixels that no band cut away.
    HRGN result = ::CreateRectRgn(0, 0, width, height);
    ::CombineRgn(result, topBand, leftBand, RGN_AND);
    ::DeleteObject(topBand);
    ::DeleteObject(leftBand);
    ::CombineRgn(result, result, rightBand, RGN_AND);
    ::DeleteObject(rightBand);
    ::CombineRgn(result, result, bottomBand, RGN_AND);
    ::DeleteObject(bottomBand);
    ::CombineRgn(result, result, inner, RGN_OR);
    ::DeleteObject(inner);
    return result;
}

}  // namespace Unit0
