// The program as a user and the system meet it: zentrova.exe started beside this test program,
// its main window found by class and title, requests posted to it, the registry read afterwards.
// Every test ends the programs it started. On a display without a window manager, Wine takes a few
// seconds to take the last icon out of its notification area, so a program that closes takes that
// long to end.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

using namespace testsupport;

namespace {

const wchar_t* const SettingsKey = L"SOFTWARE\\Kestrilon\\Zentrova";
const wchar_t* const RunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr DWORD EndingTime = 15000;

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 10000) {
    const DWORD end = ::GetTickCount() + milliseconds;
    while (!condition()) {
        if (static_cast<int>(end - ::GetTickCount()) <= 0) return false;
        ::Sleep(50);
    }
    return true;
}

struct WindowQuery {
    const wchar_t* className;
    const wchar_t* title;
    DWORD processId;  // 0: any
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
    auto* query = reinterpret_cast<WindowQuery*>(data);
    wchar_t className[64] = {}, title[64] = {};
    ::GetClassNameW(hwnd, className, 64);
    ::GetWindowTextW(hwnd, title, 64);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    if (std::wstring(className) == query->className && std::wstring(title) == query->title &&
        (query->processId == 0 || processId == query->processId))
        query->found.push_back(hwnd);
    return TRUE;
}

// Top-level windows of a class and title, shown or hidden.
std::vector<HWND> TopWindows(const wchar_t* className, const wchar_t* title, DWORD processId = 0) {
    WindowQuery query{className, title, processId, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::vector<HWND> MainWindows(DWORD processId = 0) { return TopWindows(L"TForm1a", L"Zentrova", processId); }

// The icons in the notification area that Wine shows as a window of its own on a bare display.
std::set<HWND> TrayIcons() {
    std::set<HWND> icons;
    HWND tray = ::FindWindowW(nullptr, L"Wine System Tray");
    for (HWND icon = tray ? ::FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = ::FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        icons.insert(icon);
    return icons;
}

// Which programs own the windows, for failure messages.
std::string Owners(const std::vector<HWND>& windows) {
    std::string text;
    for (HWND window : windows) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        wchar_t path[MAX_PATH] = L"?";
        DWORD size = MAX_PATH;
        base::UniqueKernel process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (process) ::QueryFullProcessImageNameW(process.Get(), 0, path, &size);
        text += " " + std::to_string(processId) + ":" + base::ToAnsi(path);
    }
    return text;
}

bool AutostartValueExists() { return ValueExists(HKEY_CURRENT_USER, RunKey, L"Zentrova"); }

void RemoveAutostartValue() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"Zentrova");
        ::RegCloseKey(key);
    }
}

// One start of the program with a command line; ended when the test is done with it.
class Zentrova {
public:
    explicit Zentrova(const std::wstring& arguments = L"") {
        const std::wstring program = base::ExtractFileDir(ui::App().ExeName()) + L"\\zentrova.exe";
        std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info)) {
            ADD_FAILURE() << "starting zentrova.exe " << testing::PrintToString(arguments);
            return;
        }
        ::CloseHandle(info.hThread);
        process_.Attach(info.hProcess);
        id_ = info.dwProcessId;
    }
    ~Zentrova() { End(); }
    Zentrova(const Zentrova&) = delete;
    Zentrova& operator=(const Zentrova&) = delete;

    DWORD Id() const { return id_; }
    bool Running() const { return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
    bool WaitForExit(DWORD milliseconds = 10000) const {
        return process_ && ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD code = STILL_ACTIVE;
        if (process_) ::GetExitCodeProcess(process_.Get(), &code);
        return code;
    }

    // The main window of this start, once it exists (hidden or not); null after the wait.
    HWND MainWindow(DWORD milliseconds = 15000) const {
        HWND window = nullptr;
        WaitUntil(
            [&] {
                auto windows = MainWindows(id_);
                window = windows.empty() ? nullptr : windows.front();
                return window != nullptr || !Running();
            },
            milliseconds);
        return window;
    }

    // Posts the close request a later "/UNINSTALL" start posts (without touching the autostart
    // value) and ends the program by force when it does not go. True when it went on request.
    bool End() {
        if (!Running()) return true;
        for (HWND window : MainWindows(id_))
            ::PostMessageW(window, ::RegisterWindowMessageW(L"ZTRClose"), 1134, 0);
        if (WaitForExit(EndingTime)) return true;
        ::TerminateProcess(process_.Get(), 1);
        WaitForExit(EndingTime);
        return false;
    }

private:
    base::UniqueKernel process_;
    DWORD id_ = 0;
};

class ProgramEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MainWindows().empty()) << "no other instance may run:" << Owners(MainWindows());
        DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey);
        RemoveAutostartValue();
    }
    void TearDown() override {
        DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey);
        RemoveAutostartValue();
    }
};

}  // namespace

TEST_F(ProgramEntry, AFirstStartWritesTheDefaultsAndASecondStartHandsOver) {
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
    for (const wchar_t* value : {L"ShowMinimized", L"DisableMemoryManagement"}) {
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, SettingsKey, value)) << value;
        DWORD data = 7, size = sizeof data;
        ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value, RRF_RT_REG_DWORD, nullptr, &data, &size);
        EXPECT_EQ(data, 0u) << value;
    }

    Zentrova second;
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(MainWindows(), MainWindows(first.Id())) << "no second main window";
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(::IsWindowVisible(main));

    EXPECT_TRUE(first.End()) << "the close request ends an idle instance";
    EXPECT_EQ(first.ExitCode(), 0u);
}

TEST_F(ProgramEntry, UninstallInAnyCaseRemovesTheAutostartValueAndClosesTheInstance) {
    for (const wchar_t* arguments : {L"/UNINSTALL", L"/uninstall", L"\" /UnInstall \""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        WriteString(HKEY_CURRENT_USER, RunKey, L"Zentrova", L"C:\\Program Files\\Zentrova\\zentrova.exe");
        Zentrova first;
        ASSERT_NE(first.MainWindow(), nullptr);
        Zentrova second(arguments);
        ASSERT_TRUE(second.WaitForExit());
        EXPECT_EQ(second.ExitCode(), 0u);
        EXPECT_FALSE(AutostartValueExists());
        EXPECT_TRUE(first.WaitForExit(EndingTime)) << "closed without a question";
        EXPECT_EQ(first.ExitCode(), 0u);
    }

    // A parameter that only contains the switch hands over instead.
    WriteString(HKEY_CURRENT_USER, RunKey, L"Zentrova", L"C:\\Program Files\\Zentrova\\zentrova.exe");
    Zentrova first;
    ASSERT_NE(first.MainWindow(), nullptr);
    Zentrova second(L"now /UNINSTALL");
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_TRUE(AutostartValueExists());
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(first.End());

    // With no instance running the switch only removes the value.
    Zentrova alone(L"/uninstall");
    ASSERT_TRUE(alone.WaitForExit());
    EXPECT_EQ(alone.ExitCode(), 0u);
    EXPECT_FALSE(AutostartValueExists());
    EXPECT_TRUE(MainWindows().empty());
}

TEST_F(ProgramEntry, ABusyInstanceKeepsRunningOnUninstall) {
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
    // F1 without a help file: "Help file not found!" keeps the instance busy while it is open.
    ::PostMessageW(main, WM_KEYDOWN, VK_F1, 0);
    HWND information = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND window : TopWindows(L"TForm5a", L"Information"))
            if (::IsWindowVisible(window)) information = window;
        return information != nullptr;
    }));

    Zentrova second(L"/UNINSTALL");
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 0u);
    ::Sleep(300);
    EXPECT_TRUE(first.Running()) << "the close request was refused";
    EXPECT_TRUE(::IsWindowVisible(main));

    ::PostMessageW(information, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(information); }));
    EXPECT_TRUE(first.End()) << "idle again, it closes on request";
}

TEST_F(ProgramEntry, ShowMinimizedKeepsTheWindowHiddenWhileTheIconShows) {
    WriteDword(HKEY_CURRENT_USER, SettingsKey, L"ShowMinimized", 1);
    const std::set<HWND> before = TrayIcons();
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    HWND icon = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND candidate : TrayIcons())
            if (!before.count(candidate)) icon = candidate;
        return icon != nullptr;
    })) << "the icon in the notification area";
    ::Sleep(500);
    EXPECT_FALSE(::IsWindowVisible(main));

    // A second start finds the hidden window, and the restore request leaves it hidden.
    Zentrova second;
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(MainWindows(), std::vector<HWND>{main});
    EXPECT_FALSE(::IsWindowVisible(main));

    // A left click on the icon brings the window back.
    ::PostMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
    EXPECT_TRUE(first.End());
}
