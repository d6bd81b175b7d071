// The "Information" window: a message and an "Ok" button. Created once at start-up; every window
// of the program shows its messages through it.
#pragma once

#include <string>

#include "shared/SkinnedWindow.h"

namespace Unit5a {

class TForm5a : public ui::Form {
public:
    TForm5a();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* InfoLabel = nullptr;
    ui::Label* ActionLabel = nullptr;
    Unit0::ImageButton Button1;  // "Ok"

    void CreateForm();
    void Button1Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void WndImageMouseMove();
};

extern TForm5a* Form5a;

// Puts the text into the "Information" window and shows it modally.
void ShowInformation(const std::wstring& text);

}  // namespace Unit5a
