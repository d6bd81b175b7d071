// Drawing pieces of the toolkit: fonts by description, bitmaps (loaded from BMP bytes or from
// the program's raw-data resources, with a canvas to draw on), resource streams, cursors, and the
// path shortened to a pixel width.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/Handle.h"

namespace ui {

// Colours are COLORREF values, 0x00BBGGRR.
constexpr COLORREF clBlack = 0x000000;
constexpr COLORREF clBlue = 0xFF0000;
constexpr COLORREF clGray = 0x808080;
constexpr COLORREF clPurple = 0x800080;
constexpr COLORREF clWhite = 0xFFFFFF;

struct Font {
    std::wstring Name = L"Arial";
    int Size = 11;  // character height in pixels
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    COLORREF Color = clBlack;

    // A shared font object for this description; it lives as long as the program.
    HFONT Handle() const;
};

enum class Cursor { Default, HandPoint, HourGlass };
HCURSOR CursorHandle(Cursor cursor);

// The bytes of a resource of the program's own module; empty when there is none.
std::string LoadResourceBytes(const wchar_t* name, const wchar_t* type = RT_RCDATA);

class Canvas;

// A picture held as a 32-bit top-down DIB section. Pictures loaded from 32-bit files keep their
// alpha (drawn blended); others are opaque.
class Bitmap {
public:
    Bitmap() = default;
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Loads a complete BMP file (24-bit or 32-bit, uncompressed, bottom-up or top-down).
    bool LoadFromBmp(const std::string& bytes);
    bool LoadFromResource(const wchar_t* name);
    // A copy of another picture's pixels.
    void Assign(const Bitmap& other);
    // A new opaque picture of the given size, filled with one colour.
    void Create(int width, int height, COLORREF fill = clWhite);
    void Clear();

    bool Empty() const { return !bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasAlpha() const { return alpha_; }
    HBITMAP Handle() const { return bitmap_.Get(); }
    // The colour of a pixel counted from the top-left corner (RGB, alpha left out). After drawing
    // on the picture through its DC, call GdiFlush before reading pixels.
    COLORREF Pixel(int x, int y) const;

    // A memory device context with the picture selected, for drawing on it.
    HDC DC() const;
    // Draws the picture with its top-left corner at x, y. Transparent opaque pictures leave out
    // the colour of their bottom-left pixel.
    void Draw(HDC dc, int x, int y, bool transparent) const;
    // Draws the part of the picture that starts at source (picture pixels) and has the given
    // size, with its top-left corner at x, y.
    void Draw(HDC dc, int x, int y, POINT source, SIZE size, bool transparent) const;

private:
    void Allocate(int width, int height);
    void ReleaseDC() const;

    base::UniqueBitmap bitmap_;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool alpha_ = false;
    mutable base::UniqueMemoryDc dc_;
    mutable HGDIOBJ previous_ = nullptr;
};

// Drawing on a picture, as a control's canvas offers it.
class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(bitmap) {}
    COLORREF BrushColor = clWhite;
    HDC Handle() const { return bitmap_.DC(); }
    RECT ClipRect() const { return RECT{0, 0, bitmap_.Width(), bitmap_.Height()}; }
    void FillRect(const RECT& rect) const;

private:
    Bitmap& bitmap_;
};

// The width of a text in pixels, as some font draws it.
using TextWidthOf = std::function<int(const std::wstring& text)>;

// The path shortened with an ellipsis to fit the width. Its root (a drive "C:\" or a share
// "\\server\share\") and its last part (the file name, or the last folder of a path that ends
// with a backslash) stay; the folders between give way one at a time from the first on, behind
// "...\" ("C:\...\Vendor\app.exe"). When even root, "...\" and the last part are too wide, the
// last part is cut from its end behind "..." ("C:\...\Longna..."); the shortest of these forms
// comes back when nothing fits. A path that fits comes back as it is.
std::wstring ShortenPath(const std::wstring& path, int width, const TextWidthOf& textWidth);

// ShortenPath with the widths the font gives the texts.
std::wstring MinimizePath(const std::wstring& path, const Font& font, int width);

// Width and height of a text in a font; with a wrap width, the text is broken at word boundaries.
SIZE MeasureText(const std::wstring& text, const Font& font, int wrapWidth = 0);

}  // namespace ui
