// Zentrova left idle: starts zentrova.exe (beside this program), lets it settle, and then measures
// for a few minutes the processor time it uses and its private bytes and working set. For
// comparison it measures at the same time three small programs of plain system calls: one with a
// hidden window and a message loop that does nothing (what Wine itself costs every process), one
// that only runs the main window's two timers, 500 ms and 4000 ms, with nothing in them (what
// Wine costs for waking a program at that rhythm), and one that does in them the least the idle
// work needs (see Baseline::Least). Then it opens the main window in its own process and times
// each part of the idle work, as often as it runs in 10 minutes. The last line holds the figures.
// Usage: bench_idle [seconds]   (300 by default)
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"
#include "shared/RegUnit.h"
#include "shared/Unit0.h"
#include "shell/Unit1a.h"
#include "ui/Application.h"

namespace {

constexpr DWORD SettleMilliseconds = 10000;

enum class Baseline {
    Plain,   // one hidden window and the message loop
    Timers,  // and the main window's two timers, 500 ms and 4000 ms, with nothing in them
    // and in them the least the idle work needs, in plain system calls: a shown window of the main
    // window's size and shape; every 500 ms the foreground window asked for and a 7 x 7 square
    // moved on a circle (its old and new place painted); every 4000 ms the processes counted, the
    // memory status, the processor's idle time and one setting read, and a number painted
    Least,
};

HWND baselineWindow = nullptr;
int baselineAngle = 0;

LRESULT CALLBACK BaselineWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

VOID CALLBACK EmptyTick(HWND, UINT, UINT_PTR, DWORD) {}

POINT SquareAt(int angle) {
    const double a = angle * 3.14159265358979323846 / 180.0;
    return POINT{static_cast<LONG>(416 + std::sin(a) * 44), static_cast<LONG>(70 + std::cos(a) * 44)};
}

VOID CALLBACK LeastOrbitTick(HWND, UINT, UINT_PTR, DWORD) {
    ::GetForegroundWindow();
    const POINT old = SquareAt(baselineAngle);
    baselineAngle = (baselineAngle - 20) % 360;
    const POINT now = SquareAt(baselineAngle);
    HDC dc = ::GetDC(baselineWindow);
    ::PatBlt(dc, old.x, old.y, 7, 7, WHITENESS);
    ::PatBlt(dc, now.x, now.y, 7, 7, BLACKNESS);
    ::ReleaseDC(baselineWindow, dc);
}

VOID CALLBACK LeastMeterTick(HWND, UINT, UINT_PTR, DWORD) {
    static DWORD ids[4096];
    DWORD used = 0;
    ::EnumProcesses(ids, sizeof ids, &used);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ::GlobalMemoryStatusEx(&memory);
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    uint8_t timeOfDay[32], performance[312];
    query(3, timeOfDay, sizeof timeOfDay, nullptr);
    query(2, performance, sizeof performance, nullptr);
    HKEY settings = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kestrilon\\Zentrova", 0, KEY_READ | KEY_WOW64_64KEY,
                        &settings) == ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof value;
        ::RegQueryValueExW(settings, L"DisableMemoryManagement", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                           &size);
        ::RegCloseKey(settings);
    }
    const std::wstring count = std::to_wstring(used / sizeof(DWORD));
    HDC dc = ::GetDC(baselineWindow);
    ::TextOutW(dc, 264, 216, count.c_str(), static_cast<int>(count.size()));
    ::ReleaseDC(baselineWindow, dc);
}

// The programs that show what Wine itself costs: one hidden window and the message loop, ended
// by WM_CLOSE, and more as the kind says.
int RunBaseline(Baseline kind) {
    if (kind == Baseline::Timers) {
        ::SetTimer(nullptr, 0, 500, EmptyTick);
        ::SetTimer(nullptr, 0, 4000, EmptyTick);
    }
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = BaselineWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"ZentrovaBenchBaseline";
    ::RegisterClassW(&windowClass);
    const bool least = kind == Baseline::Least;
    baselineWindow = ::CreateWindowExW(0, windowClass.lpszClassName, L"Baseline", WS_POPUP | (least ? WS_VISIBLE : 0),
                                       0, 0, least ? 500 : 100, least ? 410 : 100, nullptr, nullptr,
                                       windowClass.hInstance, nullptr);
    if (least) {
        ::SetWindowRgn(baselineWindow, ::CreateRoundRectRgn(0, 0, 500, 410, 40, 40), TRUE);
        ::SetTimer(nullptr, 0, 500, LeastOrbitTick);
        ::SetTimer(nullptr, 0, 4000, LeastMeterTick);
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}

struct Started {
    base::UniqueKernel process;
    DWORD id = 0;
};

Started Start(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    Started started;
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &info)) {
        ::CloseHandle(info.hThread);
        started.process.Attach(info.hProcess);
        started.id = info.dwProcessId;
    }
    return started;
}

// The head of an entry of the system's process list (NtQuerySystemInformation class 5).
struct ProcessEntry {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    LARGE_INTEGER WorkingSetPrivateSize;
    ULONG HardFaultCount;
    ULONG NumberOfThreadsHighWatermark;
    ULONGLONG CycleTime;
    LARGE_INTEGER CreateTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER KernelTime;
    UNICODE_STRING ImageName;
    LONG BasePriority;
    HANDLE UniqueProcessId;
};

// Kernel and user time of a process in seconds; -1 when it is not in the list.
double ProcessorSeconds(DWORD processId) {
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<char> buffer(1 << 20);
    ULONG length = 0;
    while (query && query(5, buffer.data(), static_cast<ULONG>(buffer.size()), &length) == LONG(0xC0000004))
        buffer.resize(buffer.size() * 2);
    for (size_t at = 0; query && at + sizeof(ProcessEntry) <= buffer.size();) {
        const auto* entry = reinterpret_cast<const ProcessEntry*>(buffer.data() + at);
        if (reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId) == processId)
            return (entry->UserTime.QuadPart + entry->KernelTime.QuadPart) / 1e7;
        if (entry->NextEntryOffset == 0) break;
        at += entry->NextEntryOffset;
    }
    return -1;
}

struct Window {
    const wchar_t* className;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM data) {
    auto* q = reinterpret_cast<Window*>(data);
    wchar_t name[64] = {};
    DWORD owner = 0;
    ::GetClassNameW(hwnd, name, 64);
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner == q->processId && std::wcscmp(name, q->className) == 0) {
        q->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND WindowOf(const wchar_t* className, DWORD processId) {
    Window query{className, processId, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

struct Measured {
    double PerTenMinutes = 0;  // processor seconds
    double PrivateMB = 0;
};

Measured Report(const char* name, const Started& started, double idleSeconds, double processorAtStart) {
    const double total = ProcessorSeconds(started.id);
    const double idle = total - processorAtStart;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    ::GetProcessMemoryInfo(started.process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                           sizeof memory);
    const double MB = 1048576.0;
    std::printf("%-9s processor %.3f s idle over %.0f s (%.3f s per 10 min), %.3f s since start\n", name, idle,
                idleSeconds, idle * 600.0 / idleSeconds, total);
    std::printf("%-9s private bytes %.2f MB (peak %.2f MB), working set %.2f MB (peak %.2f MB)\n", name,
                memory.PagefileUsage / MB, memory.PeakPagefileUsage / MB, memory.WorkingSetSize / MB,
                memory.PeakWorkingSetSize / MB);
    return Measured{idle * 600.0 / idleSeconds, memory.PagefileUsage / MB};
}

double OwnProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

double WallSeconds() {
    LARGE_INTEGER frequency, counter;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One part of the idle work: how often it runs in 10 minutes and what one run costs, measured
// over many runs in this process (the processor clock of a process ticks too coarsely for one).
struct Part {
    const char* Name;
    int PerTenMinutes;
    int Runs;
    DWORD PauseMilliseconds;  // between runs, where the system keeps a reading for a while
    std::function<void()> Run;
};

// Times the parts with the main window open and shown; returns their sum per 10 minutes.
double MeasureParts() {
    using namespace Unit1a;
    ui::Application& app = ui::App();
    app.Initialize();
    app.SetTitle(L"Zentrova");
    app.CreateForm(Form1a);
    Form1a->ProcessTimer.SetEnabled(false);
    Form1a->MemTimer.SetEnabled(false);
    Form1a->Show();
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        ::Sleep(25);
    }
    const HWND window = Form1a->Handle();
    int flip = 0;
    const Part parts[] = {
        {"dot's orbit: move and paint", 1200, 2000, 0,
         [window] {
             IsBusy = true;
             Form1a->ProcessTimerEvent();
             ::UpdateWindow(window);
             IsBusy = false;
         }},
        {"booster: foreground unchanged", 1200, 2000, 0,
         [] {
             LastProcess.HWnd = ::GetForegroundWindow();
         }},
        {"process count", 150, 200, 0, [] { Form1a->GetProcessList(); }},
        {"processor load", 150, 2000, 0, [] { Form1a->GetCpuUsage(); }},
        {"memory status (wall clock)", 150, 12, 1100,
         [] {
             Unit0::MemoryStatus status;
             Unit0::GetMemoryStatus(status);
         }},
        {"memory-management setting", 150, 2000, 0,
         [] {
             RegUnit::RegReadBool(HKEY_CURRENT_USER, RegUnit::SettingsKey,
                                  RegUnit::DisableMemoryManagementValue);
         }},
        {"processor label changed, painted", 150, 1000, 0,
         [window, &flip] {
             Form1a->InfoLabel4b->SetCaption((flip ^= 1) ? L"7" : L"13");
             ::UpdateWindow(window);
         }},
    };
    std::printf("the parts, measured in this process with the main window shown:\n");
    std::printf("  %-36s %8s %12s %14s\n", "part", "runs", "us each", "s per 10 min");
    double sum = 0;
    for (const Part& part : parts) {
        double processor = 0, wall = 0;
        for (int i = 0; i < part.Runs; ++i) {
            if (part.PauseMilliseconds) ::Sleep(part.PauseMilliseconds);
            const double processorBefore = OwnProcessorSeconds(), wallBefore = WallSeconds();
            part.Run();
            processor += OwnProcessorSeconds() - processorBefore;
            wall += WallSeconds() - wallBefore;
        }
        // A part that pauses between runs is too short for the processor clock: its wall clock counts.
        const double each = (part.PauseMilliseconds ? wall : processor) / part.Runs;
        const double perTen = each * part.PerTenMinutes;
        sum += perTen;
        std::printf("  %-36s %8d %12.1f %14.3f\n", part.Name, part.PerTenMinutes, each * 1e6, perTen);
    }
    std::printf("  %-36s %8s %12s %14.3f\n", "sum", "", "", sum);
    Form1a->Free();
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) return RunBaseline(Baseline::Plain);
    if (argc > 1 && std::strcmp(argv[1], "--timers") == 0) return RunBaseline(Baseline::Timers);
    if (argc > 1 && std::strcmp(argv[1], "--least") == 0) return RunBaseline(Baseline::Least);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    const std::wstring dir = base::ExtractFileDir(ui::App().ExeName());

    Started zentrova = Start(dir + L"\\zentrova.exe", L"");
    Started baseline = Start(ui::App().ExeName(), L"--baseline");
    Started timers = Start(ui::App().ExeName(), L"--timers");
    Started least = Start(ui::App().ExeName(), L"--least");
    if (!zentrova.process || !baseline.process || !timers.process || !least.process) {
        std::puts("could not start the programs");
        return 1;
    }
    std::printf("started; settling for %lu s, then measuring for %d s\n", SettleMilliseconds / 1000, seconds);
    std::fflush(stdout);
    ::Sleep(SettleMilliseconds);
    const double zentrovaStart = ProcessorSeconds(zentrova.id);
    const double baselineStart = ProcessorSeconds(baseline.id);
    const double timersStart = ProcessorSeconds(timers.id);
    const double leastStart = ProcessorSeconds(least.id);
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    const Measured idle = Report("zentrova", zentrova, seconds, zentrovaStart);
    Report("baseline", baseline, seconds, baselineStart);
    const Measured wakeUps = Report("timers", timers, seconds, timersStart);
    const Measured leastWork = Report("least", least, seconds, leastStart);

    if (HWND main = WindowOf(L"TForm1a", zentrova.id))
        ::PostMessageW(main, ::RegisterWindowMessageW(Unit1a::CloseMessageName), Unit1a::CloseRequest, 0);
    for (const Started* program : {&baseline, &timers, &least}) {
        if (HWND window = WindowOf(L"ZentrovaBenchBaseline", program->id)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    for (HANDLE process : {zentrova.process.Get(), baseline.process.Get(), timers.process.Get(), least.process.Get()}) {
        if (::WaitForSingleObject(process, 15000) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    }
    std::fflush(stdout);
    const double parts = MeasureParts();
    std::printf("result: zentrova %.3f s of processor time per 10 min idle (target at most 1.0), private bytes %.2f MB; "
                "the two timers alone %.3f s, the least idle work in plain calls %.3f s, the parts measured alone "
                "%.3f s per 10 min\n",
                idle.PerTenMinutes, idle.PrivateMB, wakeUps.PerTenMinutes, leastWork.PerTenMinutes, parts);
    return 0;
}
