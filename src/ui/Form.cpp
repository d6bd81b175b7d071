/*
 * Implements the toolkit's frameless form and the application functions that drive forms. A form
 * registers its window class once per name, creates its hidden window on demand, and routes every
 * message through the static WindowProc to HandleMessage, which finds the form through the
 * window's user data. Graphic controls have no window of their own: the form hit-tests them for
 * the mouse, the cursor and hints, and paints them itself into a memory bitmap. Windowed controls
 * get child windows, and the form forwards their commands, notifications, owner-draw and colour
 * messages to them. ShowModal runs a nested loop through Application::HandleMessage, and Release
 * queues a form so that DestroyReleasedForms deletes it later, outside its own handlers.
 */
#include "ui/Form.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>
#include <set>

#include "base/ScopeExit.h"
#include "ui/Application.h"
#include "ui/WinControls.h"

namespace ui {

namespace {

// A function-local static, so the set exists before first use whatever order globals are built in;
// it records the class names already registered in this process.
std::set<std::wstring>& RegisteredClasses() {
    static std::set<std::wstring> classes;
    return classes;
}

// A name also counts as registered when the system already had it, so later forms of that class
// skip the call. After any other failure the name is not recorded, so the next form tries again.
void RegisterFormClass(const std::wstring& name) {
    if (RegisteredClasses().count(name)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Form::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(wc.hInstance, L"MAINICON");
    // A window of its own device context keeps it from one paint to the next; a shared one is
    // reset at every release, which under Wine selects its font again and reads the X resources
    // anew, twice a second on the main window.
    wc.style = CS_OWNDC;
    wc.hCursor = nullptr;  // set per control on WM_SETCURSOR
    wc.lpszClassName = name.c_str();
    if (::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) RegisteredClasses().insert(name);
}

// Passed to DisableOne through EnumThreadWindows' LPARAM. except is the modal form itself; windows
// collects exactly the windows disabled here, so the cleanup enables only those.
struct DisabledWindows {
    HWND except;
    std::vector<HWND> windows;
};

// Windows that are already hidden or disabled are left out of the list, so ShowModal's cleanup
// never enables a window it did not disable. Returning TRUE keeps the enumeration going over every
// top-level window of the thread.
BOOL CALLBACK DisableOne(HWND hwnd, LPARAM data) {
    auto* state = reinterpret_cast<DisabledWindows*>(data);
    if (hwnd != state->except && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        ::EnableWindow(hwnd, FALSE);
        state->windows.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------- Application parts with forms

void Application::CreateFormHandle(Form* form) { form->CreateHandle(); }

// The main form is shown only if ShowMainForm is set. The loop runs until Terminate sets
// terminated_ or HandleMessage reports the quit message.
void Application::Run() {
    Initialize();
    if (mainForm_ && ShowMainForm) mainForm_->Show();
    while (!terminated_) {
        if (!HandleMessage()) break;
    }
}

void Application::Restore() {
    if (mainForm_ && mainForm_->Handle() && ::IsIconic(mainForm_->Handle()))
        ::ShowWindow(mainForm_->Handle(), SW_RESTORE);
}

// Prefers the last activated window, noted on WM_ACTIVATE, while it still exists, and falls back
// to the main form. A hidden or disabled target, such as one a modal form has disabled, is not
// brought forward.
void Application::BringToFront() {
    HWND window = lastActive_ && ::IsWindow(lastActive_) ? lastActive_ : (mainForm_ ? mainForm_->Handle() : nullptr);
    if (window && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) ::SetForegroundWindow(window);
}

// Each form is queued once, so DestroyReleasedForms never frees the same form twice.
void Application::ReleaseForm(Form* form) {
    if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

// The loop takes from the back until the list is empty, so forms released during another form's
// destroy event are still picked up. mainForm_ is cleared first so nothing reaches the deleted
// main form through it.
void Application::DestroyReleasedForms() {
    while (!released_.empty()) {
        Form* form = released_.back();
        released_.pop_back();
        if (form == mainForm_) mainForm_ = nullptr;
        form->Free();
    }
}

// ---------------------------------------------------------------- Form

Form::Form(const std::wstring& className, int clientWidth, int clientHeight)
    : className_(className), width_(clientWidth), height_(clientHeight) {}

// The user data is cleared before DestroyWindow, so the messages it sends go to DefWindowProcW and
// not to a form that is being destroyed.
Form::~Form() {
    if (hwnd_ && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    hwnd_ = nullptr;
}

// The destroy event runs while the form is still whole. After delete this, the caller must not
// touch the form.
void Form::Free() {
    if (OnDestroy) OnDestroy();
    delete this;
}

// Returns null before WM_NCCREATE stores the pointer and after WM_NCDESTROY or the destructor
// clears it.
Form* Form::FromHandle(HWND hwnd) { return reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Returns at once if a window already exists. The form pointer goes in as the create parameter so
// WindowProc can set hwnd_ during WM_NCCREATE, before CreateWindowExW returns. Windowed controls
// added earlier then get child windows in the order they were added, with ids counting up from
// nextId_ (100, 101, ...). After that the tooltip is made and OnCreate runs.
void Form::CreateHandle() {
    if (hwnd_) return;
    App().Initialize();
    RegisterFormClass(className_);
    // No system menu: the forms have no frame and no border icons, and their own ways to close.
    hwnd_ = ::CreateWindowExW(0, className_.c_str(), caption_.c_str(), WS_POPUP | WS_CLIPCHILDREN, 0, 0, width_,
                              height_, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    // If creation failed, no controls, tooltip or create event are set up.
    if (!hwnd_) return;
    for (auto& control : controls_) {
        if (control->Windowed()) static_cast<WinControl*>(control.get())->CreateHandle(hwnd_, nextId_++);
    }
    CreateTooltip();
    if (OnCreate) OnCreate();
}

// One tool covers the whole client area and asks for its text by callback, so the hint can change
// per graphic control without registering the tool again. The tooltip starts inactive; UpdateHint
// turns it on only for a non-empty hint.
void Form::CreateTooltip() {
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = 1;
    tool.rect = RECT{0, 0, width_, height_};
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
}

// Labels and windowed controls take DefaultFont as it is at this moment; later changes to
// DefaultFont do not reach them. A windowed control added after the form has its window gets its
// child window and id at once; one added before waits for CreateHandle.
void Form::AdoptControl(std::unique_ptr<Control> control) {
    Control* raw = control.get();
    if (auto* label = dynamic_cast<Label*>(raw)) label->SetFont(DefaultFont);
    controls_.push_back(std::move(control));
    if (auto* windowed = dynamic_cast<WinControl*>(raw)) {
        windowed->SetFont(DefaultFont);
        if (hwnd_) windowed->CreateHandle(hwnd_, nextId_++);
    }
}

void Form::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (hwnd_) ::SetWindowTextW(hwnd_, caption_.c_str());
}

// The shown cursor changes only when the pointer is over the form itself. It follows the same rule
// as WM_SETCURSOR: a control's own non-default cursor wins over the form's.
void Form::SetCursor(Cursor cursor) {
    cursor_ = cursor;
    POINT p;
    if (hwnd_ && ::GetCursorPos(&p) && ::WindowFromPoint(p) == hwnd_) {
        ::ScreenToClient(hwnd_, &p);
        Control* control = ControlAt(p.x, p.y);
        Cursor shown = control && control->GetCursor() != Cursor::Default ? control->GetCursor() : cursor_;
        ::SetCursor(CursorHandle(shown));
    }
}

// Screen coordinates of the window, or 0 when there is no window.
int Form::Left() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return r.left;
}

int Form::Top() const {
    RECT r{};
    if (hwnd_) ::GetWindowRect(hwnd_, &r);
    return r.top;
}

// The other coordinate is read back so only one axis moves. Without a window nothing happens.
void Form::SetLeft(int left) {
    if (hwnd_) ::SetWindowPos(hwnd_, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetTop(int top) {
    if (hwnd_) ::SetWindowPos(hwnd_, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Form::Visible() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

// Centres a width_ by height_ window in the chosen area. Example: on a 1920x1080 screen, a 400x300
// form gets left (1920-400)/2 = 760 and top (1080-300)/2 = 390. MainFormCenter uses the whole
// screen when there is no main form, when this form is the main form, or when the main form has no
// window. A form larger than the area gets negative offsets.
void Form::ApplyPosition() {
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    switch (Position) {
        case FormPosition::Designed: return;
        case FormPosition::ScreenCenter: break;
        case FormPosition::DesktopCenter: ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0); break;
        case FormPosition::MainFormCenter: {
            Form* main = App().MainForm();
            if (main && main != this && main->Handle()) ::GetWindowRect(main->Handle(), &area);
            break;
        }
    }
    int left = area.left + ((area.right - area.left) - width_) / 2;
    int top = area.top + ((area.bottom - area.top) - height_) / 2;
    ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A form that is already visible is not moved again and does not run OnShow again. The position is
// applied and OnShow runs before the window appears.
void Form::Show() {
    if (!hwnd_) CreateHandle();
    if (!hwnd_ || Visible()) return;
    ApplyPosition();
    if (OnShow) OnShow();
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    FocusFirstControl();
}

void Form::Hide() {
    if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
}

// Picks the visible, enabled windowed control with the lowest TabOrder; on a tie the earliest
// added wins, since only a strictly lower value replaces it. With no such control, focus goes to
// the form itself so that key messages reach OnKeyDown.
void Form::FocusFirstControl() {
    WinControl* first = nullptr;
    for (auto& control : controls_) {
        auto* windowed = dynamic_cast<WinControl*>(control.get());
        if (!windowed || !windowed->Visible() || !windowed->Enabled() || !windowed->Handle()) continue;
        if (!first || windowed->TabOrder < first->TabOrder) first = windowed;
    }
    if (first) first->SetFocus();
    else ::SetFocus(hwnd_);
}

// Outside a modal loop, the default action is Free for the main form and Hide for any other form.
// For the main form every action except None hides it and ends the application. The choice among
// Hide, Minimize and Free matters only for other forms, and Free queues the form through Release.
void Form::Close() {
    if (modalLevel_ > 0) {
        // The close event decides now: a close refused while the form is busy stays refused,
        // rather than taking effect once the work in hand returns to the modal loop.
        CloseAction action = CloseAction::Hide;
        if (OnClose) OnClose(action);
        if (action == CloseAction::None) return;
        // Marks the close as decided, so ShowModal's loop does not ask OnClose a second time.
        closeApproved_ = true;
        ModalResult = mrCancel;
        return;
    }
    CloseAction action = this == App().MainForm() ? CloseAction::Free : CloseAction::Hide;
    if (OnClose) OnClose(action);
    if (action == CloseAction::None) return;
    if (this == App().MainForm()) {
        Hide();
        App().Terminate();
        return;
    }
    switch (action) {
        case CloseAction::Hide: Hide(); break;
        case CloseAction::Minimize: ::ShowWindow(hwnd_, SW_MINIMIZE); break;
        case CloseAction::Free: Release(); break;
        case CloseAction::None: break;
    }
}

// Returns mrCancel without showing anything if there is no window or the form is already in a
// modal loop. Any mouse capture is cancelled first, so a drag in another window does not keep
// input. The window active before is remembered and reactivated afterwards.
int Form::ShowModal() {
    if (!hwnd_) CreateHandle();
    if (!hwnd_ || modalLevel_ > 0) return mrCancel;
    if (::GetCapture()) ::SendMessageW(::GetCapture(), WM_CANCELMODE, 0, 0);
    ::ReleaseCapture();
    HWND previousActive = ::GetActiveWindow();
    DisabledWindows disabled{hwnd_, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));

    ModalResult = mrNone;
    closeApproved_ = false;
    // While modalLevel_ is above 0, Close takes its modal path.
    ++modalLevel_;
    // quit is set when HandleMessage reports the quit message; the cleanup posts it again so the
    // outer loop ends too.
    bool quit = false;
    // However the loop ends, also when the show or a handler outside a window's own messages
    // fails, the form leaves its modal state and the other windows take input again.
    base::ScopeExit leave([&] {
        closeApproved_ = false;
        --modalLevel_;
        for (HWND window : disabled.windows)
            if (::IsWindow(window)) ::EnableWindow(window, TRUE);
        Hide();
        if (previousActive && ::IsWindow(previousActive) && ::IsWindowVisible(previousActive))
            ::SetActiveWindow(previousActive);
        if (quit) ::PostQuitMessage(0);
    });
    Show();
    // Runs until something sets ModalResult. A result set directly, not through Close, has not
    // passed through OnClose yet, so OnClose is asked here; if it chooses None, the result is
    // reset and the form stays open.
    while (ModalResult == mrNone) {
        if (!App().HandleMessage()) {
            quit = true;
            ModalResult = mrCancel;
            break;
        }
        if (ModalResult != mrNone && !closeApproved_) {
            CloseAction action = CloseAction::Hide;
            if (OnClose) OnClose(action);
            if (action == CloseAction::None) ModalResult = mrNone;
        }
    }
    return ModalResult;
}

// A second call does not queue the form again. DestroyReleasedForms deletes the form later.
void Form::Release() {
    if (releasing_) return;
    releasing_ = true;
    App().ReleaseForm(this);
}

// FALSE leaves the background unerased; WM_ERASEBKGND is ignored anyway, and Paint fills the area
// itself.
void Form::InvalidateRect(const RECT& rect) const {
    if (hwnd_) ::InvalidateRect(hwnd_, &rect, FALSE);
}

void Form::Repaint() const {
    if (hwnd_) {
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        ::UpdateWindow(hwnd_);
    }
}

// Walks from the last added control back, since later controls lie in front. Windowed controls are
// skipped because they get mouse messages in their own windows.
Control* Form::ControlAt(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control* control = it->get();
        if (control->Windowed() || !control->Visible() || !control->Enabled()) continue;
        RECT r = control->BoundsRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return control;
    }
    return nullptr;
}

// Each rectangle is clipped to the client area, and rectangles are merged while their union still
// fits the 64-pixel small buffer. A rectangle that would make the union too large flushes the
// pending union and starts a new one. Example: (0,0,20,20) and (30,30,50,50) merge into
// (0,0,50,50); a third at (100,0,110,10) would make the union 110 wide, so the first union is
// painted and the third becomes pending. A first rectangle larger than the buffer is still taken
// as it is, because pending is empty.
void Form::PaintNow(std::initializer_list<RECT> rects) const {
    if (!Visible()) return;
    HDC dc = ::GetDC(hwnd_);
    // Without a device context, the areas go through the usual invalidation and WM_PAINT instead.
    if (!dc) {
        for (const RECT& rect : rects) InvalidateRect(rect);
        return;
    }
    const RECT client{0, 0, width_, height_};
    RECT pending{}, area;
    for (const RECT& rect : rects) {
        if (!::IntersectRect(&area, &rect, &client)) continue;
        RECT joined;
        ::UnionRect(&joined, &pending, &area);
        if (::IsRectEmpty(&pending) || FitsSmallBuffer(joined)) {
            pending = joined;
            continue;
        }
        Paint(dc, pending);
        pending = area;
    }
    if (!::IsRectEmpty(&pending)) Paint(dc, pending);
    ::ReleaseDC(hwnd_, dc);
}

// True when both sides are at most SmallBufferSide, the size of smallBuffer_.
bool Form::FitsSmallBuffer(const RECT& area) {
    return area.right - area.left <= SmallBufferSide && area.bottom - area.top <= SmallBufferSide;
}

void Form::Paint(HDC dc, const RECT& area) const {
    const int width = area.right - area.left, height = area.bottom - area.top;
    // An empty or inverted area draws nothing.
    if (width <= 0 || height <= 0) return;
    // Only the invalid part is drawn, into a picture of at least its size: a window that changes
    // a few pixels (a moving dot, one label) then costs little to keep up to date. The small
    // picture is kept, since making a picture costs more than drawing a few pixels into it.
    const bool small = FitsSmallBuffer(area);
    Bitmap large;
    // Small areas reuse the member buffer; any other area gets a local bitmap of its own size,
    // freed on return.
    Bitmap& buffer = small ? smallBuffer_ : large;
    if (small && buffer.Empty()) buffer.Create(SmallBufferSide, SmallBufferSide, Color);
    if (!small) buffer.Create(width, height, Color);
    HDC memory = buffer.DC();
    // Without a DC nothing is drawn. The viewport origin is shifted by the area's top-left, so
    // controls paint in client coordinates while the pixels land at 0,0 of the buffer, and the
    // clip keeps them inside the area. Both are undone before the copy, so BitBlt reads from
    // buffer position 0,0 and the kept small buffer starts clean next time.
    if (!memory) return;
    ::SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    ::IntersectClipRect(memory, area.left, area.top, area.right, area.bottom);
    base::UniqueBrush background(::CreateSolidBrush(Color));
    ::FillRect(memory, &area, background.Get());
    // Graphic controls paint in the order they were added, so later ones draw over earlier ones,
    // which matches ControlAt's topmost-first search. Only controls that meet the area paint.
    for (const auto& control : controls_) {
        if (control->Windowed() || !control->Visible()) continue;
        RECT r = control->BoundsRect(), overlap;
        if (::IntersectRect(&overlap, &r, &area)) control->Paint(memory);
    }
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::SelectClipRgn(memory, nullptr);
    ::BitBlt(dc, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
}

// GdiFlush makes the GDI drawing complete before the caller reads the bitmap's bits.
void Form::PaintTo(Bitmap& target) const {
    target.Create(width_, height_, Color);
    // The same painting as the screen gets, so what a picture shows is what the window shows.
    if (HDC dc = target.DC()) Paint(dc, RECT{0, 0, width_, height_});
    ::GdiFlush();
}

// A linear search by the id given when the child window was made; returns null when no control
// matches.
WinControl* Form::WinControlById(int id) const {
    for (const auto& control : controls_) {
        auto* windowed = dynamic_cast<WinControl*>(control.get());
        if (windowed && windowed->Id() == id) return windowed;
    }
    return nullptr;
}

// Messages from menus and accelerators carry no control window. Returning null for them keeps a
// control whose handle is still null from matching.
WinControl* Form::WinControlByHandle(HWND hwnd) const {
    if (!hwnd) return nullptr;
    for (const auto& control : controls_) {
        auto* windowed = dynamic_cast<WinControl*>(control.get());
        if (windowed && windowed->Handle() == hwnd) return windowed;
    }
    return nullptr;
}

// Acts only when the hovered control changes. Popping the current tip and setting the activation
// makes the next hover show the new text, which TTN_GETDISPINFOW takes from hintText_. An empty
// hint leaves the tooltip inactive.
void Form::UpdateHint(Control* control) {
    if (control == hovered_) return;
    hovered_ = control;
    hintText_ = control ? control->Hint : std::wstring();
    if (!tooltip_) return;
    ::SendMessageW(tooltip_, TTM_POP, 0, 0);
    ::SendMessageW(tooltip_, TTM_ACTIVATE, hintText_.empty() ? FALSE : TRUE, 0);
}

// While the form holds the capture after a press on a control, moves go to that control even
// outside its bounds; otherwise they go to the control under the pointer. The handler gets
// coordinates relative to the control: a point at 50,40 over a control at 30,30 arrives as 20,10.
void Form::MouseMove(int x, int y) {
    Control* control = ::GetCapture() == hwnd_ && pressed_ ? pressed_ : ControlAt(x, y);
    UpdateHint(control);
    if (control && control->OnMouseMove) control->OnMouseMove(x - control->Left(), y - control->Top());
}

// WM_NCCREATE is the first message that carries the create parameters, so the form and its hwnd_
// are bound there, before CreateWindowExW returns. Messages that arrive before it find no form and
// go to the default procedure.
LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Form* form = nullptr;
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        form = static_cast<Form*>(create->lpCreateParams);
        form->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    } else {
        form = FromHandle(hwnd);
    }
    if (!form) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    // WM_NCDESTROY is a window's last message. Clearing the binding and hwnd_ here lets the
    // destructor skip DestroyWindow for a window that is already gone.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // No exception may cross into the system's code.
        return 0;
    }
}

// Messages that are not handled, and handled ones that break out of the switch, go to
// DefWindowProcW.
LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Returning 1 reports the background as erased; Paint fills it, so no separate erase comes
        // before the buffered copy.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd_, &ps);
            Paint(dc, ps.rcPaint);
            ::EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_MOUSEMOVE: MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
        // The capture makes the matching button-up come to the form even when the button is
        // released outside it.
        case WM_LBUTTONDOWN: {
            pressed_ = ControlAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            ::SetCapture(hwnd_);
            return 0;
        }
        // A click fires only when the press and the release land on the same graphic control, so
        // dragging off a control cancels the click.
        case WM_LBUTTONUP: {
            Control* pressed = pressed_;
            pressed_ = nullptr;
            if (::GetCapture() == hwnd_) ::ReleaseCapture();
            Control* control = ControlAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (control && control == pressed) control->Click();
            return 0;
        }
        // Losing the capture to another window cancels the press.
        case WM_CAPTURECHANGED: pressed_ = nullptr; return 0;
        case WM_SETCURSOR:
            // Only the form's own client area is handled here; other hit areas and child windows
            // get the default cursor handling.
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd_) {
                POINT p;
                ::GetCursorPos(&p);
                ::ScreenToClient(hwnd_, &p);
                Control* control = ControlAt(p.x, p.y);
                Cursor shown = control && control->GetCursor() != Cursor::Default ? control->GetCursor() : cursor_;
                ::SetCursor(CursorHandle(shown));
                return TRUE;
            }
            break;
        // With a handler, every key-down is consumed and not passed to the default handling.
        case WM_KEYDOWN:
            if (OnKeyDown) {
                WORD key = static_cast<WORD>(wParam);
                OnKeyDown(key);
                return 0;
            }
            break;
        // Returning 0 without calling the default keeps DefWindowProcW from destroying the window,
        // so closing goes through the form's own rules.
        case WM_CLOSE:
            if (OnSystemClose) OnSystemClose();
            else Close();
            return 0;
        // The default hit-test result is computed first, and the handler may change it before it
        // is returned.
        case WM_NCHITTEST: {
            LRESULT result = ::DefWindowProcW(hwnd_, message, wParam, lParam);
            if (OnNCHitTest) OnNCHitTest(result, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return result;
        }
        case WM_ACTIVATE:
            // Notes the activated window for BringToFront. If focus is on neither the form nor one
            // of its children, the first control gets it. Returning 0 keeps the default handling
            // from setting focus itself.
            if (LOWORD(wParam) != WA_INACTIVE) {
                App().NoteActivated(hwnd_);
                HWND focus = ::GetFocus();
                if (!focus || (focus != hwnd_ && !::IsChild(hwnd_, focus))) FocusFirstControl();
                return 0;
            }
            break;
        // Controls send commands with their window in lParam and the notification code in the high
        // word of wParam.
        case WM_COMMAND:
            if (WinControl* control = WinControlByHandle(reinterpret_cast<HWND>(lParam)))
                if (control->HandleCommand(HIWORD(wParam))) return 0;
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // The tooltip asks for its text just before it shows; the pointer stays valid only
            // while hintText_ is unchanged.
            if (header->hwndFrom == tooltip_ && header->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                info->lpszText = const_cast<wchar_t*>(hintText_.c_str());
                return 0;
            }
            LRESULT result = 0;
            if (WinControl* control = WinControlByHandle(header->hwndFrom))
                if (control->HandleNotify(header, result)) return result;
            break;
        }
        // Owner-draw messages identify the control by the id given at CreateHandle, not by its
        // window.
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (WinControl* control = WinControlById(static_cast<int>(item->CtlID)))
                if (control->HandleDrawItem(item)) return TRUE;
            break;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (WinControl* control = WinControlById(static_cast<int>(item->CtlID)))
                if (control->HandleMeasureItem(item)) return TRUE;
            break;
        }
        // A non-null brush from the control is returned as that child's background; a null brush
        // falls back to the default handling.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            if (WinControl* control = WinControlByHandle(reinterpret_cast<HWND>(lParam)))
                if (HBRUSH brush = control->HandleCtlColor(reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            break;
        default: break;
    }
    return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace ui
