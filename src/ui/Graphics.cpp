/*
 * Supplies the toolkit's drawing helpers: cached GDI fonts, cursor handles, resource bytes, a
 * 32-bit top-down DIB bitmap with a memory DC made on first use, and text measuring and path
 * shortening. Bitmap keeps each pixel as alpha, red, green and blue packed from the high byte
 * down, and both GDI and direct loops write these words, so code that reads bits after GDI drawing
 * calls GdiFlush first. Bitmaps are filled by Create, read from BMP bytes by LoadFromBmp, copied
 * by Assign, and drawn opaque, with a transparent key colour, or alpha-blended. MinimizePath and
 * MeasureText select the font into a fresh screen-compatible DC on every call.
 */
#include "ui/Graphics.h"

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace ui {

namespace {

using FontKey = std::tuple<std::wstring, int, bool, bool, bool>;

// Each font is created once per combination of name, size and style and kept for the life of the
// process. The handles are never deleted here, so callers must not delete what Handle returns.
std::map<FontKey, HFONT>& FontCache() {
    static std::map<FontKey, HFONT> cache;
    return cache;
}

// A device context compatible with the screen, for measuring text.
class ScreenDc {
public:
    ScreenDc() : dc_(::CreateCompatibleDC(nullptr)) {}
    HDC Get() const { return dc_.Get(); }

private:
    base::UniqueMemoryDc dc_;
};

// Returns a zero value instead of reading when the value would run past the end of the bytes.
template <class T>
T Read(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

}  // namespace

// A negative height asks GDI for a character height of Size rather than a cell height.
HFONT Font::Handle() const {
    FontKey key{Name, Size, Bold, Italic, Underline};
    auto& cache = FontCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    HFONT font = ::CreateFontW(-Size, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, Underline, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               Name.c_str());
    cache.emplace(key, font);
    return font;
}

// Any cursor not listed falls back to the arrow.
HCURSOR CursorHandle(Cursor cursor) {
    switch (cursor) {
        case Cursor::HandPoint: return ::LoadCursorW(nullptr, IDC_HAND);
        case Cursor::HourGlass: return ::LoadCursorW(nullptr, IDC_WAIT);
        case Cursor::Default: break;
    }
    return ::LoadCursorW(nullptr, IDC_ARROW);
}

// Returns an empty string when the resource is missing or cannot be locked. The bytes are copied
// into the string.
std::string LoadResourceBytes(const wchar_t* name, const wchar_t* type) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, type);
    if (!info) return std::string();
    HGLOBAL loaded = ::LoadResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return std::string();
    return std::string(static_cast<const char*>(data), ::SizeofResource(module, info));
}

Bitmap::~Bitmap() { Clear(); }

// The DC's original object is put back before the DC is deleted; the bitmap itself is kept.
void Bitmap::ReleaseDC() const {
    if (dc_) {
        ::SelectObject(dc_.Get(), previous_);
        dc_.Close();
        previous_ = nullptr;
    }
}

void Bitmap::Clear() {
    ReleaseDC();
    bitmap_.Close();
    bits_ = nullptr;
    width_ = height_ = 0;
    alpha_ = false;
}

// The negative biHeight makes the DIB top-down, so pixel (x,y) is at bits_[y*width + x]. A size
// that is not positive, or a failed DIB, leaves the bitmap empty with bits_ null.
void Bitmap::Allocate(int width, int height) {
    Clear();
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_) return;
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
}

// The pixel is fully opaque, with the COLORREF's red, green and blue moved into the DIB's order.
// Example: a fill of RGB(255,128,0) gives 0xFFFF8000.
void Bitmap::Create(int width, int height, COLORREF fill) {
    Allocate(width, height);
    if (!bits_) return;
    uint32_t pixel = 0xFF000000u | (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    for (size_t i = 0; i < static_cast<size_t>(width_) * height_; ++i) bits_[i] = pixel;
}

// Accepts only 24- or 32-bit data that is uncompressed or, at 32 bits, marked as bitfields; the
// masks are not read, and bytes are taken as blue, green, red, alpha. It checks that every row
// fits in the data before allocating.
bool Bitmap::LoadFromBmp(const std::string& bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = Read<uint32_t>(bytes, 10);
    const int32_t width = Read<int32_t>(bytes, 18);
    const int32_t rawHeight = Read<int32_t>(bytes, 22);
    const uint16_t bitCount = Read<uint16_t>(bytes, 28);
    const uint32_t compression = Read<uint32_t>(bytes, 30);
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || (bitCount != 24 && bitCount != 32)) return false;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && bitCount == 32)) return false;
    // 24-bit rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, rounded up to
    // 16.
    const size_t stride = bitCount == 24 ? ((static_cast<size_t>(width) * 3 + 3) & ~size_t(3)) : size_t(width) * 4;
    if (offset + stride * height > bytes.size()) return false;

    Allocate(width, height);
    if (!bits_) return false;
    bool anyAlpha = false;
    // A bottom-up file stores the last row first, so row r reads file row height-1-r; a top-down
    // file is read in order.
    for (int32_t row = 0; row < height; ++row) {
        const unsigned char* src =
            reinterpret_cast<const unsigned char*>(bytes.data()) + offset + stride * (topDown ? row : height - 1 - row);
        uint32_t* dst = bits_ + static_cast<size_t>(row) * width;
        for (int32_t x = 0; x < width; ++x) {
            if (bitCount == 24) {
                const unsigned char* p = src + x * 3;
                dst[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
            } else {
                const unsigned char* p = src + x * 4;
                dst[x] = (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                if (p[3] != 0) anyAlpha = true;
            }
        }
    }
    // When no pixel has a nonzero alpha, the alpha byte is treated as unused, every pixel is made
    // opaque, and alpha_ stays false so drawing takes the plain paths. Otherwise colours are
    // premultiplied: red 200 at alpha 128 becomes 200*128/255 = 100.
    if (bitCount == 32 && anyAlpha) {
        // Blending wants premultiplied colours.
        alpha_ = true;
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            uint32_t p = bits_[i];
            uint32_t a = p >> 24;
            uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            bits_[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    } else if (bitCount == 32) {
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) bits_[i] |= 0xFF000000u;
    }
    return true;
}

bool Bitmap::LoadFromResource(const wchar_t* name) { return LoadFromBmp(LoadResourceBytes(name)); }

// Copies the pixels and the alpha flag into a new allocation; assigning a bitmap to itself does
// nothing. GdiFlush makes pending GDI drawing into the source land before its bits are copied.
void Bitmap::Assign(const Bitmap& other) {
    if (&other == this) return;
    if (other.Empty()) {
        Clear();
        return;
    }
    Allocate(other.width_, other.height_);
    if (!bits_) return;
    ::GdiFlush();
    std::memcpy(bits_, other.bits_, static_cast<size_t>(width_) * height_ * 4);
    alpha_ = other.alpha_;
}

// Returns CLR_INVALID when the bitmap is empty or the point is out of range. The alpha byte is
// dropped, and an alpha bitmap returns its premultiplied colour.
COLORREF Bitmap::Pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The memory DC is made on first use and keeps the bitmap selected until ReleaseDC or Clear runs.
HDC Bitmap::DC() const {
    if (!dc_ && bitmap_) {
        dc_.Attach(::CreateCompatibleDC(nullptr));
        previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
    }
    return dc_.Get();
}

void Bitmap::Draw(HDC dc, int x, int y, bool transparent) const {
    Draw(dc, x, y, POINT{0, 0}, SIZE{width_, height_}, transparent);
}

// A bitmap with alpha is blended. Otherwise transparent drawing keys on the colour of the
// bottom-left pixel, read from the bits after a GdiFlush.
void Bitmap::Draw(HDC dc, int x, int y, POINT source, SIZE size, bool transparent) const {
    if (Empty() || size.cx <= 0 || size.cy <= 0) return;
    HDC picture = DC();
    if (alpha_) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, x, y, size.cx, size.cy, picture, source.x, source.y, size.cx, size.cy, blend);
    } else if (transparent) {
        ::GdiFlush();
        ::TransparentBlt(dc, x, y, size.cx, size.cy, picture, source.x, source.y, size.cx, size.cy,
                         Pixel(0, height_ - 1));
    } else {
        ::BitBlt(dc, x, y, size.cx, size.cy, picture, source.x, source.y, SRCCOPY);
    }
}

// Flushes after filling, so code that then reads the bits directly sees the fill.
void Canvas::FillRect(const RECT& rect) const {
    HDC dc = Handle();
    if (!dc) return;
    base::UniqueBrush brush(::CreateSolidBrush(BrushColor));
    ::FillRect(dc, &rect, brush.Get());
    ::GdiFlush();
}

namespace {

// Where the root of a path ends: after "X:\" (or "X:"), after "\\server\share\", else at 0.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
    // A UNC path without a separator after the share name, such as one that is only a server and
    // share, counts as all root.
    if (path.compare(0, 2, L"\\\\") == 0) {
        size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path.size();
        size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return 0;
}

}  // namespace

std::wstring ShortenPath(const std::wstring& path, int width, const TextWidthOf& textWidth) {
    if (textWidth(path) <= width) return path;
    const size_t rootEnd = RootLength(path);
    const std::wstring root = path.substr(0, rootEnd);
    // The last part starts after the last backslash that is not the path's final character.
    size_t lastStart = path.size() > rootEnd + 1 ? path.find_last_of(L'\\', path.size() - 2) : std::wstring::npos;
    // When no backslash lies after the root, everything after the root is the last part.
    lastStart = lastStart == std::wstring::npos || lastStart < rootEnd ? rootEnd : lastStart + 1;
    const std::wstring last = path.substr(lastStart);

    // Drop the folders between root and last part one at a time, first to last.
    const bool hasFolders = lastStart > rootEnd;
    size_t folderStart = rootEnd;
    while (hasFolders) {
        folderStart = path.find(L'\\', folderStart);
        if (folderStart == std::wstring::npos || folderStart + 1 >= lastStart) break;
        ++folderStart;
        std::wstring shorter = root + L"...\\" + path.substr(folderStart);
        if (textWidth(shorter) <= width) return shorter;
    }
    const std::wstring kept = hasFolders ? root + L"...\\" : root;
    if (hasFolders && textWidth(kept + last) <= width) return kept + last;

    // Then cut the last part from its end, never between the halves of a surrogate pair.
    for (size_t length = last.size(); length-- > 0;) {
        // Skips any cut length that would keep a high surrogate without its low half.
        if (length > 0 && IS_LOW_SURROGATE(last[length])) continue;
        std::wstring cut = kept + last.substr(0, length) + L"...";
        // Length 0 is returned even when it is too wide, so the result is at least the kept part
        // with ... added.
        if (length == 0 || textWidth(cut) <= width) return cut;
    }
    return kept + L"...";
}

// An empty path is returned unchanged without making a DC.
std::wstring MinimizePath(const std::wstring& path, const Font& font, int width) {
    if (path.empty()) return path;
    ScreenDc dc;
    base::SelectObjectScope select(dc.Get(), font.Handle());
    return ShortenPath(path, width, [&dc](const std::wstring& text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    });
}

// A wrap width above 0 measures word-wrapped lines within that width; otherwise the text is
// measured as one line. Empty text is measured as a space, so the height is one line's, and the
// width is reported as 0.
SIZE MeasureText(const std::wstring& text, const Font& font, int wrapWidth) {
    ScreenDc dc;
    base::SelectObjectScope select(dc.Get(), font.Handle());
    RECT rect{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
    UINT flags = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    std::wstring measured = text.empty() ? L" " : text;
    ::DrawTextW(dc.Get(), measured.c_str(), static_cast<int>(measured.size()), &rect, flags);
    SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    if (text.empty()) size.cx = 0;
    return size;
}

}  // namespace ui
