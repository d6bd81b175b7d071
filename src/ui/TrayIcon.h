// The notification-area icon with its popup menu. The icon owns its data and a hidden window
// for the shell's callbacks, adds itself again when the shell restarts, and removes itself when
// destroyed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Handle.h"

namespace ui {

struct MenuItem {
    std::wstring Caption;  // "-" makes a separator
    std::function<void()> OnClick;
    bool Enabled = true;
};

class PopupMenu {
public:
    std::vector<MenuItem> Items;
    void Add(const std::wstring& caption, std::function<void()> onClick = nullptr) {
        Items.push_back(MenuItem{caption, std::move(onClick), true});
    }
    // Shows the menu at a screen position and runs the chosen item's handler after it closed.
    void Popup(HWND owner, int x, int y);
    // Runs the handler of the item with this caption, as choosing it does (for tests).
    bool Choose(const std::wstring& caption);
};

class TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // A copy of the icon is kept.
    void SetIcon(HICON icon);
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& hint);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    PopupMenu* Menu = nullptr;      // opened by a right click
    std::function<void()> OnClick;  // left click

    HWND Handle() const { return hwnd_; }
    // The callback the shell sends for a mouse event on the icon (for tests).
    void HandleCallback(UINT mouseMessage);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Update(DWORD action);

    HWND hwnd_ = nullptr;
    base::UniqueIcon icon_;
    std::wstring hint_;
    bool visible_ = false;
    bool added_ = false;
    UINT taskbarCreated_ = 0;
};

}  // namespace ui
