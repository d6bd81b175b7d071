/*
 * Drives the program under test from outside: it starts the program beside the test executable,
 * finds top-level windows and notification-area icons by class and title, posts input to them, and
 * ends the program. Window searches run EnumWindows with a WindowQuery that collects every match,
 * and every wait polls through WaitUntil. A Zentrova object owns the handle of one started
 * process; its End first posts the registered close request to that process's main windows and
 * terminates the process by force only when the request times out.
 */
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include "base/Text.h"
#include "shell/InstanceMessages.h"
#include "ui/Application.h"

namespace e2e {

namespace {

// Filter and result for CollectWindow; matches are added to found in enumeration order.
struct WindowQuery {
    const wchar_t* className;
    const wchar_t* title;  // null: any
    DWORD processId;       // 0: any
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
    auto* query = reinterpret_cast<WindowQuery*>(data);
    // Longer names are cut at 63 characters, so only class names and titles shorter than that can
    // match.
    wchar_t className[64] = {}, title[64] = {};
    ::GetClassNameW(hwnd, className, 64);
    ::GetWindowTextW(hwnd, title, 64);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    if (std::wstring(className) == query->className && (!query->title || std::wstring(title) == query->title) &&
        (query->processId == 0 || processId == query->processId) && (!query->visibleOnly || ::IsWindowVisible(hwnd)))
        query->found.push_back(hwnd);
    // Returning TRUE keeps the enumeration going, so every matching window is collected.
    return TRUE;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD end = ::GetTickCount() + milliseconds;
    while (!condition()) {
        // The difference is computed unsigned and read as signed, so the deadline still holds when
        // the tick count wraps around.
        if (static_cast<int>(end - ::GetTickCount()) <= 0) return false;
        ::Sleep(50);
    }
    return true;
}

std::vector<HWND> TopWindows(const wchar_t* className, const wchar_t* title, DWORD processId) {
    WindowQuery query{className, title, processId, false, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::vector<HWND> MainWindows(DWORD processId) { return TopWindows(L"TForm1a", L"Zentrova", processId); }

HWND VisibleWindowOf(const wchar_t* className, DWORD processId) {
    WindowQuery query{className, nullptr, processId, true, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&query));
    return query.found.empty() ? nullptr : query.found.front();
}

std::set<HWND> TrayIcons() {
    std::set<HWND> icons;
    // When this tray window is absent, the loop starts at null and the set stays empty.
    HWND tray = ::FindWindowW(nullptr, L"Wine System Tray");
    for (HWND icon = tray ? ::FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = ::FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        icons.insert(icon);
    return icons;
}

HWND NewTrayIcon(const std::set<HWND>& before, DWORD milliseconds) {
    HWND icon = nullptr;
    WaitUntil(
        [&] {
            // Any icon not in before is taken; when several are new, the last one enumerated is
            // kept.
            for (HWND candidate : TrayIcons())
                if (!before.count(candidate)) icon = candidate;
            return icon != nullptr;
        },
        milliseconds);
    return icon;
}

std::string Owners(const std::vector<HWND>& windows) {
    std::string text;
    for (HWND window : windows) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        // The path stays "?" when the process cannot be opened.
        wchar_t path[MAX_PATH] = L"?";
        DWORD size = MAX_PATH;
        base::UniqueKernel process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (process) ::QueryFullProcessImageNameW(process.Get(), 0, path, &size);
        text += " " + std::to_string(processId) + ":" + base::ToAnsi(path);
    }
    return text;
}

void ClickAt(HWND window, int x, int y) {
    // The messages are posted, not sent, so they queue in order and the call returns at once; the
    // move comes before the press, as with a real pointer.
    const LPARAM point = MAKELPARAM(x, y);
    ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::PostMessageW(window, WM_LBUTTONUP, 0, point);
}

std::wstring ProgramPath() { return base::ExtractFileDir(ui::App().ExeName()) + L"\\zentrova.exe"; }

Zentrova::Zentrova(const std::wstring& arguments) {
    const std::wstring program = ProgramPath();
    // The program path is quoted as the first token so spaces in it do not split the command line;
    // CreateProcessW may write into this buffer, hence a mutable string.
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        // After a failed start, process_ stays empty and id_ stays 0, so Running gives false,
        // WaitForExit false, ExitCode STILL_ACTIVE, and End returns true at once.
        ADD_FAILURE() << "starting zentrova.exe " << testing::PrintToString(arguments);
        return;
    }
    ::CloseHandle(info.hThread);
    process_.Attach(info.hProcess);
    id_ = info.dwProcessId;
}

// A zero timeout checks the process state without waiting.
bool Zentrova::Running() const { return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

bool Zentrova::WaitForExit(DWORD milliseconds) const {
    return process_ && ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD Zentrova::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_) ::GetExitCodeProcess(process_.Get(), &code);
    return code;
}

HWND Zentrova::MainWindow(DWORD milliseconds) const {
    HWND window = nullptr;
    WaitUntil(
        [&] {
            auto windows = MainWindows(id_);
            window = windows.empty() ? nullptr : windows.front();
            // The wait also stops once the process has ended, so a program that quits early does
            // not use up the whole timeout.
            return window != nullptr || !Running();
        },
        milliseconds);
    return window;
}

bool Zentrova::End() {
    if (!Running()) return true;
    for (HWND window : MainWindows(id_))
        ::PostMessageW(window, ::RegisterWindowMessageW(Unit1a::CloseMessageName), Unit1a::CloseRequest, 0);
    if (WaitForExit(EndingTime)) return true;
    ::TerminateProcess(process_.Get(), 1);
    WaitForExit(EndingTime);
    return false;
}

}  // namespace e2e
