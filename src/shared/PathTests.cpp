#include "shared/PathTests.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"

namespace Unit2a {

using base::IncludeTrailingBackslash;
using base::Pos;
using base::UpperAscii;

namespace {

std::wstring WindowsFolder() {
    wchar_t buffer[MAX_PATH] = {};
    UINT n = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? IncludeTrailingBackslash(base::FromBuffer(buffer, MAX_PATH)) : std::wstring();
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH] = {};
    UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? IncludeTrailingBackslash(base::FromBuffer(buffer, MAX_PATH)) : std::wstring();
}

// Replaces every occurrence of what (found without regard to ASCII case) by with.
std::wstring ReplaceAllNoCase(const std::wstring& text, const std::wstring& what, const std::wstring& with) {
    const std::wstring upperText = UpperAscii(text);
    const std::wstring upperWhat = UpperAscii(what);
    std::wstring result;
    size_t from = 0;
    for (;;) {
        size_t at = upperText.find(upperWhat, from);
        if (at == std::wstring::npos) break;
        result.append(text, from, at - from);
        result += with;
        from = at + what.size();
    }
    result.append(text, from, std::wstring::npos);
    return result;
}

// The value of an environment variable of the process; "" when it is not set.
std::wstring VariableValue(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::wstring();
    std::vector<wchar_t> buffer(size + 1);
    DWORD n = ::GetEnvironmentVariableW(name, buffer.data(), size + 1);
    return n <= size ? std::wstring(buffer.data(), n) : std::wstring();
}

using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);

}  // namespace

std::wstring ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer))) return std::wstring();
    return IncludeTrailingBackslash(base::FromBuffer(buffer, MAX_PATH));
}

void GetSystemFolders(SearchEnvironment& env) {
    env.WinDir = WindowsFolder();
    env.SysDir = SystemFolder();
    env.ProgFilesDir = ShellFolder(CSIDL_PROGRAM_FILES);
    env.IsWow64 = base::Contains(UpperAscii(env.ProgFilesDir), L"(X86)");
}

void FillPathList(base::StringList& list, const std::wstring& pathValue, const std::wstring& winDir,
                  const std::wstring& sysDir) {
    list.Clear();
    size_t start = 0;
    for (;;) {
        size_t end = pathValue.find(L';', start);
        std::wstring piece = pathValue.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!piece.empty()) list.Add(IncludeTrailingBackslash(piece));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    if (list.IndexOf(winDir) < 0) list.Add(winDir);
    if (list.IndexOf(sysDir) < 0) list.Add(sysDir);
}

void GetPathList(SearchEnvironment& env) { FillPathList(env.PathList, VariableValue(L"PATH"), env.WinDir, env.SysDir); }

void GetFixedDrives(SearchEnvironment& env) {
    env.FixedDrives.clear();
    DWORD mask = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
        if (::GetDriveTypeW(root) == DRIVE_FIXED) env.FixedDrives.push_back(root[0]);
    }
}

void GetSearchPaths(SearchEnvironment& env) {
    GetSystemFolders(env);
    GetPathList(env);
    GetFixedDrives(env);
}

std::wstring ExpandEnvPath(const SearchEnvironment& env, const std::wstring& path) {
    if (env.IsWow64) {
        // A 32-bit process sees the "(x86)" folders under the plain names; the entries of the
        // 64-bit registry mean the 64-bit folders, which the system names in the W6432 variables
        // (wherever Windows is installed). Only where a variable is missing is drive C assumed.
        static const struct {
            const wchar_t* variable;
            const wchar_t* realFolder;
            const wchar_t* folder;
        } table[] = {
            {L"%PROGRAMFILES%\\", L"ProgramW6432", L"C:\\Program Files\\"},
            {L"%PROGRAMFILES(X86)%\\", L"ProgramFiles(x86)", L"C:\\Program Files (x86)\\"},
            {L"%PROGRAMW6432%\\", L"ProgramW6432", L"C:\\Program Files\\"},
            {L"%COMMONPROGRAMFILES%\\", L"CommonProgramW6432", L"C:\\Program Files\\Common Files\\"},
            {L"%COMMONPROGRAMFILES(X86)%\\", L"CommonProgramFiles(x86)", L"C:\\Program Files (x86)\\Common Files\\"},
            {L"%COMMONPROGRAMW6432%\\", L"CommonProgramW6432", L"C:\\Program Files\\Common Files\\"},
        };
        const std::wstring upper = UpperAscii(path);
        for (const auto& row : table) {
            if (!base::Contains(upper, row.variable)) continue;
            const std::wstring real = VariableValue(row.realFolder);
            return ReplaceAllNoCase(path, row.variable, real.empty() ? row.folder : IncludeTrailingBackslash(real));
        }
    }
    // The buffer grows to what the expansion needs, so a long result is never cut off.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::ExpandEnvironmentStringsW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return path;
        if (n <= buffer.size()) return base::FromBuffer(buffer.data(), buffer.size());
        buffer.assign(n + 1, L'\0');
    }
}

std::wstring ExtractCommandFile(const SearchEnvironment& env, const std::wstring& value) {
    std::wstring s = base::Trim(value);
    if (s.empty()) return std::wstring();
    if (base::Contains(s, L"%")) s = ExpandEnvPath(env, s);
    std::wstring unquoted;
    for (wchar_t c : s)
        if (c != L'"') unquoted.push_back(c);
    s = unquoted;

    // Start at the drive letter of the first "X:\".
    size_t p = Pos(L":\\", s);
    if (p > 2) s.erase(0, p - 2);
    // Of two paths, keep the first.
    size_t r = Pos(L":\\", s, 3);
    if (r > 4) s.resize(r - 2);
    // End at the first known program or library extension.
    std::wstring upper = UpperAscii(s);
    for (const wchar_t* extension : {L".EXE", L".DLL", L".BAT", L".CMD", L".CPL", L".APL", L".BPL", L".OCX"}) {
        size_t e = Pos(extension, upper);
        if (e > 0) {
            s.resize(e + 3);
            upper.resize(e + 3);
        }
    }
    if (UpperAscii(s.substr(0, 6)) == L"START ") s.erase(0, 6);
    size_t bar = Pos(L"|,", s);
    if (bar > 0) s.resize(bar - 1);
    size_t c = Pos(L",", s);
    if (c != 0) {
        if (c < Pos(L":", s)) s.erase(0, c);
        size_t dot = s.rfind(L'.');
        size_t d = dot == std::wstring::npos ? 0 : dot + 1;
        if (c > d) s.resize(std::min(s.size(), d + 3));
    }
    return s;
}

std::wstring DoubleBackslashes(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size() + 8);
    for (wchar_t c : text) {
        result.push_back(c);
        if (c == L'\\') result.push_back(L'\\');
    }
    return result;
}

namespace {

// FileExists or DirectoryExists in the view the caller has switched to, answered from the scan's
// answers when given.
bool ExistsInView(FileAnswers::Test test, const std::wstring& path, bool unredirected, FileAnswers* answers) {
    auto ask = [test, &path] { return test == FileAnswers::Test::File ? FileExists(path) : DirectoryExists(path); };
    return answers ? answers->Answer(test, unredirected, path, ask) : ask();
}

bool FileExistsInView(const std::wstring& path, bool unredirected, FileAnswers* answers) {
    return ExistsInView(FileAnswers::Test::File, path, unredirected, answers);
}

// The test as this process sees the path, then, where WoW64 may send the path elsewhere, with the
// redirection off.
bool ExistsInEitherView(FileAnswers::Test test, const SearchEnvironment& env, const std::wstring& path,
                        FileAnswers* answers) {
    if (ExistsInView(test, path, false, answers)) return true;
    if (!env.IsWow64 || !MayBeRedirected(env, path)) return false;
    RedirectionOff off(true);
    return off.Active() && ExistsInView(test, path, true, answers);
}

bool IsAsciiUpperable(wchar_t c) { return c >= 0x20 && c < 0x7F; }

// The upper-case drive letter of a path "X:\...", or 0 for any other form.
wchar_t DriveLetterOf(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return 0;
    const wchar_t letter = path[0] >= L'a' && path[0] <= L'z' ? static_cast<wchar_t>(path[0] - L'a' + L'A') : path[0];
    return letter >= L'A' && letter <= L'Z' ? letter : 0;
}

// Whether the drive of the letter is a local fixed one. The system names the target of a
// substituted drive as "\??\X:\folder" or "\??\UNC\server\share": such a drive is of the kind of
// the drive its folder lies on, and never local when it stands for a share.
bool IsLocalFixedDrive(wchar_t letter) {
    for (int hops = 0; letter != 0 && hops < 26; ++hops) {
        const wchar_t device[] = {letter, L':', L'\0'};
        wchar_t target[MAX_PATH + 8] = {};
        if (!::QueryDosDeviceW(device, target, MAX_PATH + 8) || std::wcsncmp(target, L"\\??\\", 4) != 0) {
            const wchar_t root[] = {letter, L':', L'\\', L'\0'};
            return ::GetDriveTypeW(root) == DRIVE_FIXED;
        }
        letter = DriveLetterOf(std::wstring(target + 4) + L"\\");
    }
    return false;
}

}  // namespace

bool IsOnLocalFixedDrive(const std::wstring& folder) {
    const wchar_t letter = DriveLetterOf(folder);
    return letter != 0 && IsLocalFixedDrive(letter);
}

bool FileExistsInPath(const SearchEnvironment& env, const std::wstring& fileName, FileAnswers* answers) {
    RedirectionOff off(env.IsWow64);
    const bool unredirected = off.Active();
    // A path the redirection leaves alone has the same answer in both views.
    if (FileExistsInView(fileName, unredirected && MayBeRedirected(env, fileName), answers)) return true;
    const std::wstring name = base::Contains(fileName, L"\\") ? base::ExtractFileName(fileName) : fileName;
    const bool listed = answers && answers->Active() && IsPlainListedName(name);
    for (const auto& folder : env.PathList) {
        if (listed && answers->CertainlyAbsent(folder, unredirected, name)) continue;
        if (FileExistsInView(folder + name, unredirected, answers)) return true;
    }
    return false;
}

void FileAnswers::Start() {
    Stop();
    active_ = true;
}

void FileAnswers::Stop() {
    active_ = false;
    answers_.clear();
    listings_.clear();
    localFixedDrives_.clear();
}

bool FileAnswers::OnLocalFixedDrive(const std::wstring& folder) {
    const wchar_t letter = DriveLetterOf(folder);
    return letter != 0 &&
           base::RememberedAnswer(localFixedDrives_, std::wstring(1, letter), [letter] { return IsLocalFixedDrive(letter); });
}

bool FileAnswers::CertainlyAbsent(const std::wstring& folder, bool unredirected, const std::wstring& name) {
    // Only a folder named plainly is listed: wildcard characters would change what the listing
    // asks for.
    if (!active_ || folder.empty() || folder.back() != L'\\' || folder.find_first_of(L"*?<>\"") != std::wstring::npos ||
        !IsPlainListedName(name))
        return false;
    const Listing& listing = ListingOf(folder, unredirected);
    return listing.Complete && listing.Names.count(UpperAscii(name)) == 0;
}

const FileAnswers::Listing& FileAnswers::ListingOf(const std::wstring& folder, bool unredirected) {
    const std::wstring key = (unredirected ? L"u" : L"r") + folder;
    auto found = listings_.find(key);
    if (found != listings_.end()) return found->second;
    Listing& listing = listings_[key];
    // Only on a local fixed drive does a listing show every name the disk answers for.
    if (!OnLocalFixedDrive(folder)) return listing;
    WIN32_FIND_DATAW data;
    base::UniqueFind find(::FindFirstFileExW((folder + L"*").c_str(), FindExInfoStandard, &data, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) return listing;
    bool ascii = true;
    do {
        for (const wchar_t* entry : {data.cFileName, data.cAlternateFileName}) {
            const std::wstring entryName = base::FromBuffer(entry, entry == data.cFileName ? MAX_PATH : 14);
            if (entryName.empty()) continue;
            for (wchar_t c : entryName) ascii = ascii && IsAsciiUpperable(c);
            listing.Names.insert(UpperAscii(entryName));
        }
    } while (ascii && ::FindNextFileW(find.Get(), &data));
    // A listing cut short by an error, or holding a name whose letter case only the file system's
    // own table can fold, cannot prove an absence.
    listing.Complete = ascii && ::GetLastError() == ERROR_NO_MORE_FILES;
    if (!listing.Complete) listing.Names.clear();
    return listing;
}

bool IsPlainListedName(const std::wstring& name) {
    if (name.empty() || name.size() > MAX_PATH || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (!IsAsciiUpperable(c) || std::wstring(L"\\/:*?\"<>|~").find(c) != std::wstring::npos) return false;
    if (name.front() == L' ' || name.back() == L' ' || name.back() == L'.') return false;
    // A device name opens the device, with any extension and in any folder.
    std::wstring stem = UpperAscii(name.substr(0, name.find(L'.')));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
        if (stem == device) return false;
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
    return !(numbered && stem[3] >= L'0' && stem[3] <= L'9');
}

RedirectionOff::RedirectionOff(bool isWow64) {
    if (!isWow64) return;
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto disable = reinterpret_cast<Wow64DisableFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
    auto revert = reinterpret_cast<RevertFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
    if (disable && revert && disable(&previous_)) revert_ = revert;
}

RedirectionOff::~RedirectionOff() {
    if (revert_) revert_(previous_);
}

bool FileExistsUnredirected(const SearchEnvironment& env, const std::wstring& path) {
    RedirectionOff off(env.IsWow64);
    return FileExists(path);
}

bool DirectoryExistsUnredirected(const SearchEnvironment& env, const std::wstring& path) {
    RedirectionOff off(env.IsWow64);
    return DirectoryExists(path);
}

bool FileExists(const std::wstring& path, FileAnswers* answers) { return FileExistsInView(path, false, answers); }

bool MayBeRedirected(const SearchEnvironment& env, const std::wstring& path) {
    const bool drivePath =
        path.size() >= 3 && path[0] < 128 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    if (!drivePath || env.WinDir.size() < 3) return true;
    if (path.find_first_of(L"/~") != std::wstring::npos || path.find(L"\\\\", 2) != std::wstring::npos) return true;
    // Every name between the backslashes must stand as the system reads it.
    for (size_t start = 3; start < path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        const std::wstring name = path.substr(start, end - start);
        const bool dropsItsEnd = !name.empty() && (name.back() == L'.' || name.back() == L' ');
        if (name == L"." || name == L".." || dropsItsEnd) return true;
        start = end + 1;
    }
    const int n = static_cast<int>(env.WinDir.size());
    return path.size() >= env.WinDir.size() &&
           ::CompareStringOrdinal(path.c_str(), n, env.WinDir.c_str(), n, TRUE) == CSTR_EQUAL;
}

bool FileExistsInEitherView(const SearchEnvironment& env, const std::wstring& path, FileAnswers* answers) {
    return ExistsInEitherView(FileAnswers::Test::File, env, path, answers);
}

bool DirectoryExistsInEitherView(const SearchEnvironment& env, const std::wstring& path, FileAnswers* answers) {
    return ExistsInEitherView(FileAnswers::Test::Folder, env, path, answers);
}

bool Is64BitSystem(const SearchEnvironment& env) { return env.IsWow64 || sizeof(void*) == 8; }

bool FileExists(const std::wstring& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link counts only when its target can be opened.
    base::UniqueFile target(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return target.Valid();
}

bool DirectoryExists(const std::wstring& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace Unit2a
