#include "JunkTestSupport.h"

#include <string>
#include <vector>

#include "junk/FileScan.h"
#include "junk/JunkState.h"
#include "registry/PathTests.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace junktest {

void JunkTest::SetUp() {
    Unit3::FolderList.Clear();
    Unit3::FileList.Clear();
    Unit3::ValueList.Clear();
    Unit3::TotalSize = 0;
    Unit3::ScanDone = false;
    Unit3::Busy = true;
    Unit2a::GetSearchPaths(Unit3::Env);
    Unit3::ShowScanFolder = nullptr;
    Unit3::ResetMessageLoopStep();
    ui::App().OnProcessMessages = nullptr;
}

void JunkTest::TearDown() {
    ui::App().OnProcessMessages = nullptr;
    Unit3::ShowScanFolder = nullptr;
    Unit3::Busy = false;
}

void JunkTest::StopWhen(std::function<bool()> stopWhen) {
    ui::App().OnProcessMessages = [stopWhen] {
        if (stopWhen()) Unit3::Busy = false;
    };
}

SoftwareKey::SoftwareKey(HKEY root) : root_(root) {
    static int counter = 0;
    path_ = L"Software\\ZtJunk" + std::to_wstring(::GetCurrentProcessId()) + L"n" + std::to_wstring(++counter);
    testsupport::DeleteKeyTree(root_, path_);
    testsupport::CreateKey(root_, path_);
}

SoftwareKey::~SoftwareKey() { testsupport::DeleteKeyTree(root_, path_); }

namespace {

bool IsLinkMade(const std::wstring& link, bool folder) {
    DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return !folder || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The host path of a path of the prefix, through Wine's own export; "" outside Wine.
std::string HostPath(const std::wstring& path) {
    using ToUnixFn = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnixFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* unixPath = toUnix(path.c_str());
    if (!unixPath) return std::string();
    std::string result = unixPath;
    ::HeapFree(::GetProcessHeap(), 0, unixPath);
    return result;
}

using SpawnFn = NTSTATUS(CDECL*)(char* const argv[], int wait);

// Runs a host command under Wine; false outside Wine or when it fails.
bool RunOnHost(std::vector<std::string> args) {
    auto spawn = reinterpret_cast<SpawnFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn) return false;
    std::vector<char*> argv;
    for (auto& arg : args) {
        if (arg.empty()) return false;
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return spawn(argv.data(), 1) == 0;
}

}  // namespace

SymbolicLink::SymbolicLink(const std::wstring& link, const std::wstring& target, bool folder) : link_(link) {
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // unprivileged create allowed
    made_ = (::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && IsLinkMade(link, folder)) ||
            (RunOnHost({"/bin/ln", "-s", HostPath(target), HostPath(link)}) && IsLinkMade(link, folder));
}

SymbolicLink::~SymbolicLink() {
    if (!::RemoveDirectoryW(link_.c_str()) && !::DeleteFileW(link_.c_str()))
        RunOnHost({"/bin/rm", "-f", HostPath(link_)});
}

}  // namespace junktest
