/*
 * Drives windows of the test's own thread by sending mouse and key messages straight to form
 * handles. WhenReady queues condition and action pairs, which a thread timer polls. Because the
 * timer fires from whatever loop dispatches messages, modal loops included, an action can answer a
 * window that is blocking the test. StopWhen and FailWhen instead install the application's
 * OnProcessMessages hook. Only one hook is held at a time, so the two must not live together.
 */
#include "support/UiDriver.h"

#include <new>
#include <vector>

#include "ui/Application.h"

namespace testsupport {

namespace {

struct Pending {
    std::function<bool()> condition;
    std::function<void()> action;
};

std::vector<Pending>& Actions() {
    // The queue is shared by every WhenReady call on this thread and is drained by Poll and
    // ClearActions.
    static std::vector<Pending> actions;
    return actions;
}

// Zero means no timer has been started yet; once set, the timer keeps polling even while the queue
// is empty.
UINT_PTR timerId = 0;

// At most one ready action runs per tick. It is copied and erased before it runs, so an action
// that opens a modal loop, where the timer fires again, cannot be run twice.
void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
    auto& actions = Actions();
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].condition()) {
            auto action = actions[i].action;
            actions.erase(actions.begin() + static_cast<long>(i));
            action();
            return;
        }
    }
}

struct WindowSearch {
    std::wstring windowClass;
    bool visibleOnly;
    HWND except;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    // Returning TRUE keeps enumerating; FALSE below stops at the first match.
    if (hwnd == search->except || search->windowClass != name) return TRUE;
    if (search->visibleOnly && !::IsWindowVisible(hwnd)) return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

HWND OwnWindowOfClass(const std::wstring& windowClass, bool visibleOnly, HWND except) {
    WindowSearch search{windowClass, visibleOnly, except, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Pump() { ui::App().ProcessMessages(); }

void PumpFor(int milliseconds) {
    DWORD end = ::GetTickCount() + static_cast<DWORD>(milliseconds);
    // Comparing the signed difference keeps the loop correct when GetTickCount wraps around.
    while (static_cast<int>(end - ::GetTickCount()) > 0) {
        Pump();
        ::Sleep(5);
    }
}

void MouseMove(ui::Form& form, int x, int y) {
    ::SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

void ClickAt(ui::Form& form, int x, int y) {
    HWND hwnd = form.Handle();
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    // The press may close or destroy the window, for example a button that ends a dialog, so the
    // release goes only to a window that still exists.
    if (::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void ClickOn(ui::Control& control) {
    // Control coordinates are relative to the parent form, so the middle is left plus half the
    // width, e.g. 10 + 100/2 = 60.
    ClickAt(*control.Parent(), control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
}

void MoveOnto(ui::Control& control) {
    MouseMove(*control.Parent(), control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
}

void PressKey(HWND window, WORD key) { ::SendMessageW(window, WM_KEYDOWN, key, 0); }

void PressAltF4(HWND window) {
    // Bit 29 of lParam is the context code that marks Alt as held, and the low bits are a repeat
    // count of 1.
    constexpr LPARAM AltHeld = 1 << 29;
    ::PostMessageW(window, WM_SYSKEYDOWN, VK_F4, AltHeld | 1);
}

void WhenReady(std::function<bool()> condition, std::function<void()> action) {
    Actions().push_back(Pending{std::move(condition), std::move(action)});
    // A thread timer with no window calls Poll every 15 ms from any message loop of this thread.
    if (!timerId) timerId = ::SetTimer(nullptr, 0, 15, Poll);
}

bool AllActionsRan() { return Actions().empty(); }

void ClearActions() { Actions().clear(); }

StopWhen::StopWhen(std::function<bool()> condition, std::function<void()> stop) {
    // Any hook set earlier is replaced, and the destructor clears it rather than restoring it.
    ui::App().OnProcessMessages = [this, condition, stop] {
        ++steps_;
        if (condition()) stop();
    };
}

StopWhen::~StopWhen() { ui::App().OnProcessMessages = nullptr; }

FailWhen::FailWhen(std::function<bool()> condition) {
    ui::App().OnProcessMessages = [this, condition] {
        // After the first throw the hook stays in place but does nothing, so the failure happens
        // only once.
        if (failed_ || !condition()) return;
        failed_ = true;
        throw std::bad_alloc();
    };
}

FailWhen::~FailWhen() { ui::App().OnProcessMessages = nullptr; }

bool FocusedUnlessDeactivated(const ui::WinControl& control) {
    HWND form = control.Parent() ? control.Parent()->Handle() : nullptr;
    // When the form is not in the foreground, another program has the activation and the answer is
    // true.
    return control.Focused() || ::GetForegroundWindow() != form;
}

COLORREF PixelOf(const ui::Form& form, int x, int y) {
    ui::Bitmap picture;
    form.PaintTo(picture);
    return picture.Pixel(x, y);
}

}  // namespace testsupport
