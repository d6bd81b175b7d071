// The "Confirmation" window: a question with "Yes" and "No". Created once at start-up; every
// window of the program asks its questions through it.
#pragma once

#include <cstdint>
#include <string>

#include "shared/SkinnedWindow.h"

namespace Unit5b {

class TForm5b : public ui::Form {
public:
    TForm5b();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* InfoLabel = nullptr;
    ui::Label* ActionLabel = nullptr;
    Unit0::ImageButton Button1;  // "Yes"
    Unit0::ImageButton Button2;  // "No"

    // 2 while not confirmed, 1 after "Yes".
    uint8_t Answer = 2;

    void CreateForm();
    void ShowForm();
    void Button1Click();
    void Button2Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void Button2MouseMove();
    void WndImageMouseMove();
};

extern TForm5b* Form5b;

// Puts the question into the "Confirmation" window, shows it modally and answers whether the
// user pressed "Yes".
bool AskConfirmation(const std::wstring& question);

}  // namespace Unit5b
