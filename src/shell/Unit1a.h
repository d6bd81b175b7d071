// The main window: the meters (running programs, free memory, processor load), the boosted
// program, the notification-area icon with its menu, and the hub that opens every tool window.
// Also the memory optimizer and the foreground-program booster that its two timers drive, with
// their decisions and formulas as plain functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/Handle.h"
#include "base/ScopeExit.h"
#include "shared/SkinnedWindow.h"
#include "shared/Unit0.h"
#include "shell/InstanceMessages.h"
#include "shell/Processes.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

namespace Unit1a {

// The program the booster recorded last, with the priority class it had before it was raised.
struct TLastProcess {
    uint32_t ProcessID = 0;
    uint32_t PriorityClass = NORMAL_PRIORITY_CLASS;  // the class before it was raised
    HWND HWnd = nullptr;                             // the last foreground window seen
    double Time = 0;  // time of day of the last boost, optimisation or postponement
    std::wstring FName;
    // The raised process, held open until it gets its class back: its id may name another
    // process once it has ended. None while the recorded program was not raised.
    base::UniqueKernel Raised;
};

// The main window's working state, which lives as long as the window: the busy flag, the
// registered requests of a later start, the meters' readings and the booster's record.
struct MainState {
    // True while a tool window, the "Help file not found!" message or a memory operation runs:
    // the main window's commands and its timers' work wait meanwhile.
    bool IsBusy = false;
    UINT RestoreMessage = 0;
    UINT CloseMessage = 0;
    // The processor load of the last reading in percent (a negative reading is kept as 1).
    int32_t CpuUsage = 0;
    uint32_t LastFreePercent = 0;
    int32_t TargetFreePercent = 50;
    int64_t PrevIdleTime = 0;
    int64_t PrevSystemTime = 0;
    TLastProcess LastProcess;
    int32_t AnimationAngle = 0;
    Unit0::MemoryStatus MemStatus;  // the last memory reading, all zero until the first
};

// ---------------------------------------------------------------- decisions and formulas

// A 64-bit system time as a double: the high half signed, the low half unsigned.
double LargeIntegerToDouble(int64_t value);
// The processor load in percent from the idle time summed over all processors and the time that
// passed meanwhile (same units): 100 - share x 100 + 0.5 rounded half to even, where share is
// the idle part of one processor's time (1 when no time passed). May be negative.
int32_t CpuUsageFrom(double idleDelta, double timeDelta, unsigned processors);

// The automatic optimizer's decision on one tick, after the figures were read: the percentage of
// physical memory to allocate and free, or none. Records the free percentage it saw in
// lastFreePercent and, when it postpones the work because of the load, now in lastTime.
std::optional<int32_t> DecideMemDefrag(const Unit0::MemoryStatus& status, int32_t cpuUsage, bool disabled,
                                       double now, int32_t targetFreePercent, uint32_t& lastFreePercent,
                                       double& lastTime);
// The target after an optimisation reached the given free percentage: it follows upward by any
// amount and downward by at most 9 points.
int32_t NextTargetFreePercent(int32_t target, uint32_t reached);
// Bytes of the block for a share of physical memory.
uint64_t MemDefragBlockSize(uint32_t totalMB, int32_t percent);
// Allocates a block, zero-fills every byte and frees it; false when there was no block.
bool FillAndFreeBlock(uint64_t size);

// The width of the progress bar at a step (0..100) of the manual trim.
int ProgressWidth(int step);
// The dot's top-left corner for an angle in degrees, on the circle of radius 44 about (416, 70).
POINT OrbitPosition(int32_t angle);
// The tooltip of the notification-area icon.
std::wstring TrayHint(const std::wstring& path, uint32_t freePercent);

// ---------------------------------------------------------------- thin system routines

// Reading and setting a priority class, shared with the running-programs window.
using Processes::PriorityClassOf;
using Processes::SetPriorityOf;
// Raises a process to HIGH and holds it open (query, set-information and synchronize rights),
// with the class it had in previousClass. No handle, and nothing raised, when the process cannot
// be opened so, its class cannot be read or it cannot be raised.
base::UniqueKernel RaiseToHigh(DWORD processId, uint32_t& previousClass);
// Gives a raised process its class back through its handle, unless it has ended meanwhile, and
// closes the handle. Nothing without a handle.
void GiveClassBack(base::UniqueKernel& process, uint32_t priorityClass);
// The full path of a process's program file; empty when it cannot be read.
std::wstring ProcessFilePath(DWORD processId);
// Logical processors of the machine (at least 1).
unsigned ProcessorCount();

// ---------------------------------------------------------------- the window

class TForm1a : public ui::Form {
public:
    TForm1a();
    ~TForm1a() override;

    MainState State;  // the window's working state, for as long as it exists

    // The window answers the hit test itself (WMNCHitTest) and cuts its outline when shown.
    Unit0::SkinnedWindow Skin{*this, 0};
    ui::Image* WndImage = nullptr;
    ui::Image* LogoImage = nullptr;
    Unit0::ImageButton TopButton1;  // "About"
    Unit0::ImageButton TopButton2;  // "Help"
    Unit0::ImageButton TopButton3;  // "Options"
    ui::Label* CopyrightLabel = nullptr;
    ui::Label* AdsLabel1 = nullptr;
    ui::Label* AdsLabel3 = nullptr;
    ui::Image* IconImage = nullptr;
    ui::Label* InfoLabel1b = nullptr;
    ui::Label* InfoLabel1a = nullptr;
    ui::Label* InfoLabel2a = nullptr;
    ui::Label* InfoLabel2b = nullptr;
    ui::Label* InfoLabel2c = nullptr;
    ui::Label* InfoLabel3a = nullptr;
    ui::Label* InfoLabel3b = nullptr;
    ui::Label* InfoLabel4a = nullptr;
    ui::Label* InfoLabel4b = nullptr;
    ui::Image* Animation = nullptr;
    ui::Image* ProgressBar = nullptr;
    Unit0::ImageButton Circle;   // CircleA, CircleB; the percentage on it keeps its colour
    Unit0::ImageButton Button1;  // "Close"
    Unit0::ImageButton Button2;  // "Minimize"
    ui::PopupMenu PopupMenu1;
    ui::Timer ProcessTimer;
    ui::Timer MemTimer;
    ui::TrayIcon TrayIcon;

    void CreateForm();
    void ShowForm();
    void CloseForm(ui::CloseAction& action);
    void FormKeyDown(WORD& key);
    void WMNCHitTest(LRESULT& result, int screenX, int screenY);
    void MessageEvents(MSG& msg, bool& handled);

    void InfoLabel1aClick();
    void TopButton1Click();
    void TopButton2Click();
    void TopButton3Click();
    void MenuItem1Click();
    void MenuItem2Click();
    void MenuItem3Click();
    void Button1Click();
    void Button2Click();
    void AdsLabel3Click();
    void IconClick();
    void TrayMouseMove();

    void WndImageMouseMove();
    void TopButton1MouseMove();
    void TopButton2MouseMove();
    void TopButton3MouseMove();
    void Button1MouseMove();
    void Button2MouseMove();
    void CircleMouseMove();

    int32_t GetCpuUsage();
    int32_t GetProcessList();
    void MemTimerEvent();
    void MemDefrag(int32_t percent);
    void InfoLabel3bClick();

    void ProcessTimerEvent();
    void ReturnLastPriority();
    base::UniqueIcon GetFileIcon(const std::wstring& path);

private:
    void SetTrimCursors(ui::Cursor cursor);
};

extern TForm1a* Form1a;

// The text of the help file's absence and of the close question.
inline const wchar_t* const HelpNotFoundText = L"Help file not found!";
inline const wchar_t* const UnloadQuestion = L"Are you sure you want to unload the program?";
inline const wchar_t* const DownloadAddress = L"https://www.kestrilon.example/download/brightfoldsetup.exe";

// Opens a tool window: unless the main window is busy, creates the window with no owner into
// var, shows it modally with the main window busy meanwhile, and releases it. var is cleared
// when the released window is destroyed.
template <class T>
void ShowToolWindow(MainState& state, T*& var) {
    if (state.IsBusy) return;
    state.IsBusy = true;
    T* window = nullptr;
    // Also when the window fails to be made, to show or to close, it goes and the main window is
    // idle again.
    base::ScopeExit idle([&state, &window] {
        if (window) window->Release();
        state.IsBusy = false;
    });
    window = new T();
    var = window;
    auto onDestroy = window->OnDestroy;
    T** slot = &var;
    window->OnDestroy = [slot, window, onDestroy] {
        if (onDestroy) onDestroy();
        if (*slot == window) *slot = nullptr;
    };
    window->CreateHandle();
    window->ShowModal();
}

}  // namespace Unit1a
