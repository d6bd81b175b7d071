// Controls of a form. Graphic controls (Image, Label) have no window of their own: their form
// paints them in z-order (later over earlier) and hit-tests them for clicks, mouse moves,
// cursors and hints. Windowed controls (WinControl and its kinds) are child windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Graphics.h"

namespace ui {

class Form;

class Control {
public:
    explicit Control(Form* parent) : parent_(parent) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form* Parent() const { return parent_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    // Moves the control and repaints its old and new place at once (Form::PaintNow), for a small
    // picture that a timer moves often.
    void MoveNow(int left, int top);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    Cursor GetCursor() const { return cursor_; }
    void SetCursor(Cursor cursor) { cursor_ = cursor; }

    // Shown as a tooltip while the pointer rests on the control.
    std::wstring Hint;

    std::function<void()> OnClick;
    // Coordinates relative to the control.
    std::function<void(int x, int y)> OnMouseMove;

    // Runs the click handler, as a click of the user does.
    void Click() {
        if (OnClick) OnClick();
    }

    // Called once the form placed a new control at its requested bounds.
    virtual void Designed() {}
    virtual bool Windowed() const { return false; }
    virtual void Paint(HDC) {}
    void Invalidate() const;

protected:
    virtual void BoundsChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}

private:
    Form* parent_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    Cursor cursor_ = Cursor::Default;
};

// A picture: a bitmap shown unscaled from its top-left corner (or centred), clipped to the
// control. Pictures with alpha are blended; transparent opaque pictures leave out the colour of
// their bottom-left pixel.
class Image : public Control {
public:
    using Control::Control;

    Bitmap& Picture() { return picture_; }
    const Bitmap& Picture() const { return picture_; }
    // Loads a raw-data resource of the program into the picture.
    bool LoadPicture(const wchar_t* resourceName);
    void AssignPicture(const Bitmap& picture);
    // Call after drawing on the picture.
    void PictureChanged();

    bool Transparent = false;
    bool Center = false;

    // Drawing on the picture; an empty picture becomes one of the control's size first.
    Canvas GetCanvas();

    void Paint(HDC dc) override;

private:
    Bitmap picture_;
};

enum class Alignment { Left, Center, Right };
enum class TextLayout { Top, Center };

// A text drawn on the form. With AutoSize the control follows its text's size.
class Label : public Control {
public:
    using Control::Control;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

    const ui::Font& GetFont() const { return font_; }
    void SetFont(const ui::Font& font);
    void SetFontColor(COLORREF color);
    COLORREF FontColor() const { return font_.Color; }

    Alignment TextAlignment = Alignment::Left;
    TextLayout Layout = TextLayout::Top;
    bool WordWrap = false;
    bool Transparent = true;
    COLORREF Color = clWhite;  // background when not transparent

    bool AutoSize() const { return autoSize_; }
    // Switching it off gives the label back the size it was added with.
    void SetAutoSize(bool autoSize);
    void Designed() override {
        designWidth_ = Width();
        designHeight_ = Height();
    }

    void Paint(HDC dc) override;

private:
    void AdjustSize();

    std::wstring caption_;
    ui::Font font_;
    bool autoSize_ = true;
    int designWidth_ = 0;
    int designHeight_ = 0;
};

}  // namespace ui
