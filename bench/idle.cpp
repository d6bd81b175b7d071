// Zentrova left idle: starts zentrova.exe (beside this program), lets it settle, and then measures
// for a few minutes the processor time it uses and its private bytes and working set. For
// comparison it measures at the same time a minimal program with one hidden window and a message
// loop, which shows what Wine itself costs every process.
// Usage: bench_idle [seconds]   (180 by default)
//
// The processor time comes from the system's process list: Wine 8 answers GetProcessTimes for
// another process with the caller's own times. Private bytes are the process's commit charge
// (PagefileUsage), which Wine fills where it leaves PrivateUsage at 0.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"
#include "ui/Application.h"

namespace {

constexpr DWORD SettleMilliseconds = 10000;

LRESULT CALLBACK BaselineWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// The minimal program: one hidden window and the message loop, ended by WM_CLOSE.
int RunBaseline() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = BaselineWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ZentrovaBenchBaseline";
    ::RegisterClassW(&windowClass);
    ::CreateWindowExW(0, windowClass.lpszClassName, L"Baseline", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                      windowClass.hInstance, nullptr);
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

void Report(const char* name, const Started& started, double idleSeconds, double processorAtStart) {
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
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--baseline") == 0) return RunBaseline();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    const std::wstring dir = base::ExtractFileDir(ui::App().ExeName());

    Started zentrova = Start(dir + L"\\zentrova.exe", L"");
    Started baseline = Start(ui::App().ExeName(), L"--baseline");
    if (!zentrova.process || !baseline.process) {
        std::puts("could not start the programs");
        return 1;
    }
    std::printf("started; settling for %lu s, then measuring for %d s\n", SettleMilliseconds / 1000, seconds);
    std::fflush(stdout);
    ::Sleep(SettleMilliseconds);
    const double zentrovaStart = ProcessorSeconds(zentrova.id);
    const double baselineStart = ProcessorSeconds(baseline.id);
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    Report("zentrova", zentrova, seconds, zentrovaStart);
    Report("baseline", baseline, seconds, baselineStart);
    std::puts("targets for zentrova: under 1 s of processor time per 10 min idle, under 4 MB private bytes");

    if (HWND main = WindowOf(L"TForm1a", zentrova.id))
        ::PostMessageW(main, ::RegisterWindowMessageW(L"ZTRClose"), 1134, 0);
    if (HWND window = WindowOf(L"ZentrovaBenchBaseline", baseline.id)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    for (HANDLE process : {zentrova.process.Get(), baseline.process.Get()}) {
        if (::WaitForSingleObject(process, 15000) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    }
    return 0;
}
