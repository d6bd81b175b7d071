#include "JunkTestSupport.h"

#include <string>
#include <vector>

#include "base/Text.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace junktest {

void JunkTest::SetUp() {
    Junk.Busy = true;
    Unit2a::GetSearchPaths(Junk.Env);
    ui::App().OnProcessMessages = nullptr;
}

void JunkTest::TearDown() {
    stop_.reset();
    ui::App().OnProcessMessages = nullptr;
}

void JunkTest::StopWhen(std::function<bool()> stopWhen) {
    stop_.reset();
    stop_.emplace(std::move(stopWhen), [this] { Junk.Busy = false; });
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

// Whether a link to target stays inside the test prefix: a path on its drive C: that climbs no
// folder up, whose host path lies below the host path of that drive.
bool InsidePrefix(const std::wstring& target) {
    if (target.size() < 3 || !base::SameText(target.substr(0, 3), L"C:\\") || base::Contains(target, L"..") ||
        base::Contains(target, L"/"))
        return false;
    const std::string drive = HostPath(L"C:\\");
    return drive.empty() || HostPath(target).rfind(drive, 0) == 0;
}

}  // namespace

SymbolicLink::SymbolicLink(const std::wstring& link, const std::wstring& target, bool folder) : link_(link) {
    if (!InsidePrefix(target)) {
        ADD_FAILURE() << "a test link may only point into the test prefix";
        link_.clear();
        return;
    }
    const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | 0x2;  // unprivileged create allowed
    made_ = (::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) && IsLinkMade(link, folder)) ||
            (RunOnHost({"/bin/ln", "-s", HostPath(target), HostPath(link)}) && IsLinkMade(link, folder));
}

SymbolicLink::~SymbolicLink() {
    // Also when the link was made but not seen as one, so that no later removal walks into it.
    if (link_.empty()) return;
    // Wine's own removal of a link of the host removes its target (DeleteFileW a file,
    // RemoveDirectoryW an empty folder) and leaves the link; the host removes the link alone.
    if (RunOnHost({"/bin/rm", "-f", HostPath(link_)})) return;
    if (!::RemoveDirectoryW(link_.c_str())) ::DeleteFileW(link_.c_str());
}

std::unique_ptr<SymbolicLink> SwapForLink(const std::wstring& folder, const std::wstring& target) {
    if (!::MoveFileW(folder.c_str(), (folder + L".old").c_str())) return nullptr;
    auto link = std::make_unique<SymbolicLink>(folder, target, true);
    return link->Made() ? std::move(link) : nullptr;
}

}  // namespace junktest
