// The "About" window: the program's name, logo and version, and the links to the home page and
// to the support mail address, both handed to the shell.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "shared/SkinnedWindow.h"

namespace Unit6a {

inline const wchar_t* const HomePage = L"https://kestrilon.example/";
inline const wchar_t* const SupportMail = L"support@kestrilon.example";

// Hands a web address or a "mailto:" text to the shell's default action for it. Tests put their
// own function here so that no browser or mail program opens.
extern std::function<void(HWND window, const std::wstring& target)> OpenWithShell;
// What OpenWithShell holds at start: ShellExecuteW with the default verb, shown normally.
void ShellOpen(HWND window, const std::wstring& target);

class TForm6a : public ui::Form {
public:
    TForm6a();
    ~TForm6a() override;

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::Image* LogoImage = nullptr;
    ui::Label* VersionLabel = nullptr;
    ui::Label* HomePageLabel1 = nullptr;
    ui::Label* HomePageLabel2 = nullptr;
    ui::Label* SupportLabel1 = nullptr;
    ui::Label* SupportLabel2 = nullptr;
    Unit0::ImageButton Button1;  // "Close"

    void CreateForm();
    void HomePageLabel2Click();
    void SupportLabel2Click();
    void Button1Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void WndImageMouseMove();
};

// The window while it exists (set when it is constructed, cleared when it is destroyed).
extern TForm6a* Form6a;

}  // namespace Unit6a
