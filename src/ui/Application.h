// The application object of the window toolkit: the message loop with its application-wide
// hook, the step that lets pending messages run in the middle of long work, the main form, the
// title, and the forms released to be destroyed when the loop next runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

class Application {
public:
    static Application& Instance();

    // Registers the window classes and the common controls; safe to call more than once.
    void Initialize();

    const std::wstring& Title() const { return title_; }
    void SetTitle(const std::wstring& title) { title_ = title; }

    // Creates a form of class T into var; the first form created becomes the main form.
    template <class T>
    void CreateForm(T*& var) {
        var = new T();
        if (!mainForm_) mainForm_ = var;
        CreateFormHandle(var);
    }

    Form* MainForm() const { return mainForm_; }
    void SetMainForm(Form* form) { mainForm_ = form; }

    // Whether Run shows the main form before the loop starts.
    bool ShowMainForm = true;

    // Shows the main form (unless ShowMainForm is false) and runs the message loop until the main
    // form has closed or Terminate was called.
    void Run();
    // Handles every pending message once and returns (the step long work runs between items).
    void ProcessMessages();
    // Waits for one message and handles it; false once WM_QUIT arrives.
    bool HandleMessage();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Restores the main form when it is minimized; does nothing otherwise.
    void Restore();
    // Makes the application's last active window the foreground window when it is visible and enabled.
    void BringToFront();

    // Every message a loop of the toolkit takes from the queue passes here first, also inside
    // modal loops; setting handled stops its dispatch.
    std::function<void(MSG& msg, bool& handled)> OnMessage;
    // Runs at the end of every ProcessMessages call; tests use it to act in the middle of long work.
    std::function<void()> OnProcessMessages;

    // A released form is destroyed the next time the loop runs.
    void ReleaseForm(Form* form);
    // Destroys the released forms now (the loop does it between messages).
    void DestroyReleasedForms();

    // The form that was last activated; BringToFront brings it back.
    void NoteActivated(HWND hwnd) { lastActive_ = hwnd; }

    HINSTANCE Module() const { return ::GetModuleHandleW(nullptr); }
    // The full path of the program file.
    std::wstring ExeName() const;

private:
    Application() = default;
    void CreateFormHandle(Form* form);
    void Dispatch(MSG& msg);

    std::wstring title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool initialized_ = false;
    std::vector<Form*> released_;
    HWND lastActive_ = nullptr;
};

inline Application& App() { return Application::Instance(); }

}  // namespace ui
