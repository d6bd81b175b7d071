#include "shared/Unit5b.h"

#include "ui/Application.h"

namespace Unit5b {

using namespace Unit0;

TForm5b* Form5b = nullptr;

TForm5b::TForm5b() : ui::Form(L"TForm5b", 300, 200) {
    SetCaption(L"Confirmation");
    Position = ui::FormPosition::DesktopCenter;
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    AddMessageTexts(*this, L"Confirmation", InfoLabel, ActionLabel);
    const ui::Font caption = MakeFont(L"Verdana", 12, true);
    Button1 = Skin.AddImageButton(40, 122, L"Yes", 76, 129, caption, [this] { Button1Click(); },
                                  [this] { Button1MouseMove(); });
    Button2 = Skin.AddImageButton(152, 122, L"No", 194, 129, caption, [this] { Button2Click(); },
                                  [this] { Button2MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

void TForm5b::CreateForm() { Skin.Load(L"Form5"); }

void TForm5b::ShowForm() { Answer = 2; }

void TForm5b::Button1Click() {
    Answer = 1;
    Close();
}

void TForm5b::Button2Click() { Close(); }

void TForm5b::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm5b::Button1MouseMove() { Skin.Hover(Button1); }

void TForm5b::Button2MouseMove() { Skin.Hover(Button2); }

void TForm5b::WndImageMouseMove() { Skin.ShowAllNormal(); }

bool AskConfirmation(const std::wstring& question) {
    if (!Form5b) Form5b = ui::MakeForm<TForm5b>();
    // A question asked while the shared window still waits for an earlier answer (the close
    // question stays open while the notification-area menu opens a tool window that asks) gets a
    // window of its own, so that each question keeps its text and its answer.
    TForm5b* window = Form5b->Modal() ? ui::MakeForm<TForm5b>() : Form5b;
    window->InfoLabel->SetCaption(question);
    window->ShowModal();
    const bool confirmed = window->Answer != 2;
    if (window != Form5b) window->Free();
    return confirmed;
}

}  // namespace Unit5b
