/*
 * Runs the main window. Twice a second a booster gives the foreground program's process the high
 * priority class and gives the previous program its class back. Every four seconds a meter reads
 * processor load, process count and free memory, and may fill and free a large block. The window
 * also offers a manual trim with a progress bar and the tray icon whose menu opens the tool
 * windows. Decisions and formulas are free functions over plain values, the system calls are thin
 * wrappers, and the window's handlers join them through State. State.IsBusy, set during a fill or
 * a trim, stops the booster, the meter and most commands.
 */
#include "shell/Unit1a.h"

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Text.h"
#include "junk/Unit3.h"
#include "registry/Unit2a.h"
#include "registry/Unit2d.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "shell/Unit1b.h"
#include "shell/Unit4.h"
#include "shell/Unit6a.h"
#include "ui/Application.h"

namespace Unit1a {

using namespace Unit0;

TForm1a* Form1a = nullptr;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF Green = RGB(0, 128, 0);
constexpr COLORREF IconBackground = 0x76DD76;
constexpr DWORD AllAccess = 0x1FFFFF;

using QuerySystemInformation = LONG(WINAPI*)(ULONG infoClass, PVOID buffer, ULONG length, PULONG returned);

// Looked up once; null when the system does not offer it.
QuerySystemInformation QueryFunction() {
    // lookedUp tells "not asked yet" apart from "asked, not offered". A system without the
    // function is therefore asked only once, and GetCpuUsage then answers 0 every time.
    static bool lookedUp = false;
    static QuerySystemInformation query = nullptr;
    if (!lookedUp) {
        lookedUp = true;
        if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
            query = reinterpret_cast<QuerySystemInformation>(
                reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")));
        }
    }
    return query;
}

// The shell answers 1 for a file that is neither a program, a library nor an icon file.
HICON ExtractFirstIcon(HINSTANCE module, const std::wstring& file, UINT index) {
    HICON icon = ::ExtractIconW(module, file.c_str(), index);
    // Both that answer and null (no icon at the index) come out as null, which GetFileIcon takes
    // as the cue for its fallback icon.
    return icon == reinterpret_cast<HICON>(1) ? nullptr : icon;
}

ui::Label* AddLabel(ui::Form& form, int left, int top, int width, int height, const std::wstring& caption,
                    const ui::Font& font, bool followsText) {
    ui::Label* label = form.Add<ui::Label>(left, top, width, height);
    label->SetFont(font);
    label->SetCaption(caption);
    // Makes a fixed box: autosizing is switched off after the caption was set, and the bounds are
    // set again in case the label sized itself to that caption. The text is centred vertically.
    if (!followsText) {
        label->SetAutoSize(false);
        label->SetBounds(left, top, width, height);
        label->Layout = ui::TextLayout::Center;
    }
    return label;
}

// A picture pair: the hover picture (hidden) under the normal one, both with the hand cursor.
ImageButton AddPicturePair(ui::Form& form, int left, int top, int width, int height, const wchar_t* normal,
                           const wchar_t* hover, const std::wstring& hint, std::function<void()> onClick,
                           std::function<void()> onMouseMove) {
    ImageButton pair;
    pair.B = form.Add<ui::Image>(left, top, width, height);
    pair.A = form.Add<ui::Image>(left, top, width, height);
    pair.B->LoadPicture(hover);
    pair.A->LoadPicture(normal);
    pair.B->Hide();
    // Both pictures get the same hint and handlers, so the pair reacts alike whichever one shows.
    // Clicks run through Command, so an exception ends as a message.
    for (ui::Image* image : {pair.B, pair.A}) {
        image->SetCursor(ui::Cursor::HandPoint);
        image->Hint = hint;
        image->OnClick = Unit5a::Command(onClick);
        image->OnMouseMove = [onMouseMove](int, int) { onMouseMove(); };
    }
    return pair;
}

void BindClickAndMove(ui::Control* control, std::function<void()> onClick, std::function<void()> onMouseMove) {
    control->SetCursor(ui::Cursor::HandPoint);
    control->OnClick = Unit5a::Command(std::move(onClick));
    control->OnMouseMove = [onMouseMove](int, int) { onMouseMove(); };
}

}  // namespace

// ---------------------------------------------------------------- decisions and formulas

double LargeIntegerToDouble(int64_t value) {
    // The high half keeps its sign and the low half counts unsigned. For example, -1 splits into
    // -1 and 4294967295, giving -4294967296 + 4294967295 = -1.
    const auto high = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    const auto low = static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    return high * 4294967296.0 + low;
}

int32_t CpuUsageFrom(double idleDelta, double timeDelta, unsigned processors) {
    // The system sums the idle time of every processor, so one processor's share is the sum
    // divided by their number.
    const double share = timeDelta == 0.0 ? 1.0 : idleDelta / timeDelta / std::max(processors, 1u);
    // Example: idle time grew by 30 while time grew by 10 on 4 processors. The share is 0.75 and
    // the load 100 - 75 + 0.5 = 25.5, which rounds half to even to 26. If no time passed, the
    // share is 1 and the load 0.5 rounds to 0. The clamp keeps any share within int32 for the
    // cast.
    const double load = std::clamp(100.0 - share * 100.0 + 0.5, double{INT32_MIN}, double{INT32_MAX});
    return static_cast<int32_t>(base::RoundHalfEven(load));
}

std::optional<int32_t> DecideMemDefrag(const MemoryStatus& status, int32_t cpuUsage, bool disabled, double now,
                                       int32_t targetFreePercent, uint32_t& lastFreePercent, double& lastTime) {
    if (disabled) return std::nullopt;
    // Nothing is known about a machine whose memory reading failed.
    if (status.TotalMB == 0 || status.TotalMB > 1000) return std::nullopt;
    // An unchanged reading decides nothing. A new reading is recorded even when a later test stops
    // it, so each free percent is weighed only once.
    if (status.FreePercent == lastFreePercent) return std::nullopt;
    lastFreePercent = status.FreePercent;
    if (cpuUsage > 75) {
        // A busy processor restarts the ten-second wait, so a fill comes at least 10 s after the
        // last busy reading that was weighed.
        lastTime = now;
        return std::nullopt;
    }
    if (static_cast<int64_t>(status.FreePercent) >= targetFreePercent) return std::nullopt;
    if (base::SecondsBetween(now, lastTime) < 10) return std::nullopt;
    // Example: 35 % free, target 50, load 20 and 12 s since lastTime gives 50. With 8 % free, the
    // answer is 90 instead.
    return status.FreePercent < 10 ? 90 : targetFreePercent;
}

int32_t NextTargetFreePercent(int32_t target, uint32_t reached) {
    // The target follows any reached level above target - 10. Target 50 with 45 reached gives 45,
    // while 30 reached keeps 50. The subtraction is done in 64 bits, so a target near INT32_MIN
    // cannot overflow.
    return static_cast<int64_t>(reached) > int64_t{target} - 10 ? static_cast<int32_t>(reached) : target;
}

uint64_t MemDefragBlockSize(uint32_t totalMB, int32_t percent) {
    if (percent <= 0) return 0;
    // The product is taken in 64 bits before dividing. For example, 512 MB at 50 % gives 536870912
    // * 50 / 100 = 268435456 bytes.
    return uint64_t{totalMB} * 1048576 * static_cast<uint64_t>(percent) / 100;
}

bool FillAndFreeBlock(uint64_t size) {
    // Zero is refused, and so are sizes beyond size_t (possible on a 32-bit build), which malloc
    // cannot be asked for. A failed allocation also answers false.
    if (size < 1 || size > SIZE_MAX) return false;
    void* block = std::malloc(static_cast<size_t>(size));
    if (!block) return false;
    // Called through a pointer the compiler cannot see through, so that filling memory which is
    // freed right after is not dropped as useless.
    static void* (*volatile const fill)(void*, int, size_t) = std::memset;
    fill(block, 0, static_cast<size_t>(size));
    std::free(block);
    return true;
}

// Maps steps 0..100 onto the bar's 125 pixels. Step 2 gives 2.5, rounded half to even to 2; step
// 100 gives 125.
int ProgressWidth(int step) { return static_cast<int>(base::RoundHalfEven(step * 1.25)); }

POINT OrbitPosition(int32_t angle) {
    const double a = angle * Pi / 180.0;
    // Places the dot on a circle of radius 44 around 416,70. Angle 0 gives 416,114 and -90 gives
    // 372,70.
    return POINT{static_cast<LONG>(base::RoundHalfEven(416 + std::sin(a) * 44)),
                 static_cast<LONG>(base::RoundHalfEven(70 + std::cos(a) * 44))};
}

std::wstring TrayHint(const std::wstring& path, uint32_t freePercent) {
    // Example: path C:\A.exe at 42 % gives "Accelerated program:", the path and "Free memory: 42
    // %", separated by carriage returns.
    return L"Accelerated program:\r" + path + L"\r" + L"Free memory: " + base::IntToStr(freePercent) + L" %";
}

// ---------------------------------------------------------------- thin system routines

std::wstring ProcessFilePath(DWORD processId) {
    base::UniqueKernel process(::OpenProcess(AllAccess, FALSE, processId));
    if (!process) return std::wstring();
    HMODULE modules[256];
    DWORD needed = 0;
    // The first module the system lists is the program file itself. An empty answer stands for any
    // failure, including processes that cannot be opened with this access.
    if (!::EnumProcessModules(process.Get(), modules, sizeof modules, &needed) || needed == 0) return std::wstring();
    wchar_t path[MAX_PATH] = {};
    if (!::GetModuleFileNameExW(process.Get(), modules[0], path, 256)) return std::wstring();
    return base::FromBuffer(path, MAX_PATH);
}

base::UniqueKernel RaiseToHigh(DWORD processId, uint32_t& previousClass) {
    base::UniqueKernel process(Processes::OpenProcessById(
        PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION | SYNCHRONIZE, processId));
    if (!process) return process;
    const DWORD priorityClass = ::GetPriorityClass(process.Get());
    // A class that cannot be read could never be given back.
    if (priorityClass == 0 || !::SetPriorityClass(process.Get(), HIGH_PRIORITY_CLASS)) return base::UniqueKernel();
    // previousClass is written only on success. A failed raise returns an empty handle and leaves
    // the earlier recorded class as it was.
    previousClass = priorityClass;
    return process;
}

void GiveClassBack(base::UniqueKernel& process, uint32_t priorityClass) {
    // A zero-timeout wait answers WAIT_TIMEOUT only while the process still runs, so an ended
    // process gets nothing back. The handle is closed in every case.
    if (process && ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT)
        ::SetPriorityClass(process.Get(), priorityClass);
    process.Close();
}

unsigned ProcessorCount() {
    // ALL_PROCESSOR_GROUPS counts processors across every group. When it answers 0, the older
    // count is used instead, and the result is never less than 1.
    DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (count == 0) {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        count = info.dwNumberOfProcessors;
    }
    return std::max<unsigned>(count, 1);
}

// ---------------------------------------------------------------- the window

TForm1a::TForm1a() : ui::Form(L"TForm1a", 500, 410) {
    SetCaption(L"Zentrova");
    Position = ui::FormPosition::ScreenCenter;
    DefaultFont = MakeFont(L"Arial", 11, false);
    const ui::Font plain = DefaultFont;
    const ui::Font bold = MakeFont(L"Arial", 11, true);
    const ui::Font link = MakeFont(L"Arial", 11, true, ui::clBlue, true);
    const ui::Font caption = MakeFont(L"Verdana", 11, true);

    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    WndImage->LoadPicture(L"MainBack");
    InfoLabel2a = AddLabel(*this, 64, 160, 300, 14, L"Accelerated program:", bold, false);
    InfoLabel2a->TextAlignment = ui::Alignment::Center;
    TopButton3 = AddPicturePair(*this, 471, 59, 20, 18, L"MainTop3A", L"MainTop3B", L"Options",
                                [this] { TopButton3Click(); }, [this] { TopButton3MouseMove(); });
    TopButton2 = AddPicturePair(*this, 459, 27, 20, 18, L"MainTop2A", L"MainTop2B", L"Help",
                                [this] { TopButton2Click(); }, [this] { TopButton2MouseMove(); });
    TopButton1 = AddPicturePair(*this, 427, 6, 20, 18, L"MainTop1A", L"MainTop1B", L"About",
                                [this] { TopButton1Click(); }, [this] { TopButton1MouseMove(); });
    Button2 = AddPicturePair(*this, 258, 246, 108, 56, L"MainButtonA", L"MainButtonB", L"",
                             [this] { Button2Click(); }, [this] { Button2MouseMove(); });
    Button1 = AddPicturePair(*this, 82, 244, 108, 56, L"MainButtonA", L"MainButtonB", L"",
                             [this] { Button1Click(); }, [this] { Button1MouseMove(); });
    InfoLabel2b = AddLabel(*this, 80, 176, 270, 14, L"", plain, false);
    InfoLabel2b->TextAlignment = ui::Alignment::Center;
    InfoLabel2c = AddLabel(*this, 100, 192, 230, 14, L"", plain, false);
    InfoLabel2c->TextAlignment = ui::Alignment::Center;
    InfoLabel1a = AddLabel(*this, 152, 136, 110, 14, L"Worked programs:", link, false);
    InfoLabel1a->TextAlignment = ui::Alignment::Center;
    InfoLabel1a->SetCursor(ui::Cursor::HandPoint);
    InfoLabel1a->OnClick = Unit5a::Command([this] { InfoLabel1aClick(); });
    InfoLabel1b = AddLabel(*this, 264, 136, 12, 14, L"0", bold, true);
    InfoLabel4a = AddLabel(*this, 144, 216, 111, 14, L"Processor loading (%) ", plain, true);
    InfoLabel4b = AddLabel(*this, 264, 216, 6, 14, L"0", plain, true);
    IconImage = Add<ui::Image>(406, 58, 32, 32);
    IconImage->Transparent = true;
    IconImage->Center = true;
    IconImage->Hint = L"Accelerated program";
    AdsLabel1 = AddLabel(*this, 84, 88, 162, 14, L"Want more performance? Try", bold, true);
    Circle = AddPicturePair(*this, 75, 321, 72, 72, L"MainCircleA", L"MainCircleB", L"",
                            [this] { InfoLabel3bClick(); }, [this] { CircleMouseMove(); });
    InfoLabel3b = AddLabel(*this, 91, 346, 40, 24, L"0", MakeFont(L"Arial", 24, true, Yellow), false);
    InfoLabel3b->TextAlignment = ui::Alignment::Center;
    InfoLabel3b->Hint = L"Free memory percent";
    // The circle pair and the figure on top of it both start the trim and share one hover handler,
    // so the number acts as part of the circle.
    BindClickAndMove(InfoLabel3b, [this] { InfoLabel3bClick(); }, [this] { CircleMouseMove(); });
    CopyrightLabel = AddLabel(*this, 128, 62, 136, 12, L"\u00A9 Kestrilon. All rights reserved.",
                              MakeFont(L"Arial", 9, false, ui::clGray), false);
    Animation = Add<ui::Image>(374, 62, 7, 7);
    Animation->LoadPicture(L"MainDot");
    Animation->Transparent = true;
    InfoLabel3a = AddLabel(*this, 168, 296, 121, 28, L"Press button to increase free memory!  ",
                           MakeFont(L"Arial", 11, false, Green), false);
    InfoLabel3a->TextAlignment = ui::Alignment::Center;
    InfoLabel3a->WordWrap = true;
    // Each caption label lies over its picture pair and gets the same handlers, so clicking the
    // text counts as clicking the button.
    Button1.Caption = AddLabel(*this, 115, 274, 35, 13, L"Close", caption, true);
    BindClickAndMove(Button1.Caption, [this] { Button1Click(); }, [this] { Button1MouseMove(); });
    Button2.Caption = AddLabel(*this, 286, 275, 57, 13, L"Minimize", caption, true);
    BindClickAndMove(Button2.Caption, [this] { Button2Click(); }, [this] { Button2MouseMove(); });
    ProgressBar = Add<ui::Image>(167, 347, 125, 14);
    ProgressBar->LoadPicture(L"MainProgress");
    ProgressBar->Hint = L"Please wait";
    // Stays hidden until a trim shows it.
    ProgressBar->Hide();
    LogoImage = Add<ui::Image>(31, 33, 34, 34);
    LogoImage->LoadPicture(L"MainLogo");
    AdsLabel3 = AddLabel(*this, 252, 88, 71, 14, L"Brightfold!", link, true);
    AdsLabel3->Hint = L"Download Brightfold now";
    AdsLabel3->SetCursor(ui::Cursor::HandPoint);
    AdsLabel3->OnClick = Unit5a::Command([this] { AdsLabel3Click(); });

    using Unit5a::Command;
    PopupMenu1.Add(L"Fix registry problems", Command([this] { MenuItem1Click(); }));
    PopupMenu1.Add(L"Clean your system", Command([this] { MenuItem2Click(); }));
    PopupMenu1.Add(L"-");
    PopupMenu1.Add(L"Undo manager", Command([this] { MenuItem3Click(); }));
    PopupMenu1.Add(L"Options", Command([this] { TopButton3Click(); }));
    PopupMenu1.Add(L"-");
    PopupMenu1.Add(L"Close", Command([this] { Button1Click(); }));
    TrayIcon.Menu = &PopupMenu1;
    // Only the menu belongs to the icon; a left click brings a hidden window back. TrayMouseMove
    // stays unbound, so the tooltip keeps the program's title.
    TrayIcon.OnClick = Command([this] { IconClick(); });

    ProcessTimer.OnTimer = [this] { ProcessTimerEvent(); };
    MemTimer.OnTimer = [this] { MemTimerEvent(); };
    // Every message the application takes passes through MessageEvents, which is how the requests
    // posted by a later start are seen. The destructor unhooks it because the handler captures
    // this.
    ui::App().OnMessage = [this](MSG& msg, bool& handled) { MessageEvents(msg, handled); };

    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    // Keys go through RunCommand directly because OnKeyDown passes the key by reference, which
    // Command's argument-less function cannot carry.
    OnKeyDown = [this](WORD& key) { Unit5a::RunCommand([&] { FormKeyDown(key); }); };
    // Alt+F4 and a close request of the system ask first, as the "Close" button does.
    OnSystemClose = Command([this] { Button1Click(); });
    OnNCHitTest = [this](LRESULT& result, int x, int y) { WMNCHitTest(result, x, y); };
}

TForm1a::~TForm1a() {
    ui::App().OnMessage = nullptr;
    // Clears the global only while it still names this window.
    if (Form1a == this) Form1a = nullptr;
}

void TForm1a::CreateForm() {
    // The folders are set first, so DataDir is known before any window later works out its files.
    SetProgramFolders();
    // These are the same names Main posts under, so the message numbers match those a later start
    // registers.
    State.RestoreMessage = ::RegisterWindowMessageW(RestoreMessageName);
    State.CloseMessage = ::RegisterWindowMessageW(CloseMessageName);
    for (const wchar_t* value : {RegUnit::ShowMinimizedValue, RegUnit::DisableMemoryManagementValue}) {
        // Missing settings are written as false, so later reads always find a value.
        if (!RegUnit::RegValueExists(HKEY_CURRENT_USER, RegUnit::SettingsKey, value))
            RegUnit::RegWriteBool(HKEY_CURRENT_USER, RegUnit::SettingsKey, value, false);
    }
    State.LastProcess = TLastProcess{};
    // Starts DecideMemDefrag's ten-second wait at start-up.
    State.LastProcess.Time = base::TimeOfDayNow();
    ProcessTimer.SetInterval(500);
    MemTimer.SetInterval(4000);
    ProcessTimer.SetEnabled(true);
    MemTimer.SetEnabled(true);
    State.CpuUsage = 0;
    State.TargetFreePercent = 50;
    State.AnimationAngle = 0;
    State.IsBusy = false;
    TrayIcon.SetIcon(::LoadIconW(::GetModuleHandleW(nullptr), L"MAINICON"));
    TrayIcon.SetHint(ui::App().Title());
    TrayIcon.SetVisible(true);
    // Takes one reading at once, so the meters show figures before the first four-second tick.
    MemTimerEvent();
    // Only the window starts hidden; the tray icon is already visible and its left click shows the
    // window.
    if (RegUnit::RegReadBool(HKEY_CURRENT_USER, RegUnit::SettingsKey, RegUnit::ShowMinimizedValue))
        ui::App().ShowMainForm = false;
}

void TForm1a::ShowForm() { SetSkinRegion(*this, WndImage->Picture()); }

void TForm1a::CloseForm(ui::CloseAction& action) {
    if (State.IsBusy) {
        // A close during a fill or a trim is refused.
        action = ui::CloseAction::None;
        return;
    }
    // The raised program gets its class back before the program ends.
    ReturnLastPriority();
}

void TForm1a::FormKeyDown(WORD& key) {
    if (key == VK_F1) TopButton2Click();
    else if (key == VK_ESCAPE) Button1Click();
}

void TForm1a::WMNCHitTest(LRESULT& result, int screenX, int screenY) {
    // Example: with the window at 100,50, AdsLabel1 at top 88 and the first top button at left
    // 427, screen points above y 138 and left of x 517 act as the caption, so the window can be
    // dragged there.
    if (screenY < Top() + AdsLabel1->Top() && screenX < Left() + TopButton1.A->Left() - 10) result = HTCAPTION;
}

void TForm1a::MessageEvents(MSG& msg, bool&) {
    // Both the registered message and its request value must match. Every other message passes on
    // untouched.
    if (msg.message == State.CloseMessage && msg.wParam == CloseRequest) Close();
    if (msg.message == State.RestoreMessage && msg.wParam == RestoreRequest) {
        ui::App().Restore();
        ui::App().BringToFront();
    }
}

// The tool-window commands: each opens its window with ShowToolWindow.
void TForm1a::InfoLabel1aClick() { ShowToolWindow(State, Unit1b::Form1b); }
void TForm1a::TopButton1Click() { ShowToolWindow(State, Unit6a::Form6a); }
void TForm1a::TopButton3Click() { ShowToolWindow(State, Unit4::Form4); }
void TForm1a::MenuItem1Click() { ShowToolWindow(State, Unit2a::Form2a); }
void TForm1a::MenuItem2Click() { ShowToolWindow(State, Unit3::Form3); }
void TForm1a::MenuItem3Click() { ShowToolWindow(State, Unit2d::Form2d); }

void TForm1a::TopButton2Click() {
    const std::wstring path = ProgramDir + L"\\Zentrova.chm";
    if (Unit2a::FileExists(path)) {
        ::ShellExecuteW(Handle(), nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // Help also runs while the manual trim is busy; the flag goes back to what it was, so the
    // trim stays guarded to its end.
    const bool wasBusy = State.IsBusy;
    State.IsBusy = true;
    base::ScopeExit restore([this, wasBusy] { State.IsBusy = wasBusy; });
    // While busy, the meter and the booster skip their ticks, so they rest while the message is
    // open.
    Unit5a::ShowInformation(HelpNotFoundText);
}

void TForm1a::Button1Click() {
    // No close question is asked while a fill or a trim runs.
    if (State.IsBusy) return;
    if (!Unit5b::AskConfirmation(UnloadQuestion)) return;
    Close();
}

void TForm1a::Button2Click() {
    if (!State.IsBusy) Hide();
}

void TForm1a::AdsLabel3Click() {
    ::ShellExecuteW(Handle(), nullptr, DownloadAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1a::IconClick() {
    if (Visible()) return;
    // The window is centred on the primary screen by its client size before it shows, wherever it
    // was when hidden.
    SetLeft((::GetSystemMetrics(SM_CXSCREEN) - ClientWidth()) / 2);
    SetTop((::GetSystemMetrics(SM_CYSCREEN) - ClientHeight()) / 2);
    Show();
}

void TForm1a::TrayMouseMove() { TrayIcon.SetHint(TrayHint(State.LastProcess.FName, State.MemStatus.FreePercent)); }

// ---------------------------------------------------------------- hover looks

void TForm1a::WndImageMouseMove() {
    ShowNormal(TopButton1);
    ShowNormal(TopButton2);
    ShowNormal(TopButton3);
    ShowNormal(Button1, ui::clBlack);
    // Button2 and the circle keep their look while busy, matching their hover handlers, which do
    // nothing then.
    if (!State.IsBusy) {
        ShowNormal(Button2, ui::clBlack);
        ShowNormal(Circle);
    }
}

void TForm1a::TopButton1MouseMove() { Skin.Hover(TopButton1); }
void TForm1a::TopButton2MouseMove() { Skin.Hover(TopButton2); }
void TForm1a::TopButton3MouseMove() { Skin.Hover(TopButton3); }
void TForm1a::Button1MouseMove() { Skin.Hover(Button1); }

void TForm1a::Button2MouseMove() {
    if (!State.IsBusy) Skin.Hover(Button2);
}

void TForm1a::CircleMouseMove() {
    if (!State.IsBusy) Skin.Hover(Circle);
}

// ---------------------------------------------------------------- meters and memory

int32_t TForm1a::GetCpuUsage() {
    QuerySystemInformation query = QueryFunction();
    // Any failing query answers 0 and leaves the stored values alone.
    if (!query) return 0;
    uint8_t timeOfDay[32] = {};
    if (query(3, timeOfDay, sizeof timeOfDay, nullptr) != 0) return 0;
    uint8_t performance[312] = {};
    if (query(2, performance, sizeof performance, nullptr) != 0) return 0;
    int64_t now = 0, idle = 0;
    // The 8 bytes at offset 8 of the first answer and at offset 0 of the second are copied out
    // with memcpy, so alignment does not matter.
    std::memcpy(&now, timeOfDay + 8, sizeof now);
    std::memcpy(&idle, performance, sizeof idle);
    int32_t result = 0;
    // The first successful call only stores the baseline and answers 0. Each later call gives the
    // load over the time since the previous call.
    if (State.PrevIdleTime != 0) {
        result = CpuUsageFrom(LargeIntegerToDouble(idle) - LargeIntegerToDouble(State.PrevIdleTime),
                              LargeIntegerToDouble(now) - LargeIntegerToDouble(State.PrevSystemTime),
                              ProcessorCount());
    }
    State.PrevIdleTime = idle;
    State.PrevSystemTime = now;
    return result;
}

int32_t TForm1a::GetProcessList() {
    // The system's list of process ids holds the same processes as a process snapshot (both come
    // from the system's process information) and costs a fraction of it: under Wine a snapshot
    // maps its memory once per entry read.
    std::vector<DWORD> ids(1024);
    for (;;) {
        DWORD used = 0;
        const DWORD size = static_cast<DWORD>(ids.size() * sizeof(DWORD));
        // A failing call counts 0 processes.
        if (!::EnumProcesses(ids.data(), size, &used)) return 0;
        // A full buffer may have cut the list short.
        if (used < size) return static_cast<int32_t>(used / sizeof(DWORD));
        // Example: 1024 ids take 4096 bytes. An answer that uses all 4096 bytes may be cut short,
        // so the buffer doubles to 2048 ids and the call is repeated.
        ids.resize(ids.size() * 2);
    }
}

void TForm1a::MemTimerEvent() {
    // While busy, the labels keep their last figures and no fill is weighed.
    if (State.IsBusy) return;
    State.CpuUsage = GetCpuUsage();
    if (State.CpuUsage < 0) State.CpuUsage = 1;
    GetMemoryStatus(State.MemStatus);
    InfoLabel1b->SetCaption(base::IntToStr(GetProcessList()));
    InfoLabel3b->SetCaption(base::IntToStr(State.MemStatus.FreePercent));
    InfoLabel4b->SetCaption(base::IntToStr(State.CpuUsage));
    // The setting is read at each tick, so a change in the options counts from the next reading.
    const bool disabled =
        RegUnit::RegReadBool(HKEY_CURRENT_USER, RegUnit::SettingsKey, RegUnit::DisableMemoryManagementValue);
    // LastProcess.Time is shared with the booster, which sets it each time it takes up a new
    // program. A fill therefore also waits ten seconds after the last program switch.
    const std::optional<int32_t> percent =
        DecideMemDefrag(State.MemStatus, State.CpuUsage, disabled, base::TimeOfDayNow(), State.TargetFreePercent,
                        State.LastFreePercent, State.LastProcess.Time);
    if (percent) MemDefrag(*percent);
}

void TForm1a::MemDefrag(int32_t percent) {
    if (State.IsBusy) return;
    // However the work ends, the window is idle again with its usual cursor.
    base::ScopeExit idle([this] {
        SetCursor(ui::Cursor::Default);
        State.IsBusy = false;
    });
    // The hourglass is shown and painted before the work starts, because the allocation holds up
    // the message loop until it ends.
    SetCursor(ui::Cursor::HourGlass);
    ui::App().ProcessMessages();
    State.IsBusy = true;
    const DWORD self = ::GetCurrentProcessId();
    // The program raises its own class while filling and goes back to normal afterwards.
    SetPriorityOf(self, HIGH_PRIORITY_CLASS);
    FillAndFreeBlock(MemDefragBlockSize(State.MemStatus.TotalMB, percent));
    GetMemoryStatus(State.MemStatus);
    // The fresh reading becomes the last weighed one, so the next tick with the same figure
    // decides nothing. The target follows the reading, and the ten-second wait starts anew below.
    State.LastFreePercent = State.MemStatus.FreePercent;
    State.TargetFreePercent = NextTargetFreePercent(State.TargetFreePercent, State.MemStatus.FreePercent);
    SetPriorityOf(self, NORMAL_PRIORITY_CLASS);
    SetCursor(ui::Cursor::Default);
    ui::App().ProcessMessages();
    State.LastProcess.Time = base::TimeOfDayNow();
}

void TForm1a::SetTrimCursors(ui::Cursor cursor) {
    // The controls that show the hand cursor when idle take the hourglass during a trim and get
    // the hand back afterwards.
    ui::Control* const controls[] = {Button1.A,    Button1.B,    Button1.Caption, Button2.A,
                                     Button2.B,    Button2.Caption, TopButton3.A, TopButton3.B,
                                     InfoLabel1a,  Circle.A,     Circle.B,        InfoLabel3b};
    for (ui::Control* control : controls) control->SetCursor(cursor);
}

void TForm1a::InfoLabel3bClick() {
    if (State.IsBusy) return;
    {
        auto showIdleLook = [this] {
            SetCursor(ui::Cursor::Default);
            SetTrimCursors(ui::Cursor::HandPoint);
            ProgressBar->Hide();
        };
        // However the trim ends, the window is idle again with its usual look.
        base::ScopeExit idle([this, showIdleLook] {
            showIdleLook();
            State.IsBusy = false;
        });
        ProgressBar->SetWidth(0);
        ProgressBar->Show();
        SetCursor(ui::Cursor::HourGlass);
        SetTrimCursors(ui::Cursor::HourGlass);
        ui::App().ProcessMessages();
        State.IsBusy = true;
        {
            base::UniqueKernel self(::OpenProcess(AllAccess, FALSE, ::GetCurrentProcessId()));
            // Sizes of -1 ask the system to remove as many pages as it can from this program's
            // working set.
            if (self) ::SetProcessWorkingSetSize(self.Get(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
        }
        // Runs about a second of progress: 101 steps with a 10 ms sleep each. Messages are handled
        // between steps, while IsBusy keeps the meter, the booster and the guarded clicks away.
        for (int step = 0; step <= 100; ++step) {
            ProgressBar->SetWidth(ProgressWidth(step));
            // Paints at once, but only when the window has a handle.
            if (Handle()) ::UpdateWindow(Handle());
            ui::App().ProcessMessages();
            ::Sleep(10);
        }
        showIdleLook();
        ui::App().ProcessMessages();
    }
    // Called after the block, once the guard has cleared IsBusy; inside the block MemTimerEvent
    // would return at once. It shows the figures right after the trim.
    MemTimerEvent();
}

// ---------------------------------------------------------------- the booster

void TForm1a::ProcessTimerEvent() {
    State.AnimationAngle -= 20;
    const POINT dot = OrbitPosition(State.AnimationAngle);
    // Only the dot's old and new place are painted, at once: this runs twice a second for as
    // long as the program runs.
    Animation->MoveNow(dot.x, dot.y);
    // Steps of 20 degrees give 18 places per turn. The reset at -360 keeps the angle between -340
    // and 0.
    if (State.AnimationAngle == -360) State.AnimationAngle = 0;
    // The dot keeps turning while busy; only the booster waits.
    if (State.IsBusy) return;

    HWND foreground = ::GetForegroundWindow();
    // If the foreground window is the same as last time, nothing changes.
    if (!foreground || foreground == State.LastProcess.HWnd) return;
    State.LastProcess.HWnd = foreground;
    DWORD processId = 0;
    ::GetWindowThreadProcessId(foreground, &processId);
    // A new window of the same process only updates HWnd; the process keeps its raise.
    if (processId == State.LastProcess.ProcessID) return;
    ReturnLastPriority();
    State.LastProcess.ProcessID = processId;
    // A program recorded without being raised keeps its class and gets nothing back later.
    if (State.CpuUsage > 75) return;
    // Raised holds the process handle until ReturnLastPriority. When the raise fails, Raised is
    // empty, but the program is still shown below.
    State.LastProcess.Raised = RaiseToHigh(processId, State.LastProcess.PriorityClass);

    const std::wstring path = ProcessFilePath(processId);
    {
        base::UniqueIcon icon = GetFileIcon(path);
        TrayIcon.SetIcon(icon.Get());
    }
    // The path is shortened to fit the label's width.
    InfoLabel2b->SetCaption(ui::MinimizePath(path, InfoLabel2b->GetFont(), InfoLabel2b->Width()));
    wchar_t title[260] = {};
    ::GetWindowTextW(foreground, title, 260);
    InfoLabel2c->SetCaption(base::FromBuffer(title, 260));
    // Restarts DecideMemDefrag's ten-second wait; the name later feeds TrayHint.
    State.LastProcess.Time = base::TimeOfDayNow();
    State.LastProcess.FName = path;
}

void TForm1a::ReturnLastPriority() { GiveClassBack(State.LastProcess.Raised, State.LastProcess.PriorityClass); }

base::UniqueIcon TForm1a::GetFileIcon(const std::wstring& path) {
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    HICON icon = ExtractFirstIcon(module, path, 0);
    // A file with no icon of its own gets the icon at index 2 of shell32.dll.
    if (!icon) icon = ExtractFirstIcon(module, L"shell32.dll", 2);
    base::UniqueIcon result(icon);
    ui::Canvas canvas = IconImage->GetCanvas();
    canvas.BrushColor = IconBackground;
    // The image is filled with the background colour first, so the previous program's icon never
    // shows through.
    canvas.FillRect(canvas.ClipRect());
    if (icon) ::DrawIcon(canvas.Handle(), 0, 0, icon);
    IconImage->PictureChanged();
    // The icon handle goes back to the caller, which decides how long it lives once the tray has
    // it.
    return result;
}

}  // namespace Unit1a
