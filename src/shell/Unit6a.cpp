/*
 * The "About" window shows the name, logo and version, and two link labels. Clicking a link passes
 * an address to OpenWithShell, which holds ShellOpen unless something else was assigned. The
 * support link becomes a "mailto:" text with a fixed subject.
 */
#include "shell/Unit6a.h"

#include <shellapi.h>

namespace Unit6a {

using namespace Unit0;

TForm6a* Form6a = nullptr;

void ShellOpen(HWND window, const std::wstring& target) {
    // A link nothing is registered for fails quietly; the window stays as it is.
    ::ShellExecuteW(window, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The default is the real shell call. Replacing this function redirects both links.
std::function<void(HWND window, const std::wstring& target)> OpenWithShell = ShellOpen;

namespace {

ui::Label* AddText(ui::Form& form, int left, int top, const std::wstring& caption) {
    ui::Label* label = form.Add<ui::Label>(left, top, 0, 0);
    label->SetCaption(caption);
    return label;
}

// A link is a label with a blue font and a hand cursor. Its hint shows as a tooltip, and onClick
// runs on a click.
ui::Label* AddLink(ui::Form& form, int left, int top, const std::wstring& address, const std::wstring& hint,
                   std::function<void()> onClick) {
    ui::Label* link = form.Add<ui::Label>(left, top, 0, 0);
    link->SetFont(MakeFont(L"MS Sans Serif", 11, false, ui::clBlue, true));
    link->SetCaption(address);
    link->SetCursor(ui::Cursor::HandPoint);
    link->Hint = hint;
    link->OnClick = std::move(onClick);
    return link;
}

}  // namespace

TForm6a::TForm6a() : ui::Form(L"TForm6a", 398, 300) {
    Form6a = this;
    SetCaption(L"About");
    Position = ui::FormPosition::MainFormCenter;
    DefaultFont = MakeFont(L"Arial", 11, false, CaptionGrey);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(32, 40, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Zentrova");
    LogoImage = Add<ui::Image>(32, 104, 100, 100);
    VersionLabel = AddText(*this, 232, 92, L"Version: 3.0");
    VersionLabel->TextAlignment = ui::Alignment::Center;
    HomePageLabel1 = AddText(*this, 152, 152, L"Homepage:");
    HomePageLabel2 = AddLink(*this, 212, 152, HomePage, L"Visit to homepage", [this] { HomePageLabel2Click(); });
    SupportLabel1 = AddText(*this, 164, 172, L"Support:");
    SupportLabel2 =
        AddLink(*this, 212, 172, SupportMail, L"Send letter to support", [this] { SupportLabel2Click(); });
    Button1 = Skin.AddImageButton(150, 222, L"Close", 182, 229, MakeFont(L"Verdana", 12, true),
                                  [this] { Button1Click(); }, [this] { Button1MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

TForm6a::~TForm6a() {
    if (Form6a == this) Form6a = nullptr;
}

// The skin and the logo are loaded in OnCreate, after the constructor has added the controls they
// fill.
void TForm6a::CreateForm() {
    Skin.Load(L"Form4");
    LogoImage->LoadPicture(L"AboutLogo");
}

void TForm6a::HomePageLabel2Click() {
    // OpenWithShell may have been set to an empty function. Calling an empty std::function throws,
    // so the click then does nothing.
    if (OpenWithShell) OpenWithShell(Handle(), HomePage);
}

void TForm6a::SupportLabel2Click() {
    // The result is "mailto:" followed by the support address and "?subject=" plus the subject
    // text, all in one string.
    if (OpenWithShell) OpenWithShell(Handle(), std::wstring(L"mailto:") + SupportMail + L"?subject=Zentrova support");
}

void TForm6a::Button1Click() { Close(); }

void TForm6a::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm6a::Button1MouseMove() { Skin.Hover(Button1); }

void TForm6a::WndImageMouseMove() { Skin.ShowAllNormal(); }

}  // namespace Unit6a
