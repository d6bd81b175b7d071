// The junk-file cleaner window "Clean your system": its two rows (temporary files and temporary
// registry values), the Scan/Stop, Clean/Stop and Close buttons, and the workflow that runs the
// scan and the clean on the window's thread while the window stays live.
#pragma once

#include "junk/JunkState.h"
#include "shared/SkinnedWindow.h"

namespace Unit3 {

// The window's states, from the two flags Busy and ScanDone.
enum class WindowState { Idle, Scanning, Scanned, Cleaning };
WindowState State(const JunkState& state);

class TForm3 : public ui::Form {
public:
    TForm3();

    JunkState Junk;  // the cleaner's state for this opening of the window
    // The window answers the hit test itself (WMNCHitTest).
    Unit0::SkinnedWindow Skin{*this, 0};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::Label* Label1a = nullptr;  // row 1: caption, count, link
    ui::Label* Label1b = nullptr;
    ui::Label* Label1c = nullptr;
    ui::Label* Label2a = nullptr;  // row 2: caption, count, link
    ui::Label* Label2b = nullptr;
    ui::Label* Label2c = nullptr;
    ui::Label* InfoLabel = nullptr;  // the status line
    Unit0::ImageButton Button1;      // "Scan" / "Stop"
    Unit0::ImageButton Button2;      // "Clean" / "Stop"
    Unit0::ImageButton Button3;      // "Close"

    void CreateForm();
    void ShowForm();
    void CloseForm(ui::CloseAction& action);
    void DestroyForm();
    void FormKeyDown(WORD& key);
    void WMNCHitTest(LRESULT& result, int screenY);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void LabelClick(ui::Label* sender);
    void Button1MouseMove();
    void Button2MouseMove();
    void Button3MouseMove();
    void WndImageMouseMove();

private:
    void Scan();
    void Clean();
    // The look while a command runs: the running button reads "Stop", the other two captions are
    // grey and the links disabled; and back, with the links reading linkCaption.
    void ShowWorking(const Unit0::ImageButton& running);
    void ShowIdleLook(const wchar_t* linkCaption);
    // The end of a scan or a clean, however it ended: the idle look (the links read "Details"
    // while a scan's result stands) and the flags clear.
    void EndCommand();
};

extern TForm3* Form3;

}  // namespace Unit3
