// Driving zentrova.exe from outside, as a user and the system meet it: the program started beside
// the test program, its windows found by class and title, the icon of the notification area.
#pragma once

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Handle.h"

namespace e2e {

// On a display without a window manager, Wine takes a few seconds to take the last icon out of its
// notification area, so a program that closes takes that long to end.
constexpr DWORD EndingTime = 15000;

// Waits until the condition holds, testing it every 50 ms; false when the time ran out.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 10000);

// Top-level windows of a class and title, shown or hidden (processId 0: of any process).
std::vector<HWND> TopWindows(const wchar_t* className, const wchar_t* title, DWORD processId = 0);
std::vector<HWND> MainWindows(DWORD processId = 0);
// The first visible top-level window of the class that the process owns, or null.
HWND VisibleWindowOf(const wchar_t* className, DWORD processId);

// The icons in the notification area that Wine shows as a window of its own on a bare display.
std::set<HWND> TrayIcons();

// The first icon of the notification area that is not among the given ones, once it shows; null
// after the wait.
HWND NewTrayIcon(const std::set<HWND>& before, DWORD milliseconds = 10000);

// Which programs own the windows, for failure messages.
std::string Owners(const std::vector<HWND>& windows);

// A left click at a point of a window's client area, as the pointer gives it.
void ClickAt(HWND window, int x, int y);

// The path of zentrova.exe beside this test program.
std::wstring ProgramPath();

// One start of zentrova.exe (the one beside this test program) with a command line; ended when
// the object goes.
class Zentrova {
public:
    explicit Zentrova(const std::wstring& arguments = L"");
    ~Zentrova() { End(); }
    Zentrova(const Zentrova&) = delete;
    Zentrova& operator=(const Zentrova&) = delete;

    DWORD Id() const { return id_; }
    bool Running() const;
    bool WaitForExit(DWORD milliseconds = 10000) const;
    DWORD ExitCode() const;

    // The main window of this start, once it exists (hidden or not); null after the wait.
    HWND MainWindow(DWORD milliseconds = 15000) const;

    // Posts the close request a later "/UNINSTALL" start posts (without touching the autostart
    // value) and ends the program by force when it does not go. True when it went on request.
    bool End();

private:
    base::UniqueKernel process_;
    DWORD id_ = 0;
};

}  // namespace e2e
