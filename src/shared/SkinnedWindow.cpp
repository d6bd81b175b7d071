/*
 * Builds the look of the program's skinned windows on a ui::Form: the key colour as background, a
 * drag strip answering the hit test, a background image and image buttons whose hover and normal
 * faces are swapped by showing one Image and hiding the other. SkinnedWindow keeps the form, the
 * background image, its mouse-move handler and every button it added. AddWndImage must come before
 * Load, which reads the background picture and cuts the window's region from it; the buttons get
 * their pictures only in Load.
 */
#include "shared/SkinnedWindow.h"

#include "shared/Unit0.h"

namespace Unit0 {

ui::Font MakeFont(const wchar_t* name, int size, bool bold, COLORREF color, bool underline) {
    ui::Font font;
    font.Name = name;
    font.Size = size;
    font.Bold = bold;
    font.Color = color;
    font.Underline = underline;
    return font;
}

void AddMessageTexts(ui::Form& form, const std::wstring& title, ui::Label*& infoLabel, ui::Label*& actionLabel) {
    infoLabel = form.Add<ui::Label>(30, 70, 240, 40);
    // With autosize off the label keeps its 240 x 40 box, so word wrap and centring act within it.
    infoLabel->SetAutoSize(false);
    infoLabel->SetFont(MakeFont(L"Arial", 13, true, CaptionGrey));
    infoLabel->TextAlignment = ui::Alignment::Center;
    infoLabel->Layout = ui::TextLayout::Center;
    infoLabel->WordWrap = true;
    actionLabel = form.Add<ui::Label>(24, 40, 0, 0);
    actionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    actionLabel->SetCaption(title);
}

void SetSkinRegion(ui::Form& form, const ui::Bitmap& picture) {
    // Without a window handle or a picture there is nothing to cut, and the current region stays.
    if (!form.Handle() || picture.Empty()) return;
    // Once handed over, the region belongs to the system.
    ::SetWindowRgn(form.Handle(), CreateSkinRegion(picture), TRUE);
}

void ShowHover(const ImageButton& button) {
    button.B->Show();
    button.A->Hide();
    if (button.Caption) button.Caption->SetFontColor(ui::clBlue);
}

void ShowNormal(const ImageButton& button, COLORREF captionColor) {
    // Returning while the normal face shows keeps repeated mouse moves from resetting the caption
    // colour each time.
    if (button.A->Visible()) return;
    button.A->Show();
    button.B->Hide();
    if (button.Caption) button.Caption->SetFontColor(captionColor);
}

void DragStrip(const ui::Form& form, LRESULT& result, int screenY, int stripHeight) {
    // The cast reads the coordinate as a signed 16-bit screen position, so a window on a monitor
    // above the primary one, at negative y, still compares correctly; with Top 100 and a strip of
    // 30, y 129 drags and y 130 does not.
    if (form.Top() + stripHeight > static_cast<short>(screenY)) result = HTCAPTION;
}

SkinnedWindow::SkinnedWindow(ui::Form& form, int dragStripHeight) : form_(form) {
    form.Color = SkinKeyColor;
    if (dragStripHeight > 0)
        form.OnNCHitTest = [&form, dragStripHeight](LRESULT& result, int, int y) {
            DragStrip(form, result, y, dragStripHeight);
        };
}

ui::Image* SkinnedWindow::AddWndImage(std::function<void()> onMouseMove) {
    wndImageMouseMove_ = onMouseMove;
    // Sized to the client area at the time of the call.
    wndImage_ = form_.Add<ui::Image>(0, 0, form_.ClientWidth(), form_.ClientHeight());
    wndImage_->OnMouseMove = [onMouseMove](int, int) {
        if (onMouseMove) onMouseMove();
    };
    return wndImage_;
}

ImageButton SkinnedWindow::AddImageButton(int left, int top, const std::wstring& caption, int labelLeft,
                                          int labelTop, const ui::Font& captionFont, std::function<void()> onClick,
                                          std::function<void()> onMouseMove) {
    constexpr int width = 100, height = 30;
    ImageButton button;
    button.B = form_.Add<ui::Image>(left, top, width, height);
    // Added after B, so A lies above it; the caption, added last, lies above both.
    button.A = form_.Add<ui::Image>(left, top, width, height);
    button.Caption = form_.Add<ui::Label>(labelLeft, labelTop, 0, 0);
    button.Caption->SetFont(captionFont);
    button.Caption->SetCaption(caption);
    button.B->Hide();
    for (ui::Control* control : {static_cast<ui::Control*>(button.B), static_cast<ui::Control*>(button.A),
                                 static_cast<ui::Control*>(button.Caption)}) {
        control->SetCursor(ui::Cursor::HandPoint);
        control->OnClick = onClick;
        control->OnMouseMove = [onMouseMove](int, int) {
            if (onMouseMove) onMouseMove();
        };
    }
    buttons_.push_back(button);
    return button;
}

void SkinnedWindow::Load(const wchar_t* skinName) {
    // Dereferences the background image, so AddWndImage must have run first.
    wndImage_->LoadPicture(skinName);
    if (!buttons_.empty()) {
        buttons_[0].A->LoadPicture(L"ButtonA");
        buttons_[0].B->LoadPicture(L"ButtonB");
        for (size_t i = 1; i < buttons_.size(); ++i) {
            // The later buttons take the first button's pictures instead of loading them again.
            buttons_[i].A->AssignPicture(buttons_[0].A->Picture());
            buttons_[i].B->AssignPicture(buttons_[0].B->Picture());
        }
    }
    SetSkinRegion(form_, wndImage_->Picture());
}

void SkinnedWindow::Hover(const ImageButton& button) {
    if (button.Hovered()) return;
    // Runs the background's move first so the other buttons go back to normal before this one
    // shows its hover face.
    if (wndImageMouseMove_) wndImageMouseMove_();
    ShowHover(button);
}

void SkinnedWindow::ShowAllNormal() {
    // Uses the default caption colour of ShowNormal for every button.
    for (const ImageButton& button : buttons_) ShowNormal(button);
}

void SkinnedWindow::CloseOnEscape(WORD key) {
    if (key == VK_ESCAPE) form_.Close();
}

}  // namespace Unit0
