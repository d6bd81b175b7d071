#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "JunkTestSupport.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "junk/JunkState.h"
#include "junk/TempFolders.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"

using namespace Unit3;
using junktest::JunkTest;
using testsupport::ScratchDir;

namespace {

// Copies each wide character into a char as it stands, so it only suits the paths here, which
// appear in failure messages alone.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Creates the parent folders first, so a file can be planted deep inside a tree that does not
// exist yet. CREATE_ALWAYS overwrites an existing file, which lets one test rewrite the same
// profiles.ini.
void WriteText(const std::wstring& path, const std::string& text) {
    ::SHCreateDirectoryExW(nullptr, base::ExtractFileDir(path).c_str(), nullptr);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // In a void helper ASSERT_NE returns from WriteText only; the calling test carries on with the
    // failure recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::vector<std::wstring> Lines(const base::StringList& list) { return list.Lines(); }

// The entries of list that begin with prefix, in order.
std::vector<std::wstring> EntriesBelow(const base::StringList& list, const std::wstring& prefix) {
    std::vector<std::wstring> result;
    for (const auto& entry : list)
        if (base::StartsWith(base::LowerAscii(entry), base::LowerAscii(prefix))) result.push_back(entry);
    return result;
}

// The five entries one Chrome profile gives, in the order the tests expect them for each profile.
std::vector<std::wstring> ChromeEntries(const std::wstring& profile) {
    std::vector<std::wstring> result;
    for (const wchar_t* folder : {L"Cache\\", L"Media Cache\\", L"Session Storage\\", L"Extension State\\", L"GPUCache\\"})
        result.push_back(profile + folder);
    return result;
}

// Bases that all lie in a scratch folder; the user profile is C:\Users\<a fresh name>\, which the
// test plants itself when it needs it.
struct ScratchBases {
    // Every base except the user profile lies below this folder.
    ScratchDir dir;
    TempFolderBases bases;
    std::wstring profile;

    ScratchBases() {
        const std::wstring& s = dir.Path();
        // Version 7 puts the user profile under C:\Users\, as the UserProfileFolder test shows,
        // and profile below matches that.
        bases.WinMajor = 7;
        bases.AccountName = testsupport::UniqueName(L"ztuser");
        bases.WinDir = dir.MakeDir(L"Win");
        bases.AppDataDir = dir.MakeDir(L"Roaming");
        bases.LocalAppDataDir = dir.MakeDir(L"Local");
        bases.ProgFilesDir = dir.MakeDir(L"PF");
        // RecentDir, InternetCacheDir and HistoryDir are only named here, not created;
        // InternetCacheDir is the same path that the INetCache row builds from LocalAppDataDir.
        bases.RecentDir = s + L"Recent\\";
        bases.InternetCacheDir = s + L"Local\\Microsoft\\Windows\\INetCache\\";
        bases.HistoryDir = s + L"History\\";
        profile = L"C:\\Users\\" + bases.AccountName + L"\\";
    }
    ~ScratchBases() { testsupport::RemoveTree(profile); }
};

}  // namespace

TEST(TempFolders, SafeEntriesAreFoldersBelowADriveRootOrAShare) {
    const struct {
        const wchar_t* path;
        bool safe;
    } cases[] = {
        {L"C:\\Temp\\", true},
        {L"d:\\Users\\bob\\AppData\\Local\\Temp\\", true},
        {L"C:\\Users\\bob\\AppData\\Roaming\\Skype\\\\chatsync\\", true},
        {L"C:\\Moz\\Firefox\\\\Cache\\", true},
        {L"C:\\a\\b.old\\", true},
        {L"C:\\", false},
        {L"C:\\\\", false},
        {L"C:\\\\\\", false},
        {L"", false},
        {L"\\", false},
        {L"Temp\\", false},
        {L"\\Temp\\", false},
        {L".\\", false},
        {L"C:Temp\\", false},
        {L"\\\\server\\share\\Temp\\", true},
        {L"\\\\srv.corp\\home$\\bob\\AppData\\Roaming\\Microsoft\\Office\\Recent\\", true},
        {L"\\\\server\\share\\", false},
        {L"\\\\server\\share\\\\", false},
        {L"\\\\server\\", false},
        {L"\\\\", false},
        {L"\\\\\\server\\share\\Temp\\", false},
        {L"\\\\server\\\\share\\Temp\\", false},
        {L"\\\\server\\share\\Temp", false},
        {L"\\\\server\\share\\..\\", false},
        {L"\\\\server\\..\\Temp\\", false},
        {L"\\\\..\\share\\Temp\\", false},
        {L"\\\\.\\pipe\\Temp\\", false},
        {L"\\\\?\\UNC\\server\\share\\Temp\\", false},
        {L"\\\\server\\share\\C:\\Temp\\", false},
        {L"\\\\?\\C:\\Temp\\", false},
        {L"C:\\Temp", false},
        {L"C:\\..\\", false},
        {L"C:\\Users\\..\\", false},
        {L"C:\\Users\\.\\", false},
        {L"C:\\Users\\ ..\\", false},
        {L"C:\\Users\\...\\", false},
        {L"C:\\Users\\a/../../", false},
        {L"C:\\Users\\C:\\x\\", false},
        {L"C:\\Users\\*\\", false},
        {L"1:\\Temp\\", false},
    };
    // The path goes into the failure message, so a failing case can be told apart from the others.
    for (const auto& c : cases) EXPECT_EQ(IsSafeFolderEntry(c.path), c.safe) << Narrow(c.path);
}

// Where the profile's folders are redirected to a share, the rows built on them stand as they do
// on a drive; the rows that test for a folder find none there.
TEST(TempFolders, FoldersRedirectedToAShareAreListed) {
    // ProgFilesDir and WinMajor keep their defaults; only the profile-based folders point to the
    // share.
    TempFolderBases b;
    // A unique server name makes sure the share does not exist, so every row that first tests for
    // a folder finds nothing.
    const std::wstring profile = L"\\\\" + testsupport::UniqueName(L"ztserver") + L"\\profiles\\bob\\";
    b.AccountName = L"bob";
    b.WinDir = L"C:\\" + testsupport::UniqueName(L"ztwin") + L"\\";
    b.AppDataDir = profile + L"AppData\\Roaming\\";
    b.LocalAppDataDir = profile + L"AppData\\Local\\";
    b.RecentDir = b.AppDataDir + L"Microsoft\\Windows\\Recent\\";
    b.InternetCacheDir = b.LocalAppDataDir + L"Microsoft\\Windows\\Temporary Internet Files\\";
    b.HistoryDir = b.LocalAppDataDir + L"Microsoft\\Windows\\History\\";

    base::StringList folders;
    AppendTempFolders(b, folders);
    const std::vector<std::wstring> expected = {
        b.RecentDir,
        b.AppDataDir + L"Microsoft\\Office\\Recent\\",
        b.InternetCacheDir,
        b.HistoryDir,
        b.LocalAppDataDir + L"Microsoft\\Windows\\INetCache\\",
    };
    std::vector<std::wstring> listed = Lines(folders);
    // The ProgramData entry depends on the machine and is built on no base, so it is dropped
    // before the comparison.
    listed.erase(std::remove(listed.begin(), listed.end(), L"C:\\ProgramData\\Temp\\"), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST(TempFolders, UserProfileFolderFromDriveVersionAndName) {
    // The drive comes from the Windows folder; version 5 gives Documents and Settings, while 7 and
    // 10 give Users.
    EXPECT_EQ(UserProfileFolder(5, L"C:\\WINDOWS\\", L"bob"), L"C:\\Documents and Settings\\bob\\");
    EXPECT_EQ(UserProfileFolder(7, L"C:\\Windows\\", L"bob"), L"C:\\Users\\bob\\");
    EXPECT_EQ(UserProfileFolder(10, L"D:\\Windows\\", L"bob"), L"D:\\Users\\bob\\") << "on the Windows drive";
    EXPECT_EQ(UserProfileFolder(7, L"", L"bob"), L"") << "no Windows folder";
    EXPECT_EQ(UserProfileFolder(7, L"\\\\srv\\win\\", L"bob"), L"") << "no drive letter";
    EXPECT_EQ(UserProfileFolder(7, L"C:\\Windows\\", L""), L"") << "no account name";
}

TEST(TempFolders, MessengerAccountFromTheDefaultTag) {
    const struct {
        std::vector<std::wstring> lines;
        bool found;
        const wchar_t* account;
    } cases[] = {
        {{L"<?xml version=\"1.0\"?>", L"  <Default>Alice.Smith</Default>", L"</config>"}, true, L"Alice.Smith"},
        {{L"<config>", L"<x/>", L"<DEFAULT>bob</DEFAULT>", L"</config>"}, true, L"bob"},
        {{L"<config>", L"<default>one</default>", L"<default>two</default>", L"</config>"}, true, L"one"},
        // The first ">" of the line closes another tag: the name is empty.
        {{L"<config>", L"<a><Default>carol</Default>", L"</config>"}, true, L""},
        {{L"<config>", L"<Default>dave", L"</config>"}, true, L""},
        // The first and the last line are never taken.
        {{L"<Default>erin</Default>", L"<x/>", L"</config>"}, false, L""},
        {{L"<config>", L"<x/>", L"<Default>erin</Default>"}, false, L""},
        {{L"<config>", L"<Default>erin</Default>"}, false, L""},
        {{L"<Default>erin</Default>"}, false, L""},
        {{}, false, L""},
        {{L"<config>", L"<Account>frank</Account>", L"</config>"}, false, L""},
    };
    for (const auto& c : cases) {
        base::StringList lines;
        for (const auto& line : c.lines) lines.Add(line);
        // Preset so that a case which is not found leaves a visible value; the account is only
        // checked when the lookup succeeds.
        std::wstring account = L"unchanged";
        const bool found = MessengerAccountName(lines, account);
        EXPECT_EQ(found, c.found) << Narrow(lines.Text());
        if (found) {
            EXPECT_EQ(account, c.account) << Narrow(lines.Text());
        }
    }
}

TEST(TempFolders, FirefoxProfilePathFromProfileZero) {
    ScratchDir dir;
    const std::wstring ini = dir.Path() + L"profiles.ini";
    // Profile1 comes before Profile0, so the result shows the path is taken from the section named
    // Profile0 and not from the first Path line. Its forward slashes come back as backslashes.
    WriteText(ini, "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile1]\r\nPath=Profiles/other\r\n\r\n"
                   "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/ab12.default\r\n");
    EXPECT_EQ(FirefoxProfilePath(ini), L"Profiles\\ab12.default");
    WriteText(ini, "[Profile1]\r\nPath=Profiles/other\r\n");
    // Rewriting the file without Profile0 gives an empty path instead of the other profile's path.
    EXPECT_EQ(FirefoxProfilePath(ini), L"") << "no section Profile0";
    EXPECT_EQ(FirefoxProfilePath(dir.Path() + L"missing.ini"), L"");
}

TEST(TempFolders, EveryRowInOrderWithItsFoldersPlanted) {
    ScratchBases s;
    const TempFolderBases& b = s.bases;
    const std::wstring edge = s.profile + L"AppData\\Local\\Packages\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\AC\\";
    ::SHCreateDirectoryExW(nullptr, edge.c_str(), nullptr);
    ::SHCreateDirectoryExW(nullptr, (s.profile + L"AppData\\LocalLow\\Temp").c_str(), nullptr);
    WriteText(b.AppDataDir + L"Mozilla\\Firefox\\profiles.ini", "[Profile0]\r\nPath=Profiles/zt.default\r\n");
    const std::wstring chrome = b.LocalAppDataDir + L"Google\\Chrome\\User Data\\";
    // Three Chrome profiles are planted, but the expected list below holds entries for Default and
    // Profile 1 only.
    for (const wchar_t* profile : {L"Default", L"Profile 1", L"Profile 3"})
        s.dir.MakeDir(L"Local\\Google\\Chrome\\User Data\\" + std::wstring(profile));
    s.dir.MakeDir(L"Local\\Temp");
    s.dir.MakeDir(L"Win\\Temp");
    // The Default tag sits on a middle line, since lines that are first or last are never taken.
    WriteText(b.AppDataDir + L"Skype\\shared.xml", "<?xml version=\"1.0\"?>\r\n<config><Lib>\r\n"
                                                 "    <Default>zt.account</Default>\r\n</Lib></config>\r\n");
    for (const wchar_t* folder : {L"PF\\Yahoo!\\Messenger\\Cache", L"Local\\VirtualStore\\Program Files\\Yahoo!\\Messenger\\Cache",
                                  L"Local\\VirtualStore\\Program Files (x86)\\Yahoo!\\Messenger\\Cache",
                                  L"Roaming\\acccore\\caches\\bart", L"Local\\AIM\\Settings\\aolbartcache", L"PF\\Steam",
                                  L"Local\\TechSmith", L"Local\\Real\\RealPlayer\\ThumbsCache", L"Local\\Adobe\\CameraRaw\\Cache"})
        s.dir.MakeDir(folder);

    base::StringList folders;
    AppendTempFolders(b, folders);

    // The whole list is compared in order, so this vector also fixes the order of the rows.
    std::vector<std::wstring> expected = {
        b.RecentDir,
        b.AppDataDir + L"Microsoft\\Office\\Recent\\",
        b.InternetCacheDir,
        b.HistoryDir,
        b.LocalAppDataDir + L"Microsoft\\Windows\\INetCache\\",  // the internet cache a second time
        edge + L"MicrosoftEdge\\Cache\\",
        edge + L"#!001\\MicrosoftEdge\\Cache\\",
        edge + L"#!002\\MicrosoftEdge\\Cache\\",
        b.LocalAppDataDir + L"Mozilla\\Firefox\\Profiles\\zt.default\\Cache\\",
        b.LocalAppDataDir + L"Mozilla\\Firefox\\Profiles\\zt.default\\Cache2\\",
    };
    for (const auto& entry : ChromeEntries(chrome + L"Default\\")) expected.push_back(entry);
    for (const auto& entry : ChromeEntries(chrome + L"Profile 1\\")) expected.push_back(entry);
    expected.push_back(b.LocalAppDataDir + L"Temp\\");
    expected.push_back(b.WinDir + L"Temp\\");
    // Expected only when the folder exists on this machine, since the test does not plant it.
    if (Unit2a::DirectoryExists(L"C:\\ProgramData\\Temp\\")) expected.push_back(L"C:\\ProgramData\\Temp\\");
    expected.push_back(s.profile + L"AppData\\LocalLow\\Temp\\");
    expected.push_back(b.AppDataDir + L"Skype\\zt.account\\chatsync\\");
    expected.push_back(b.ProgFilesDir + L"Yahoo!\\Messenger\\Cache\\");
    expected.push_back(b.LocalAppDataDir + L"VirtualStore\\Program Files\\Yahoo!\\Messenger\\Cache\\");
    expected.push_back(b.LocalAppDataDir + L"VirtualStore\\Program Files (x86)\\Yahoo!\\Messenger\\Cache\\");
    expected.push_back(b.AppDataDir + L"acccore\\caches\\bart\\");
    expected.push_back(b.LocalAppDataDir + L"AIM\\Settings\\aolbartcache\\");
    // Steam and TechSmith give their entries although none of their subfolders exists.
    expected.push_back(b.ProgFilesDir + L"Steam\\html5app\\htmlcache\\");
    expected.push_back(b.ProgFilesDir + L"Steam\\Dumps\\");
    expected.push_back(b.ProgFilesDir + L"Steam\\Logs\\");
    expected.push_back(b.LocalAppDataDir + L"TechSmith\\SnagIt\\CrashDumps\\");
    expected.push_back(b.LocalAppDataDir + L"TechSmith\\SnagIt\\Thumbnails\\");
    expected.push_back(b.LocalAppDataDir + L"Real\\RealPlayer\\ThumbsCache\\");
    expected.push_back(b.LocalAppDataDir + L"Adobe\\CameraRaw\\Cache\\");
    EXPECT_EQ(Lines(folders), expected);
}

TEST(TempFolders, MissingOrOddBrowserAndMessengerFiles) {
    ScratchBases s;
    const TempFolderBases& b = s.bases;
    // Without profiles.ini the profile path is empty, so the Firefox entries below carry a doubled
    // backslash.
    s.dir.MakeDir(L"Roaming\\Mozilla\\Firefox");  // no profiles.ini
    s.dir.MakeDir(L"Local\\Google\\Chrome\\User Data\\Profile 1");  // no Default
    // The account tag stands on the first line, which is never taken, so no Skype entry is
    // expected.
    WriteText(b.AppDataDir + L"Skype\\shared.xml", "<Default>first.line</Default>\r\n<x/>\r\n</config>\r\n");
    s.dir.MakeDir(L"Local\\Adobe\\CameraRaw\\Cache");

    base::StringList folders;
    AppendTempFolders(b, folders);

    const std::wstring firefox = b.LocalAppDataDir + L"Mozilla\\Firefox\\";
    EXPECT_EQ(EntriesBelow(folders, firefox),
              (std::vector<std::wstring>{firefox + L"\\Cache\\", firefox + L"\\Cache2\\"}));
    EXPECT_TRUE(EntriesBelow(folders, b.LocalAppDataDir + L"Google\\").empty());
    EXPECT_TRUE(EntriesBelow(folders, b.AppDataDir + L"Skype\\").empty());
    // The last entry being the Adobe folder shows that the failed lookups before it do not end the
    // list early.
    EXPECT_EQ(folders[folders.Count() - 1], b.LocalAppDataDir + L"Adobe\\CameraRaw\\Cache\\")
        << "the rows after the messenger still run";
    EXPECT_TRUE(EntriesBelow(folders, L"C:\\Users\\" + b.AccountName).empty()) << "no Edge or LocalLow folder";
}

TEST(TempFolders, NothingIsBuiltOnALookupThatFailed) {
    // A current folder holding what the rows look for, so that a relative path would match.
    ScratchDir current;
    for (const wchar_t* folder : {L"Temp", L"Mozilla\\Firefox", L"Google\\Chrome\\User Data\\Default", L"Steam",
                                  L"TechSmith", L"Users\\AppData\\LocalLow\\Temp"})
        current.MakeDir(folder);
    WriteText(current.Path() + L"Skype\\shared.xml", "<c>\r\n<Default>x</Default>\r\n</c>\r\n");
    // The current folder is saved here and restored after the second AppendTempFolders call,
    // because this test changes it for the whole process.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(current.Path().c_str()));

    base::StringList folders;
    // Every base is empty, so any entry other than the fixed ProgramData one would have been built
    // on a relative path and found in the planted current folder.
    AppendTempFolders(TempFolderBases{}, folders);
    std::vector<std::wstring> onlyFixed;
    if (Unit2a::DirectoryExists(L"C:\\ProgramData\\Temp\\")) onlyFixed.push_back(L"C:\\ProgramData\\Temp\\");
    EXPECT_EQ(Lines(folders), onlyFixed);

    // A known roaming folder with an unknown local one gives no Firefox entry; an unknown account
    // gives no Edge or LocalLow entry; a base that is a drive root is never taken.
    ScratchBases s;
    // A copy, so clearing its members leaves the ScratchBases folders untouched for the checks
    // below.
    TempFolderBases b = s.bases;
    s.dir.MakeDir(L"Roaming\\Mozilla\\Firefox");
    b.LocalAppDataDir.clear();
    b.AccountName.clear();
    // A drive root and a bare drive designator ("C:") must both be rejected as bases.
    b.RecentDir = L"C:\\";
    b.HistoryDir = L"C:";
    folders.Clear();
    AppendTempFolders(b, folders);
    ::SetCurrentDirectoryW(previous);
    for (const auto& entry : folders) {
        EXPECT_TRUE(IsSafeFolderEntry(entry)) << Narrow(entry);
        EXPECT_TRUE(base::StartsWith(entry, s.dir.Path()) || entry == L"C:\\ProgramData\\Temp\\") << Narrow(entry);
        EXPECT_FALSE(base::Contains(entry, L"Firefox")) << Narrow(entry);
    }
    ASSERT_FALSE(folders.Empty());
    // RecentDir was rejected, so the Office Recent row, which is built from AppDataDir, comes
    // first.
    EXPECT_EQ(folders[0], b.AppDataDir + L"Microsoft\\Office\\Recent\\");
}

// The list as the window builds it, in the test prefix, with browser, messenger and program folders
// planted where the system puts them.
TEST_F(JunkTest, GetTempFoldersInThePrefix) {
    // The bases come from the prefix's environment, so the list is compared with the real profile
    // folders.
    TempFolderBases real = ReadTempFolderBases(Junk.Env);
    ASSERT_FALSE(real.AppDataDir.empty());
    ASSERT_FALSE(real.LocalAppDataDir.empty());
    // Fills ProgFilesDir, which the Steam row is built on.
    Unit2a::GetSystemFolders(Junk.Env);
    ASSERT_FALSE(Junk.Env.ProgFilesDir.empty());
    const std::vector<std::wstring> planted = {
        real.AppDataDir + L"Mozilla\\", real.LocalAppDataDir + L"Mozilla\\", real.LocalAppDataDir + L"Google\\",
        real.AppDataDir + L"Skype\\",   Junk.Env.ProgFilesDir + L"Steam\\",       real.LocalAppDataDir + L"TechSmith\\"};
    // Each planted folder must not exist beforehand, so that the cleanup below deletes only what
    // the test made.
    for (const auto& folder : planted) ASSERT_FALSE(Unit2a::DirectoryExists(folder)) << Narrow(folder) << " exists";
    // Holds a reference to the planted list; its destructor removes every planted tree when the
    // test ends, even after a failed ASSERT.
    struct Cleanup {
        const std::vector<std::wstring>& folders;
        ~Cleanup() {
            for (const auto& folder : folders) testsupport::RemoveTree(folder);
        }
    } cleanup{planted};
    WriteText(real.AppDataDir + L"Mozilla\\Firefox\\profiles.ini", "[Profile0]\r\nPath=Profiles/zt.default\r\n");
    const std::wstring chrome = real.LocalAppDataDir + L"Google\\Chrome\\User Data\\";
    ::SHCreateDirectoryExW(nullptr, (chrome + L"Default").c_str(), nullptr);
    ::SHCreateDirectoryExW(nullptr, (chrome + L"Profile 1").c_str(), nullptr);
    WriteText(real.AppDataDir + L"Skype\\shared.xml", "<config>\r\n<Default>zt.user</Default>\r\n</config>\r\n");
    ::SHCreateDirectoryExW(nullptr, (Junk.Env.ProgFilesDir + L"Steam").c_str(), nullptr);
    ::SHCreateDirectoryExW(nullptr, (real.LocalAppDataDir + L"TechSmith").c_str(), nullptr);
    // Resets the environment so that GetTempFolders has to fill it itself; the checks at the end
    // look at what it filled in.
    Junk.Env = Unit2a::SearchEnvironment{};

    GetTempFolders(Junk);

    std::vector<std::wstring> expected = {
        real.LocalAppDataDir + L"Mozilla\\Firefox\\Profiles\\zt.default\\Cache\\",
        real.LocalAppDataDir + L"Mozilla\\Firefox\\Profiles\\zt.default\\Cache2\\"};
    for (const auto& entry : ChromeEntries(chrome + L"Default\\")) expected.push_back(entry);
    for (const auto& entry : ChromeEntries(chrome + L"Profile 1\\")) expected.push_back(entry);
    expected.push_back(real.AppDataDir + L"Skype\\zt.user\\chatsync\\");
    expected.push_back(Junk.Env.ProgFilesDir + L"Steam\\html5app\\htmlcache\\");
    expected.push_back(Junk.Env.ProgFilesDir + L"Steam\\Dumps\\");
    expected.push_back(Junk.Env.ProgFilesDir + L"Steam\\Logs\\");
    expected.push_back(real.LocalAppDataDir + L"TechSmith\\SnagIt\\CrashDumps\\");
    expected.push_back(real.LocalAppDataDir + L"TechSmith\\SnagIt\\Thumbnails\\");
    std::vector<std::wstring> plantedEntries;
    // Only entries below the planted folders are compared, since the rest depend on what the
    // prefix already holds.
    for (const auto& entry : Junk.FolderList)
        for (const auto& folder : planted)
            if (base::StartsWith(entry, folder)) plantedEntries.push_back(entry);
    EXPECT_EQ(plantedEntries, expected);

    ASSERT_GE(Junk.FolderList.Count(), 5);
    // The first entry is the Recent folder and the fifth the INetCache folder, the same order
    // AppendTempFolders gives for the bases.
    EXPECT_EQ(Junk.FolderList[0], real.RecentDir);
    EXPECT_EQ(Junk.FolderList[4], real.LocalAppDataDir + L"Microsoft\\Windows\\INetCache\\");
    // Safe entries also exclude the Chrome file entries, which begin with "#".
    for (const auto& entry : Junk.FolderList) EXPECT_TRUE(IsSafeFolderEntry(entry)) << Narrow(entry);

    // The search environment: system folders, fixed drives and search folders.
    EXPECT_TRUE(base::EndsWith(Junk.Env.WinDir, L"\\"));
    EXPECT_FALSE(Junk.Env.SysDir.empty());
    EXPECT_TRUE(base::Contains(Junk.Env.FixedDrives, L"C"));
    // IndexOf gives a negative value when the folder is missing, so these checks require that the
    // Windows and system folders are on the search path.
    EXPECT_GE(Junk.Env.PathList.IndexOf(Junk.Env.WinDir), 0);
    EXPECT_GE(Junk.Env.PathList.IndexOf(Junk.Env.SysDir), 0);
}
