/*
 * These are the bodies of the base control, Image and Label. Each setter returns early when
 * nothing changes; otherwise it updates its state and invalidates the control's rectangle on its
 * form, which repaints it later. All rectangles are in form coordinates, because these controls
 * draw straight onto the form's device context. A Label with AutoSize measures its text and
 * resizes itself through SetBounds.
 */
#include "ui/Controls.h"

#include "ui/Form.h"

namespace ui {

// Both the old and the new rectangle are invalidated, so the place the control leaves is repainted
// too.
void Control::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged();
    Invalidate();
}

// Unlike SetBounds, this repaints both places immediately, not on the next paint message. The size
// does not change.
void Control::MoveNow(int left, int top) {
    if (left == left_ && top == top_) return;
    const RECT old = BoundsRect();
    left_ = left;
    top_ = top;
    BoundsChanged();
    if (parent_) parent_->PaintNow({old, BoundsRect()});
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    VisibleChanged();
    Invalidate();
}

void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
    Invalidate();
}

// A control without a form has nothing to repaint.
void Control::Invalidate() const {
    if (parent_) parent_->InvalidateRect(BoundsRect());
}

bool Image::LoadPicture(const wchar_t* resourceName) {
    bool loaded = picture_.LoadFromResource(resourceName);
    PictureChanged();
    return loaded;
}

void Image::AssignPicture(const Bitmap& picture) {
    picture_.Assign(picture);
    PictureChanged();
}

void Image::PictureChanged() { Invalidate(); }

Canvas Image::GetCanvas() {
    // An empty picture becomes a white bitmap of the control's current size before anything draws
    // on it.
    if (picture_.Empty()) picture_.Create(Width(), Height(), clWhite);
    return Canvas(picture_);
}

void Image::Paint(HDC dc) {
    if (picture_.Empty()) return;
    int x = Left(), y = Top();
    // For a 100-wide control and a 60-wide picture, x moves 20 right. A 140-wide picture gives
    // -20, and the intersection below cuts it.
    if (Center) {
        x += (Width() - picture_.Width()) / 2;
        y += (Height() - picture_.Height()) / 2;
    }
    // Only the part of the picture inside the control is drawn. Cutting the rectangle here
    // instead of clipping the device context spares saving and restoring the context, which
    // selects its font again (costly under Wine on every timer tick that moves a picture).
    const RECT bounds = BoundsRect();
    const RECT placed{x, y, x + picture_.Width(), y + picture_.Height()};
    RECT visible;
    if (!::IntersectRect(&visible, &bounds, &placed)) return;
    // The source offset skips the part left of or above the control. With x = -20 at a left edge
    // of 0, drawing starts 20 pixels into the picture and covers 100 pixels.
    picture_.Draw(dc, visible.left, visible.top, POINT{visible.left - x, visible.top - y},
                  SIZE{visible.right - visible.left, visible.bottom - visible.top}, Transparent);
}

void Label::SetCaption(const std::wstring& caption) {
    // An unchanged caption skips both the remeasuring and the repaint.
    if (caption == caption_) return;
    caption_ = caption;
    AdjustSize();
    Invalidate();
}

void Label::SetFont(const ui::Font& font) {
    font_ = font;
    AdjustSize();
    Invalidate();
}

// Only the colour changes, which cannot change the text's size, so no remeasuring is done.
void Label::SetFontColor(COLORREF color) {
    if (color == font_.Color) return;
    font_.Color = color;
    Invalidate();
}

void Label::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    // The size recorded in Designed comes back only if it was non-zero. Otherwise the label keeps
    // its measured size.
    if (autoSize_) AdjustSize();
    else if (designWidth_ > 0 || designHeight_ > 0) SetBounds(Left(), Top(), designWidth_, designHeight_);
}

void Label::AdjustSize() {
    if (!autoSize_) return;
    // With WordWrap the text is measured within the current width, and only the height follows the
    // text. Without it, width 0 measures one unbounded line.
    SIZE size = MeasureText(caption_, font_, WordWrap ? Width() : 0);
    SetBounds(Left(), Top(), WordWrap ? Width() : size.cx, size.cy);
}

void Label::Paint(HDC dc) {
    RECT rect = BoundsRect();
    if (!Transparent) {
        base::UniqueBrush brush(::CreateSolidBrush(Color));
        ::FillRect(dc, &rect, brush.Get());
    }
    // The background is still filled for an empty caption.
    if (caption_.empty()) return;
    base::SelectObjectScope select(dc, font_.Handle());
    ::SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_NOPREFIX;
    if (TextAlignment == Alignment::Center) flags |= DT_CENTER;
    if (TextAlignment == Alignment::Right) flags |= DT_RIGHT;
    if (WordWrap) {
        flags |= DT_WORDBREAK;
        if (Layout == TextLayout::Center) {
            // Centre the wrapped block as a whole; what does not fit is cut at the edges.
            RECT measure{0, 0, rect.right - rect.left, 0};
            ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &measure, flags | DT_CALCRECT);
            int textHeight = measure.bottom - measure.top;
            // For a 40-high label and 26-high text, the offset is 7. Taller text gives a negative
            // offset, and the clip below cuts the edges.
            int offset = ((rect.bottom - rect.top) - textHeight) / 2;
            rect.top += offset;
            rect.bottom = rect.top + textHeight;
        }
    } else {
        flags |= DT_SINGLELINE;
        if (Layout == TextLayout::Center) flags |= DT_VCENTER;
    }
    // The clip keeps text inside the label's bounds. Saving and restoring the context undoes both
    // the clip and the colour change.
    const int saved = ::SaveDC(dc);
    RECT bounds = BoundsRect();
    ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (Enabled()) {
        ::SetTextColor(dc, font_.Color);
        ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, flags);
    } else {
        // The disabled look: a light copy one pixel down and right under the grey text.
        RECT shifted = rect;
        ::OffsetRect(&shifted, 1, 1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &shifted, flags);
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNSHADOW));
        ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, flags);
    }
    ::RestoreDC(dc, saved);
}

}  // namespace ui
