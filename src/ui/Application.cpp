// The parts of the application object that do not depend on forms: the loop steps and the hook.
#include "ui/Application.h"

#include <commctrl.h>

namespace ui {

// Created on first use; the private constructor keeps this the only instance.
Application& Application::Instance() {
    static Application instance;
    return instance;
}

void Application::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
}

void Application::Dispatch(MSG& msg) {
    bool handled = false;
    // A hook that sets handled keeps the message from being translated and dispatched.
    if (OnMessage) OnMessage(msg, handled);
    if (handled) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void Application::ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // At WM_QUIT the loop stops draining, and the messages after it stay queued.
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        Dispatch(msg);
    }
    // Released forms are destroyed only after the messages ran, so a form can release itself from
    // inside its own handler.
    DestroyReleasedForms();
    if (OnProcessMessages) OnProcessMessages();
}

bool Application::HandleMessage() {
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        terminated_ = true;
        return false;
    }
    Dispatch(msg);
    DestroyReleasedForms();
    return true;
}

void Application::Terminate() {
    terminated_ = true;
    ::PostQuitMessage(0);
}

std::wstring Application::ExeName() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer size means the path was cut. The buffer then doubles, 260
        // to 520 and so on, until the path fits.
        DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace ui
