// A frameless top-level window of the toolkit. Its window class is registered under the form's
// class name, its client area has a fixed size, and it owns its controls. Graphic controls are
// painted by the form into one memory bitmap in z-order; windowed controls are its child windows.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Graphics.h"

namespace ui {

enum class CloseAction { None, Hide, Free, Minimize };
enum class FormPosition { Designed, ScreenCenter, DesktopCenter, MainFormCenter };

constexpr int mrNone = 0;
constexpr int mrCancel = 2;

class WinControl;

class Form {
public:
    Form(const std::wstring& className, int clientWidth, int clientHeight);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::wstring& ClassName() const { return className_; }
    HWND Handle() const { return hwnd_; }
    bool HandleAllocated() const { return hwnd_ != nullptr; }

    // Creates the window (hidden) and runs the create event. Application::CreateForm and
    // MakeForm call it.
    void CreateHandle();

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

    COLORREF Color = 0xFFFFFF;
    // The font controls get when they are added.
    ui::Font DefaultFont;
    FormPosition Position = FormPosition::Designed;

    Cursor GetCursor() const { return cursor_; }
    void SetCursor(Cursor cursor);

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }

    bool Visible() const;
    void Show();
    void Hide();
    // Asks the form to close: the close event decides (it may refuse); a modal form ends its
    // modal loop, the main form ends the program, another form hides.
    void Close();
    // Shows the form and runs a loop until it closes, with the program's other windows disabled.
    int ShowModal();
    bool Modal() const { return modalLevel_ > 0; }
    int ModalResult = mrNone;
    // Destroyed when the message loop next runs.
    void Release();
    // Runs the destroy event, destroys the window and deletes the form.
    void Free();

    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void()> OnDestroy;
    std::function<void(WORD& key)> OnKeyDown;
    // The system's close command: Alt+F4, or WM_CLOSE from the system or another program. Without
    // a handler it asks the form to Close.
    std::function<void()> OnSystemClose;
    // Runs after the default non-client hit test with the pointer's screen position.
    std::function<void(LRESULT& result, int screenX, int screenY)> OnNCHitTest;

    // Adds a control in front of the ones added before; the form owns it. The bounds are set
    // after the control takes the default font, so a label that is then made fixed-size keeps
    // the size given here rather than the size of its still empty text.
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto control = std::make_unique<T>(this);
        T* raw = control.get();
        AdoptControl(std::move(control));
        raw->SetBounds(left, top, width, height);
        raw->Designed();
        return raw;
    }
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

    void InvalidateRect(const RECT& rect) const;
    // Paints the rectangle at once through the window's device context, without the round of
    // invalidation and WM_PAINT (which costs many times more under Wine, above all for a window
    // with a region): for small parts that a timer changes often. A hidden window paints nothing;
    // showing it paints everything.
    // Rectangles near each other are painted as one.
    void PaintNow(std::initializer_list<RECT> rects) const;
    void Repaint() const;
    // The control under a client point that takes the mouse (visible and enabled), topmost first.
    Control* ControlAt(int x, int y) const;

    // Paints the client area into a picture, as the screen shows it (for tests and screenshots).
    void PaintTo(Bitmap& target) const;

    // Wraps the wide window procedure; one for every form.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static Form* FromHandle(HWND hwnd);

protected:
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void AdoptControl(std::unique_ptr<Control> control);
    void ApplyPosition();
    void Paint(HDC dc, const RECT& area) const;
    static constexpr int SmallBufferSide = 64;
    static bool FitsSmallBuffer(const RECT& area);
    WinControl* WinControlById(int id) const;
    WinControl* WinControlByHandle(HWND hwnd) const;
    void MouseMove(int x, int y);
    void UpdateHint(Control* control);
    void CreateTooltip();
    void FocusFirstControl();
    bool CloseQuery(CloseAction& action);

    std::wstring className_;
    std::wstring caption_;
    int width_;
    int height_;
    HWND hwnd_ = nullptr;
    HWND tooltip_ = nullptr;
    Cursor cursor_ = Cursor::Default;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* pressed_ = nullptr;
    Control* hovered_ = nullptr;
    int modalLevel_ = 0;
    bool closeApproved_ = false;
    int nextId_ = 100;
    bool releasing_ = false;
    std::wstring hintText_;
    // The picture small areas are painted into before they go to the screen, kept from one paint
    // to the next; a larger area gets a picture of its own for the one paint.
    mutable Bitmap smallBuffer_;
};

// Creates a form with no owner: constructs it, creates its window and runs its create event.
template <class T, class... Args>
T* MakeForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    form->CreateHandle();
    return form;
}

}  // namespace ui
