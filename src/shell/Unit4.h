// The "Options" window: starting with Windows, starting in the notification area only, and
// switching the automatic memory optimisation off. Shows the stored state and writes it on "Save".
#pragma once

#include "shared/SkinnedWindow.h"
#include "ui/WinControls.h"

namespace Unit4 {

class TForm4 : public ui::Form {
public:
    TForm4();
    ~TForm4() override;

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::CheckBox* CheckBox1 = nullptr;  // the autostart value
    ui::CheckBox* CheckBox2 = nullptr;  // "ShowMinimized"
    ui::CheckBox* CheckBox3 = nullptr;  // "DisableMemoryManagement"
    Unit0::ImageButton Button1;         // "Save"
    Unit0::ImageButton Button2;         // "Close"

    void CreateForm();
    void ShowForm();
    void Button1Click();
    void Button2Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void Button2MouseMove();
    void WndImageMouseMove();
};

// The window while it exists (set when it is constructed, cleared when it is destroyed).
extern TForm4* Form4;

}  // namespace Unit4
