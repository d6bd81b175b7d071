// The "Hint" window: a category's caption and a short explanation of it, opened per click by the
// cleaner windows through ShowCategoryHint.
#pragma once

#include <windows.h>

#include <string>

#include "shared/SkinnedWindow.h"

namespace Unit2c {

class TForm2c : public ui::Form {
public:
    TForm2c();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::Label* InfoLabel = nullptr;
    Unit0::ImageButton Button1;  // "Ok"

    void CreateForm();
    void Button1Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void WndImageMouseMove();
};

extern TForm2c* Form2c;

// Shows a new "Hint" window with the title and the explanation, modally.
void ShowCategoryHint(const std::wstring& title, const std::wstring& text);

}  // namespace Unit2c
