// Times the registry cleaner's full scan (the window's Scan: all sixteen routines in their phase
// order, with their message-loop steps, path tests and reports) against a bare enumeration that
// lists the same keys and opens each entry key once. Plants a large registry first: 20,000 class
// identifiers (a quarter with a dead server), 5,000 extension keys, 2,000 App Paths entries and
// 2,000 Run and Uninstall entries. Prints both times (best of a few rounds each) and the ratio,
// where the scan's time goes (each routine alone, the message-loop steps alone), and the least
// work the scan must do for the planted class identifiers against their bare walk. A digest of the
// found list and the fix script stands beside the scan and each routine, so that a faster scan can
// be shown to find exactly what the slower one found. The last line holds the whole scan's ratio
// and the ratio of the scan without its message-loop steps.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "registry/ClassScans.h"
#include "registry/ComScans.h"
#include "registry/FoundItems.h"
#include "registry/MediaScans.h"
#include "registry/ProgramScans.h"
#include "registry/ScanReport.h"
#include "registry/StartupScans.h"
#include "registry/Unit2a.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"
#include "shared/Unit0.h"
#include "ui/Application.h"

namespace {

constexpr int ClassIds = 20000;
constexpr int ClassesRootExtensions = 4000;
constexpr int UserExtensions = 1000;
constexpr int AppPaths = 2000;
constexpr int RunValues = 1000;
constexpr int UninstallKeys = 1000;

const wchar_t* const Classes = L"Software\\Classes\\";
const wchar_t* const BenchTag = L"ztbench";
const std::wstring SoundFile = L"C:\\windows\\system32\\kernel32.dll";
const std::wstring DeadFolder = L"C:\\ztbench_gone\\";

// ---- Planting, in the 64-bit view.

HKEY CreateKey(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    return key;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& data) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

void PlantString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& data) {
    base::UniqueKey key(CreateKey(root, path));
    if (key) SetString(key.Get(), name, data);
}

void DeleteTree(HKEY root, const std::wstring& path) {
    base::UniqueKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, key.Receive()) == ERROR_SUCCESS)
        ::RegDeleteTreeW(key.Get(), nullptr);
    key.Close();
    ::RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_64KEY, 0);
}

std::wstring Number(int i) { return std::to_wstring(i); }

std::wstring ClassIdName(int i) {
    wchar_t name[64];
    std::swprintf(name, 64, L"{7A7B0000-0000-4000-8000-%012d}", i);
    return name;
}

// Dead entries are one in four for the classes and one in two for the rest.
std::wstring ServerPath(int i, bool dead) {
    return dead ? DeadFolder + L"server" + Number(i) + L".dll" : SoundFile;
}

void Plant() {
    for (int i = 0; i < ClassIds; ++i) {
        const std::wstring key = std::wstring(Classes) + L"CLSID\\" + ClassIdName(i);
        PlantString(HKEY_LOCAL_MACHINE, key, nullptr, std::wstring(BenchTag) + L" class " + Number(i));
        base::UniqueKey server(CreateKey(HKEY_LOCAL_MACHINE, key + L"\\InprocServer32"));
        if (!server) continue;
        SetString(server.Get(), nullptr, ServerPath(i, i % 4 == 0));
        SetString(server.Get(), L"ThreadingModel", L"Both");
    }
    PlantString(HKEY_LOCAL_MACHINE, std::wstring(Classes) + BenchTag + L".file", nullptr, L"Bench file");
    for (int i = 0; i < ClassesRootExtensions; ++i) {
        const std::wstring key = std::wstring(Classes) + L"." + BenchTag + Number(i);
        // Half name an existing class, half a missing one.
        PlantString(HKEY_LOCAL_MACHINE, key, nullptr, std::wstring(BenchTag) + (i % 2 ? L".file" : L".missing"));
        PlantString(HKEY_LOCAL_MACHINE, key, L"Content Type", L"application/x-bench");
    }
    const std::wstring fileExts = std::wstring(Unit2a::FileExtsKey).substr(1) + L"\\.";
    for (int i = 0; i < UserExtensions; ++i) {
        // An extension with a value below it is in use; one whose subkeys hold nothing is not.
        const std::wstring key = fileExts + BenchTag + Number(i) + L"\\OpenWithList";
        base::UniqueKey list(CreateKey(HKEY_CURRENT_USER, key));
        if (list && i % 2) SetString(list.Get(), L"a", L"notepad.exe");
    }
    const std::wstring appPaths = std::wstring(Unit2a::AppPathsKey).substr(1) + L"\\";
    for (int i = 0; i < AppPaths; ++i)
        PlantString(HKEY_LOCAL_MACHINE, appPaths + BenchTag + Number(i) + L".exe", nullptr,
                    i % 2 ? L"C:\\windows\\notepad.exe" : DeadFolder + L"app" + Number(i) + L".exe");
    {
        base::UniqueKey run(CreateKey(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
        for (int i = 0; i < RunValues && run; ++i)
            SetString(run.Get(), (BenchTag + Number(i)).c_str(),
                      i % 2 ? L"\"C:\\windows\\notepad.exe\" /min" : L"\"" + DeadFolder + L"run" + Number(i) + L".exe\" /min");
    }
    const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    for (int i = 0; i < UninstallKeys; ++i) {
        base::UniqueKey product(CreateKey(HKEY_LOCAL_MACHINE, uninstall + BenchTag + Number(i)));
        if (!product) continue;
        SetString(product.Get(), L"DisplayName", std::wstring(BenchTag) + L" product " + Number(i));
        if (i % 2) SetString(product.Get(), L"UninstallString", L"C:\\windows\\notepad.exe");
    }
}

void RemovePlanted() {
    for (int i = 0; i < ClassIds; ++i) DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Classes) + L"CLSID\\" + ClassIdName(i));
    DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Classes) + BenchTag + L".file");
    for (int i = 0; i < ClassesRootExtensions; ++i)
        DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Classes) + L"." + BenchTag + Number(i));
    for (int i = 0; i < UserExtensions; ++i)
        DeleteTree(HKEY_CURRENT_USER, std::wstring(Unit2a::FileExtsKey).substr(1) + L"\\." + BenchTag + Number(i));
    for (int i = 0; i < AppPaths; ++i)
        DeleteTree(HKEY_LOCAL_MACHINE, std::wstring(Unit2a::AppPathsKey).substr(1) + L"\\" + BenchTag + Number(i) + L".exe");
    base::UniqueKey run;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, run.Receive()) == ERROR_SUCCESS)
        for (int i = 0; i < RunValues; ++i) ::RegDeleteValueW(run.Get(), (BenchTag + Number(i)).c_str());
    for (int i = 0; i < UninstallKeys; ++i)
        DeleteTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::wstring(BenchTag) + Number(i));
}

// ---- The bare enumeration: the keys the sixteen routines list, each entry key opened once.

struct WalkedKey {
    HKEY Root;
    const wchar_t* Path;
    bool Subkeys;  // the routine walks subkeys (else value names)
};

const WalkedKey WalkedKeys[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", true},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Store", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", false},
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts", true},
    {HKEY_CLASSES_ROOT, L"", true},
    {HKEY_CLASSES_ROOT, L"CLSID", true},
    {HKEY_CLASSES_ROOT, L"Interface", true},
    {HKEY_CLASSES_ROOT, L"Typelib", true},
    {HKEY_CLASSES_ROOT, L"Applications", true},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupreg", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\HTML Help", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", false},
    {HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default", true},
};

long long bareNames = 0;

void BareWalk(const WalkedKey& walked) {
    base::UniqueKey key;
    if (::RegOpenKeyExW(walked.Root, walked.Path, 0, KEY_READ | KEY_WOW64_64KEY, key.Receive()) != ERROR_SUCCESS)
        return;
    std::vector<std::wstring> names;
    wchar_t name[16384];
    for (DWORD i = 0;; ++i) {
        DWORD length = 16384;
        LONG rc = walked.Subkeys ? ::RegEnumKeyExW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr)
                                 : ::RegEnumValueW(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    bareNames += static_cast<long long>(names.size());
    if (!walked.Subkeys) return;
    for (const auto& entry : names) {
        base::UniqueKey sub;
        ::RegOpenKeyExW(key.Get(), entry.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, sub.Receive());
    }
}

void BareEnumeration() {
    bareNames = 0;
    for (const auto& walked : WalkedKeys) BareWalk(walked);
}

// ---- Timing.

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long long loopSteps = 0;

// FNV-1a over the found list and the fix script, line by line: the same digest means the same
// items and the same script, in the same order.
unsigned long long Digest(const Unit2a::CleanerState& state) {
    unsigned long long hash = 1469598103934665603ull;
    auto add = [&hash](const std::wstring& line) {
        for (wchar_t c : line + L"\n") {
            hash ^= static_cast<unsigned long long>(c);
            hash *= 1099511628211ull;
        }
    };
    for (const auto& line : state.FoundList) add(line);
    add(L"--");
    for (const auto& line : state.FixList) add(line);
    return hash;
}

void ResetState(Unit2a::CleanerState& state) {
    state.FoundList.Clear();
    Unit2a::StartFixScript(state);
    state.ExclusionList.Clear();
    Unit2a::ZeroCounters(state);
    state.TotalCount = 0;
    state.Busy = true;
    loopSteps = 0;
}

}  // namespace

int main() {
    ui::App().Initialize();
    std::printf("planting %d class identifiers, %d extension keys, %d App Paths entries, %d Run and Uninstall "
                "entries...\n",
                ClassIds, ClassesRootExtensions + UserExtensions, AppPaths, RunValues + UninstallKeys);
    RemovePlanted();
    const double planting = Milliseconds(Plant);
    std::printf("planted in %.0f ms\n", planting);

    Unit2a::Form2a = ui::MakeForm<Unit2a::TForm2a>();
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    Unit2a::CleanerState& state = Unit2a::Form2a->State;
    state.DataDir = std::wstring(temp) + L"ztbench_data\\";  // no exclusions file there
    ui::App().OnProcessMessages = [] { ++loopSteps; };

    // Alternating rounds, so both meet the same state of the caches; the best of each counts.
    const int rounds = 3;
    double bare = 1e300, scan = 1e300;
    long long scanSteps = 0;
    for (int round = 0; round < rounds; ++round) {
        bare = std::min(bare, Milliseconds(BareEnumeration));
        loopSteps = 0;
        scan = std::min(scan, Milliseconds([] { Unit2a::Form2a->Button1Click(); }));
        scanSteps = loopSteps;
    }
    std::printf("names listed by the bare enumeration: %lld\n", bareNames);
    std::printf("items found by the scan: %d (%d class identifiers with a dead server planted), digest %016llx\n",
                state.TotalCount, ClassIds / 4, Digest(state));
    const unsigned long long scanDigest = Digest(state);
    std::printf("message-loop steps in one scan: %lld\n", scanSteps);
    std::printf("bare enumeration:   %9.1f ms\n", bare);
    std::printf("cleaner's full scan: %9.1f ms\n", scan);

    // Where the scan's time goes: each routine alone, and the steps alone.
    struct Routine {
        const char* Name;
        std::function<void(Unit2a::CleanerState&)> Run;
    };
    const std::wstring uninstall = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    const Routine routines[] = {
        {"ScanAppPaths", Unit2a::ScanAppPaths},
        {"ScanCompatStore", Unit2a::ScanCompatStore},
        {"ScanSharedDlls", Unit2a::ScanSharedDlls},
        {"ScanFileExts", Unit2a::ScanFileExts},
        {"ScanClassesRoot", Unit2a::ScanClassesRoot},
        {"ScanClsid", Unit2a::ScanClsid},
        {"ScanInterfaces", Unit2a::ScanInterfaces},
        {"ScanTypeLibs", Unit2a::ScanTypeLibs},
        {"ScanApplications", Unit2a::ScanApplications},
        {"ScanRun (both roots)",
         [](Unit2a::CleanerState& s) {
             Unit2a::ScanRun(s, HKEY_CURRENT_USER);
             Unit2a::ScanRun(s, HKEY_LOCAL_MACHINE);
         }},
        {"ScanStartupReg", Unit2a::ScanStartupReg},
        {"ScanUninstall (both roots)",
         [&uninstall](Unit2a::CleanerState& s) {
             Unit2a::ScanUninstall(s, HKEY_LOCAL_MACHINE, uninstall);
             Unit2a::ScanUninstall(s, HKEY_CURRENT_USER, uninstall);
         }},
        {"ScanInstallerFolders", Unit2a::ScanInstallerFolders},
        {"ScanHtmlHelp", Unit2a::ScanHtmlHelp},
        {"ScanFonts", Unit2a::ScanFonts},
        {"ScanSounds", Unit2a::ScanSounds},
    };
    // Alone, a routine asks the disk and the registry every time; in a scan it remembers the answers
    // of the scan so far (here: of its own run).
    std::printf("each routine alone, then as in a scan (steps, items, ms, ms, digest of its items and script):\n");
    double sum = 0, sumInScan = 0;
    for (const auto& routine : routines) {
        ResetState(state);
        const double alone = Milliseconds([&] { routine.Run(state); });
        const unsigned long long digest = Digest(state);
        const long long steps = loopSteps;
        ResetState(state);
        const double inScan = Milliseconds([&] {
            Unit2a::AnswersForScan answers(state.Answers);
            routine.Run(state);
        });
        sum += alone;
        sumInScan += inScan;
        std::printf("  %-28s %7lld %6d %9.1f %9.1f  %016llx%s\n", routine.Name, steps, state.FoundList.Count(), alone,
                    inScan, digest, Digest(state) == digest ? "" : " (differs as in a scan)");
    }
    std::printf("  %-28s %7s %6s %9.1f %9.1f\n", "sum", "", "", sum, sumInScan);
    const double steps = Milliseconds([scanSteps] {
        for (long long i = 0; i < scanSteps; ++i) Unit2a::MessageLoopStep();
    });
    std::printf("the scan's %lld message-loop steps alone: %.1f ms (%.2f us each)\n", scanSteps, steps,
                1000.0 * steps / static_cast<double>(scanSteps ? scanSteps : 1));
    std::printf("the scan without its steps: %.1f ms, ratio %.2f\n", scan - steps, (scan - steps) / bare);

    // The class identifiers, the largest part, and the least the scan must do for each: its
    // message-loop step, the file test of its server, and the read of the server's default value
    // (the class key and its InprocServer32 key opened, the value read, both closed), against the
    // bare walk over them: their listing and one open of each.
    std::vector<std::wstring> ids;
    for (int i = 0; i < ClassIds; ++i) ids.push_back(ClassIdName(i));
    const double classSteps = Milliseconds([] {
        for (int i = 0; i < ClassIds; ++i) Unit2a::MessageLoopStep();
    });
    const double fileTests = Milliseconds([&state] {
        for (int i = 0; i < ClassIds; ++i)
            Unit2a::FileFound(state, Unit2a::ExtractCommandFile(state.Env, ServerPath(i, i % 4 == 0)));
    });
    base::UniqueKey classes;
    ::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ | KEY_WOW64_64KEY, classes.Receive());
    const double serverReads = Milliseconds([&ids, &classes] {
        for (const auto& id : ids) {
            base::UniqueKey key, server;
            ::RegOpenKeyExW(classes.Get(), id.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.Receive());
            ::RegOpenKeyExW(key.Get(), L"InprocServer32", 0, KEY_READ | KEY_WOW64_64KEY, server.Receive());
            wchar_t data[MAX_PATH];
            DWORD size = sizeof data;
            ::RegQueryValueExW(server.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        }
    });
    const double bareListing = Milliseconds([&classes] {
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            if (::RegEnumKeyExW(classes.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        }
    });
    const double bareOpens = Milliseconds([&ids, &classes] {
        for (const auto& id : ids) {
            base::UniqueKey key;
            ::RegOpenKeyExW(classes.Get(), id.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.Receive());
        }
    });
    const double least = classSteps + fileTests + serverReads, bareClasses = bareListing + bareOpens;
    std::printf("the %d planted class identifiers:\n", ClassIds);
    std::printf("  their message-loop steps:                     %9.1f ms\n", classSteps);
    std::printf("  their server paths tested on disk:            %9.1f ms\n", fileTests);
    std::printf("  their server values read through their keys:  %9.1f ms\n", serverReads);
    std::printf("  the least the scan does for them (the sum):   %9.1f ms\n", least);
    std::printf("  the bare walk over them (listing, one open):  %9.1f ms\n", bareClasses);
    std::printf("result: ratio %.2f, without the message-loop steps %.2f: scan %.1f ms, bare enumeration %.1f ms, "
                "steps %.1f ms; digest %016llx; the least the planted classes need is %.2f times their bare walk\n",
                scan / bare, (scan - steps) / bare, scan, bare, steps, scanDigest, least / bareClasses);

    ui::App().OnProcessMessages = nullptr;
    Unit2a::Form2a->Free();
    RemovePlanted();
    return 0;
}
