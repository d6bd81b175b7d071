#include "shared/Unit5a.h"

#include "ui/Application.h"

namespace Unit5a {

using namespace Unit0;

TForm5a* Form5a = nullptr;

TForm5a::TForm5a() : ui::Form(L"TForm5a", 300, 200) {
    SetCaption(L"Information");
    Position = ui::FormPosition::DesktopCenter;
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    AddMessageTexts(*this, L"Information", InfoLabel, ActionLabel);
    Button1 = Skin.AddImageButton(102, 122, L"Ok", 144, 129, MakeFont(L"Verdana", 12, true), [this] { Button1Click(); },
                                  [this] { Button1MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

void TForm5a::CreateForm() { Skin.Load(L"Form5"); }

void TForm5a::Button1Click() { Close(); }

void TForm5a::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm5a::Button1MouseMove() { Skin.Hover(Button1); }

void TForm5a::WndImageMouseMove() { Skin.ShowAllNormal(); }

void ShowInformation(const std::wstring& text) {
    if (!Form5a) Form5a = ui::MakeForm<TForm5a>();
    // A message given while the shared window still shows an earlier one gets a window of its
    // own: the shared one cannot be shown twice, and the earlier message keeps its text.
    TForm5a* window = Form5a->Modal() ? ui::MakeForm<TForm5a>() : Form5a;
    window->InfoLabel->SetCaption(text);
    window->ShowModal();
    if (window != Form5a) window->Free();
}

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        ShowInformation(CommandFailedText);
    }
}

std::function<void()> Command(std::function<void()> command) {
    return [command = std::move(command)] { RunCommand(command); };
}

}  // namespace Unit5a
