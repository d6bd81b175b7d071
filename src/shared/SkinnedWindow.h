// The pieces every skinned window of the program is built from: the image buttons (a normal
// face, a hover face and a caption), the skin loaded from the program's resources with the
// window's outline cut from it, the hover looks, the drag strip along the top, and the small
// object each skinned window owns that wires them together.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Form.h"

namespace Unit0 {

// The window background colour, which is also the key colour of the cut-away parts of a skin.
constexpr COLORREF SkinKeyColor = 0x908C70;
constexpr COLORREF CaptionGrey = 0x666666;

// The three controls of an image button at one place: B (hover face, hidden at start), A (normal
// face, above B) and the caption above both. A picture button without a caption has none.
struct ImageButton {
    ui::Image* A = nullptr;
    ui::Image* B = nullptr;
    ui::Label* Caption = nullptr;
    bool Hovered() const { return B->Visible(); }
};

// Fonts of the skinned windows by description.
ui::Font MakeFont(const wchar_t* name, int size, bool bold, COLORREF color = 0, bool underline = false);

// The two texts of a message window of 300 x 200: the message area (30,70 240 x 40, wrapped and
// centred both ways) and the title at 24,40.
void AddMessageTexts(ui::Form& form, const std::wstring& title, ui::Label*& infoLabel, ui::Label*& actionLabel);

// Sets the window's outline from a picture: the picture less its key-coloured edge pixels.
void SetSkinRegion(ui::Form& form, const ui::Bitmap& picture);

// The hover look: the hover face shown, the normal face hidden, the caption blue.
void ShowHover(const ImageButton& button);
// The normal look, when the button shows its hover look: normal face, caption in the given colour.
void ShowNormal(const ImageButton& button, COLORREF captionColor = 0);

// A window's drag strip: a press in its top rows moves the window like a title bar.
void DragStrip(const ui::Form& form, LRESULT& result, int screenY, int stripHeight);

// The skin of one window, owned by the window: the key colour as its background, the drag strip,
// the background image and the image buttons, the skin's pictures loaded into them, and the hover
// looks. The window's named handlers call it in one line each.
class SkinnedWindow {
public:
    // A drag strip height of 0 leaves the hit test to the window.
    SkinnedWindow(ui::Form& form, int dragStripHeight);
    SkinnedWindow(const SkinnedWindow&) = delete;
    SkinnedWindow& operator=(const SkinnedWindow&) = delete;

    // The background image filling the window; its mouse move is the window's WndImageMouseMove,
    // which is also what Hover runs to set the other buttons back, so the window's rules for the
    // normal looks hold there too.
    ui::Image* AddWndImage(std::function<void()> onMouseMove);
    // Adds an image button of the 100 x 30 faces at (left, top) with its caption label at
    // (labelLeft, labelTop), all three with the hand cursor and the same click and mouse-move
    // handlers.
    ImageButton AddImageButton(int left, int top, const std::wstring& caption, int labelLeft, int labelTop,
                               const ui::Font& captionFont, std::function<void()> onClick,
                               std::function<void()> onMouseMove);
    // Loads the named skin into the background image and the faces "ButtonA" and "ButtonB" into
    // the first button; the other buttons copy the first one's faces. Then cuts the window's
    // outline.
    void Load(const wchar_t* skinName);
    // The hover look of one button, the others back to normal through the background's mouse
    // move; nothing while the button shows it already.
    void Hover(const ImageButton& button);
    // Every button added here back to its normal look.
    void ShowAllNormal();
    // Closes the window on Esc.
    void CloseOnEscape(WORD key);

private:
    ui::Form& form_;
    ui::Image* wndImage_ = nullptr;
    std::function<void()> wndImageMouseMove_;
    std::vector<ImageButton> buttons_;
};

}  // namespace Unit0
