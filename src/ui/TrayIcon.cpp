/*
 * Shows a notification-area icon through Shell_NotifyIconW, with a hidden window of its own that
 * receives the shell's mouse callbacks and its restart broadcast. The window procedure finds its
 * TrayIcon through the pointer passed at creation and kept in the window's user data; the
 * destructor clears that pointer first, so later messages go to DefWindowProcW. visible_ holds
 * what the caller asked for and added_ whether the shell holds the icon. PopupMenu builds a native
 * menu each time it is shown and maps the returned command back to its item.
 */
#include "ui/TrayIcon.h"

#include <shellapi.h>

namespace ui {

namespace {

constexpr UINT CallbackMessage = WM_APP + 0x10;
constexpr UINT IconId = 1;
const wchar_t* const TrayWindowClass = L"ToolkitTrayIconWindow";

void RegisterTrayClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = TrayWindowClass;
    // A class that is already registered counts as success; any other failure leaves the flag
    // false, so the next TrayIcon tries to register again.
    registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void PopupMenu::Popup(HWND owner, int x, int y) {
    HMENU menu = ::CreatePopupMenu();
    // Each item gets the command id index + 1 because TrackPopupMenu with TPM_RETURNCMD returns 0
    // when nothing is chosen; separators get 0 and so never match an item.
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Caption == L"-") {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(menu, MF_STRING | (Items[i].Enabled ? 0 : MF_GRAYED), i + 1, Items[i].Caption.c_str());
        }
    }
    // The owner must be in the foreground, or the menu does not close when the user clicks away.
    ::SetForegroundWindow(owner);
    UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                                     owner, nullptr));
    ::PostMessageW(owner, WM_NULL, 0, 0);
    ::DestroyMenu(menu);
    // The handler runs only after the menu is destroyed; for example, a returned 3 runs Items[2].
    if (chosen >= 1 && chosen <= Items.size() && Items[chosen - 1].OnClick) Items[chosen - 1].OnClick();
}

bool PopupMenu::Choose(const std::wstring& caption) {
    for (auto& item : Items) {
        // The first enabled item with the caption wins; a disabled item with the same caption is
        // passed over and the search goes on.
        if (item.Caption == caption && item.Enabled) {
            if (item.OnClick) item.OnClick();
            return true;
        }
    }
    return false;
}

TrayIcon::TrayIcon() {
    RegisterTrayClass(WindowProc);
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    // A hidden top-level window: the shell's restart broadcast does not reach message-only windows.
    hwnd_ = ::CreateWindowExW(0, TrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
}

TrayIcon::~TrayIcon() {
    SetVisible(false);
    if (hwnd_) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
}

void TrayIcon::Update(DWORD action) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd_;
    data.uID = IconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon_.Get();
    wcsncpy_s(data.szTip, hint_.c_str(), _TRUNCATE);
    // added_ changes only when the shell accepts the call, so after a failed add, SetVisible(true)
    // or the restart message tries again.
    if (::Shell_NotifyIconW(action, &data)) {
        if (action == NIM_ADD) added_ = true;
        if (action == NIM_DELETE) added_ = false;
    }
}

void TrayIcon::SetIcon(HICON icon) {
    icon_.Attach(icon ? ::CopyIcon(icon) : nullptr);
    if (added_) Update(NIM_MODIFY);
}

void TrayIcon::SetHint(const std::wstring& hint) {
    hint_ = hint;
    if (added_) Update(NIM_MODIFY);
}

void TrayIcon::SetVisible(bool visible) {
    visible_ = visible;
    if (visible && !added_) Update(NIM_ADD);
    else if (!visible && added_) Update(NIM_DELETE);
}

void TrayIcon::HandleCallback(UINT mouseMessage) {
    switch (mouseMessage) {
        case WM_RBUTTONUP:
            if (Menu) {
                POINT p;
                ::GetCursorPos(&p);
                Menu->Popup(hwnd_, p.x, p.y);
            }
            break;
        case WM_LBUTTONUP:
            if (OnClick) OnClick();
            break;
        default: break;
    }
}

LRESULT CALLBACK TrayIcon::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored on WM_NCCREATE, so the messages that follow during creation already
    // find the icon.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* icon = reinterpret_cast<TrayIcon*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (icon) {
        try {
            if (message == CallbackMessage) {
                icon->HandleCallback(static_cast<UINT>(lParam));
                return 0;
            }
            // taskbarCreated_ is 0 when registering the message failed, and the check keeps
            // message 0 from matching it. After a restart the shell holds no icons, so added_ is
            // reset before the icon is added again.
            if (message == icon->taskbarCreated_ && icon->taskbarCreated_ != 0) {
                icon->added_ = false;
                if (icon->visible_) icon->Update(NIM_ADD);
                return 0;
            }
        } catch (...) {
            return 0;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace ui
