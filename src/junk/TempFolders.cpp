/*
 * Builds the list of folders the junk cleaner scans. GetTempFolders first has the search
 * environment gather the system folders, reads the bases through ReadTempFolderBases, and hands
 * them to AppendTempFolders. That function builds each entry on a base with Below and passes it
 * through a FolderAppender, so an entry on an unknown base, or one that fails IsSafeFolderEntry,
 * is dropped. Some entries are added only when their folder exists now; the others are added as
 * built. The fixed drives and the search folders are filled last.
 */
#include "junk/TempFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/Text.h"
#include "shared/PathTests.h"

namespace Unit3 {

using base::IncludeTrailingBackslash;
using Unit2a::DirectoryExists;
using Unit2a::ShellFolder;

namespace {

// The major version that GetVersionExW reports; 7 when the call fails, which makes
// UserProfileFolder choose "\Users\".
int WindowsMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return ::GetVersionExW(&info) ? static_cast<int>(info.dwMajorVersion) : 7;
}

// The logon name of the current user; "" when GetUserNameW fails, so UserProfileFolder returns ""
// and every entry built on the profile is left out.
std::wstring AccountName() {
    wchar_t buffer[259] = {};
    DWORD size = 259;
    if (!::GetUserNameW(buffer, &size)) return std::wstring();
    return base::FromBuffer(buffer, 259);
}

// A folder built on a base; "" when the base is unknown, so that nothing built on it is appended
// or tested (a relative path would be tested against the current folder).
std::wstring Below(const std::wstring& base, const std::wstring& relative) {
    // Expects base to end with a backslash, as TempFolderBases gives it: "C:\Windows\" plus
    // "Temp\" makes "C:\Windows\Temp\".
    return base.empty() ? std::wstring() : base + relative;
}

// Appends only entries that cannot reach beyond the folder they were built on.
class FolderAppender {
public:
    explicit FolderAppender(base::StringList& folders) : folders_(folders) {}
    void Add(const std::wstring& entry) {
        if (IsSafeFolderEntry(entry)) folders_.Add(entry);
    }
    // The existence test runs now, while the list is built, not later when it is scanned.
    void AddIfExists(const std::wstring& entry) {
        if (IsSafeFolderEntry(entry) && DirectoryExists(entry)) folders_.Add(entry);
    }

private:
    base::StringList& folders_;
};

void AppendChromeProfiles(FolderAppender& add, const std::wstring& chromeDir) {
    static const wchar_t* const cacheFolders[] = {L"Cache\\", L"Media Cache\\", L"Session Storage\\",
                                                  L"Extension State\\", L"GPUCache\\"};
    // The profiles are "Default", "Profile 1", "Profile 2", ...; the first missing one ends the walk.
    for (uint32_t n = 0;; ++n) {
        // n == 0 gives "Default\", and n == 2 gives "Profile 2\"; each profile then adds its five
        // cache folders untested, in the order of cacheFolders.
        const std::wstring profile =
            chromeDir + (n == 0 ? std::wstring(L"Default\\") : L"Profile " + std::to_wstring(n) + L"\\");
        if (!DirectoryExists(profile)) break;
        for (const wchar_t* folder : cacheFolders) add.Add(profile + folder);
    }
}

}  // namespace

std::wstring UserProfileFolder(int winMajor, const std::wstring& winDir, const std::wstring& accountName) {
    // Needs a Windows folder on a drive letter: winDir "C:\Windows" on major 6 gives "C:\Users\"
    // plus the account name and "\". A share path or an empty account gives "".
    if (accountName.empty() || winDir.size() < 2 || winDir[1] != L':') return std::wstring();
    const std::wstring sysDrive = winDir.substr(0, 2);
    return sysDrive + (winMajor == 5 ? L"\\Documents and Settings\\" : L"\\Users\\") + accountName + L"\\";
}

std::wstring FirefoxProfilePath(const std::wstring& profilesIni) {
    std::vector<wchar_t> buffer(2048);
    for (;;) {
        DWORD n = ::GetPrivateProfileStringW(L"Profile0", L"Path", L"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), profilesIni.c_str());
        // GetPrivateProfileStringW returns size minus one when the value is cut, so n + 1 equal to
        // the size means the buffer doubles and the value is read again. For example, a
        // 3000-character value in 2048 characters returns 2047, and the read repeats with 4096.
        if (n + 1 < buffer.size()) break;
        buffer.assign(buffer.size() * 2, L'\0');
    }
    std::wstring path = base::FromBuffer(buffer.data(), buffer.size());
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

bool MessengerAccountName(const base::StringList& lines, std::wstring& account) {
    // The first and the last line are never taken.
    for (int i = 1; i + 1 < lines.Count(); ++i) {
        if (!base::Contains(base::LowerAscii(lines[i]), L"<default>")) continue;
        const std::wstring& line = lines[i];
        // The cut starts after the line's first ">", wherever it stands: "<default>name</default>"
        // gives "name". When no "<" follows, account is "", but the line still counts as found.
        const std::wstring rest = line.substr(line.find(L'>') + 1);
        const size_t open = rest.find(L'<');
        account = open == std::wstring::npos ? std::wstring() : rest.substr(0, open);
        return true;
    }
    return false;
}

bool IsSafeFolderEntry(const std::wstring& path) {
    auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.empty() || path.back() != L'\\') return false;
    // The root the folders lie below: a drive ("X:\"), or a share ("\\server\share\"), where
    // an application-data folder redirected to the network lies.
    size_t start = 0;
    size_t rootNames = 0;
    // "C:\Temp\" starts its names at 3 with no root names. "\\srv\share\Temp\" starts at 2 and
    // counts "srv" and "share" as its root names.
    if (path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        start = 3;
    } else if (base::StartsWith(path, L"\\\\")) {
        start = 2;
        rootNames = 2;
    } else {
        return false;
    }
    // Windows also takes "/" as a separator, and drops trailing dots and blanks from names.
    if (path.find_first_of(L":*?\"<>|", start) != std::wstring::npos) return false;
    size_t names = 0;
    while (start < path.size()) {
        // The path ends with a backslash, so end is never npos inside the loop, and start reaches
        // the size right after the last name.
        size_t end = path.find_first_of(L"\\/", start);
        const std::wstring name = path.substr(start, end - start);
        if (!name.empty()) {
            if (name.find_first_not_of(L". ") == std::wstring::npos) return false;
            ++names;
        } else if (names < rootNames) {
            return false;  // the server and the share are named right after "\\"
        }
        start = end + 1;
    }
    // Traces: "C:\" counts 0 names and fails, and "C:\Temp\" counts 1 and passes. "\\srv\share\"
    // counts 2, equal to rootNames, and fails, so the root of a share is never listed.
    return names > rootNames;
}

TempFolderBases ReadTempFolderBases(const Unit2a::SearchEnvironment& env) {
    TempFolderBases bases;
    bases.WinMajor = WindowsMajorVersion();
    bases.AccountName = AccountName();
    bases.WinDir = env.WinDir;
    bases.AppDataDir = ShellFolder(CSIDL_APPDATA);
    bases.LocalAppDataDir = ShellFolder(CSIDL_LOCAL_APPDATA);
    bases.ProgFilesDir = env.ProgFilesDir;
    bases.RecentDir = ShellFolder(CSIDL_RECENT);
    bases.InternetCacheDir = ShellFolder(CSIDL_INTERNET_CACHE);
    bases.HistoryDir = ShellFolder(CSIDL_HISTORY);
    return bases;
}

void AppendTempFolders(const TempFolderBases& b, base::StringList& folders) {
    FolderAppender add(folders);
    const std::wstring& appData = b.AppDataDir;
    const std::wstring& localAppData = b.LocalAppDataDir;
    // The Add calls below follow scan order. Entries taken without an existence test stay in the
    // list even when the folder is missing.
    const std::wstring userProfile = UserProfileFolder(b.WinMajor, b.WinDir, b.AccountName);

    // Recent documents, internet cache and history.
    add.Add(b.RecentDir);
    add.Add(Below(appData, L"Microsoft\\Office\\Recent\\"));
    add.Add(b.InternetCacheDir);
    add.Add(b.HistoryDir);
    add.Add(Below(localAppData, L"Microsoft\\Windows\\INetCache\\"));

    // Browsers.
    const std::wstring edgeDir = Below(userProfile, L"AppData\\Local\\Packages\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\AC\\");
    // The Edge, Steam and TechSmith parents are tested once; their subfolders are then added
    // without a test.
    if (DirectoryExists(edgeDir)) {
        add.Add(edgeDir + L"MicrosoftEdge\\Cache\\");
        add.Add(edgeDir + L"#!001\\MicrosoftEdge\\Cache\\");
        add.Add(edgeDir + L"#!002\\MicrosoftEdge\\Cache\\");
    }
    if (DirectoryExists(Below(appData, L"Mozilla\\Firefox\\"))) {
        // The profile path is read from roaming data, but the cache folders are built under local
        // data on that same relative path.
        const std::wstring profile = FirefoxProfilePath(appData + L"Mozilla\\Firefox\\profiles.ini");
        add.Add(Below(localAppData, L"Mozilla\\Firefox\\" + profile + L"\\Cache\\"));
        add.Add(Below(localAppData, L"Mozilla\\Firefox\\" + profile + L"\\Cache2\\"));
    }
    const std::wstring chromeDir = Below(localAppData, L"Google\\Chrome\\User Data\\");
    if (DirectoryExists(chromeDir)) AppendChromeProfiles(add, chromeDir);

    // Temporary folders of the user and of Windows.
    add.AddIfExists(Below(localAppData, L"Temp\\"));
    add.AddIfExists(Below(b.WinDir, L"Temp\\"));
    // The only entry on a fixed drive rather than on a base; it is added whenever that folder
    // exists.
    add.AddIfExists(L"C:\\ProgramData\\Temp\\");
    add.AddIfExists(Below(userProfile, L"AppData\\LocalLow\\Temp\\"));

    // Messengers.
    const std::wstring sharedXml = Below(appData, L"Skype\\shared.xml");
    if (Unit2a::FileExists(sharedXml)) {
        base::StringList lines;
        lines.LoadFromFile(sharedXml);
        std::wstring account;
        // The account name from shared.xml becomes a folder name. IsSafeFolderEntry refuses it if
        // it is made of dots alone or holds a colon or wildcard.
        if (MessengerAccountName(lines, account)) add.Add(appData + L"Skype\\" + account + L"\\chatsync\\");
    }
    add.AddIfExists(Below(b.ProgFilesDir, L"Yahoo!\\Messenger\\Cache\\"));
    add.AddIfExists(Below(localAppData, L"VirtualStore\\Program Files\\Yahoo!\\Messenger\\Cache\\"));
    add.AddIfExists(Below(localAppData, L"VirtualStore\\Program Files (x86)\\Yahoo!\\Messenger\\Cache\\"));
    add.AddIfExists(Below(appData, L"acccore\\caches\\bart\\"));
    add.AddIfExists(Below(localAppData, L"AIM\\Settings\\aolbartcache\\"));

    // Caches, dumps, logs and thumbnails of other programs.
    if (DirectoryExists(Below(b.ProgFilesDir, L"Steam"))) {
        add.Add(b.ProgFilesDir + L"Steam\\html5app\\htmlcache\\");
        add.Add(b.ProgFilesDir + L"Steam\\Dumps\\");
        add.Add(b.ProgFilesDir + L"Steam\\Logs\\");
    }
    if (DirectoryExists(Below(localAppData, L"TechSmith"))) {
        add.Add(localAppData + L"TechSmith\\SnagIt\\CrashDumps\\");
        add.Add(localAppData + L"TechSmith\\SnagIt\\Thumbnails\\");
    }
    add.AddIfExists(Below(localAppData, L"Real\\RealPlayer\\ThumbsCache\\"));
    add.AddIfExists(Below(localAppData, L"Adobe\\CameraRaw\\Cache\\"));
}

void GetTempFolders(JunkState& state) {
    // Must come first: ReadTempFolderBases takes WinDir and ProgFilesDir from Env.
    Unit2a::GetSystemFolders(state.Env);
    AppendTempFolders(ReadTempFolderBases(state.Env), state.FolderList);
    Unit2a::GetFixedDrives(state.Env);
    Unit2a::GetPathList(state.Env);
}

}  // namespace Unit3
