// Driving windows in-process as a user would: mouse moves, clicks and keys sent to a form or a
// control, and answers to modal windows given while their modal loop runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/Form.h"
#include "ui/WinControls.h"

namespace testsupport {

// Handles every pending message once.
void Pump();
// Handles messages for about the given time.
void PumpFor(int milliseconds);

// The pointer moved to a client point of the form.
void MouseMove(ui::Form& form, int x, int y);
// A left click (press and release) at a client point of the form.
void ClickAt(ui::Form& form, int x, int y);
// A click in the middle of a control.
void ClickOn(ui::Control& control);
void MoveOnto(ui::Control& control);
// A key pressed while the window has the focus.
void PressKey(HWND window, WORD key);
// Alt+F4 as the system posts it to the window with the focus: a system key of F4 with Alt held.
void PressAltF4(HWND window);

// A window of this thread with the class, only a shown one when asked, other than except. Other
// test programs open windows of the same classes on the shared display.
HWND OwnWindowOfClass(const std::wstring& windowClass, bool visibleOnly, HWND except = nullptr);

// Runs the action once, as soon as the condition holds, while any message loop of this thread
// runs (modal loops included). Several may wait at once; each runs once.
void WhenReady(std::function<bool()> condition, std::function<void()> action);
// Whether every WhenReady action has run.
bool AllActionsRan();
// Drops the actions that did not run (call at the end of a test).
void ClearActions();

// Runs stop at every message-loop step at which the condition holds, as a confirmed Stop of the
// work in hand does, and counts the steps taken while it lives; the hook goes with it.
class StopWhen {
public:
    StopWhen(std::function<bool()> condition, std::function<void()> stop);
    ~StopWhen();
    StopWhen(const StopWhen&) = delete;
    StopWhen& operator=(const StopWhen&) = delete;
    int Steps() const { return steps_; }

private:
    int steps_ = 0;
};

// Makes the work in hand fail as running out of memory does: the first message-loop step at
// which the condition holds throws std::bad_alloc (once); the hook goes with it.
class FailWhen {
public:
    explicit FailWhen(std::function<bool()> condition);
    ~FailWhen();
    FailWhen(const FailWhen&) = delete;
    FailWhen& operator=(const FailWhen&) = delete;
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Whether the control has the keyboard focus. Other test programs share the display and may
// take the activation at any moment; then the focus is not the form's to give, and this answers
// true.
bool FocusedUnlessDeactivated(const ui::WinControl& control);

// The form's client area as painted, for looking at colours in tests.
COLORREF PixelOf(const ui::Form& form, int x, int y);

}  // namespace testsupport
