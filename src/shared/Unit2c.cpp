/*
 * Runs the "Hint" window. ShowCategoryHint makes a fresh window for each call and replaces its
 * default heading with the title and its text label with the explanation. It then shows the window
 * modally, releases it and clears Form2c.
 */
#include "shared/Unit2c.h"

namespace Unit2c {

using namespace Unit0;

TForm2c* Form2c = nullptr;

TForm2c::TForm2c() : ui::Form(L"TForm2c", 398, 300) {
    SetCaption(L"Hint");
    Position = ui::FormPosition::DesktopCenter;
    DefaultFont = MakeFont(L"Arial", 16, true, CaptionGrey);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(32, 40, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Hint");
    // A fixed 330 by 130 box with wrapping, centred both ways, so an explanation of any length
    // stays in the space above the "Ok" button.
    InfoLabel = Add<ui::Label>(36, 72, 330, 130);
    InfoLabel->SetAutoSize(false);
    InfoLabel->SetFont(MakeFont(L"Arial", 13, true, CaptionGrey));
    InfoLabel->TextAlignment = ui::Alignment::Center;
    InfoLabel->Layout = ui::TextLayout::Center;
    InfoLabel->WordWrap = true;
    Button1 = Skin.AddImageButton(150, 226, L"Ok", 190, 233, MakeFont(L"Verdana", 12, true),
                                  [this] { Button1Click(); }, [this] { Button1MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

void TForm2c::CreateForm() { Skin.Load(L"Form4"); }

// Neither "Ok" nor Escape leaves an answer; the window only informs.
void TForm2c::Button1Click() { Close(); }

void TForm2c::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm2c::Button1MouseMove() { Skin.Hover(Button1); }

void TForm2c::WndImageMouseMove() { Skin.ShowAllNormal(); }

void ShowCategoryHint(const std::wstring& title, const std::wstring& text) {
    Form2c = ui::MakeForm<TForm2c>();
    Form2c->ActionLabel->SetCaption(title);
    Form2c->InfoLabel->SetCaption(text);
    Form2c->ShowModal();
    Form2c->Release();
    Form2c = nullptr;
}

}  // namespace Unit2c
