#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "base/Handle.h"
#include "base/Text.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"

using namespace Unit2a;

namespace {

SearchEnvironment Wow64Environment() {
    SearchEnvironment env;
    GetSearchPaths(env);
    env.IsWow64 = true;
    return env;
}

}  // namespace

TEST(ExtractCommandFile, CutsThePathOutOfCommandLinesAndReferences) {
    SearchEnvironment env;
    GetSearchPaths(env);
    const struct {
        const wchar_t* value;
        const wchar_t* result;
    } cases[] = {
        {L"rundll32.exe C:\\Windows\\system32\\shell32.dll,Control_RunDLL", L"C:\\Windows\\system32\\shell32.dll"},
        {L"C:\\Icons\\app.ico,0", L"C:\\Icons\\app.ico"},
        {L"start notepad.exe", L"notepad.exe"},
        {L"C:\\Program Files\\App\\App.Exe.config", L"C:\\Program Files\\App\\App.Exe"},
        {L"C:\\x\\y.dll.exe", L"C:\\x\\y.dll"},
        {L"explorer.exe /e,C:\\Temp", L"C:\\Temp"},
        {L"abc,def", L"abc"},
        {L"\"C:\\Program Files\\App\\app.exe\" /arg", L"C:\\Program Files\\App\\app.exe"},
        {L"\"C:\\Tools\\a.exe\" \"D:\\Docs\\b.txt\"", L"C:\\Tools\\a.exe"},
        {L"   ", L""},
        {L"\"\"", L""},
        {L"C:\\Tools\\viewer.xyz|,1", L"C:\\Tools\\viewer.xyz"},
        {L"  \"C:\\App\\tool.cmd\"  ", L"C:\\App\\tool.cmd"},
        {L"RUNDLL32.EXE shell32.dll,Control_RunDLL", L"RUNDLL32.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value: " << std::string(c.value, c.value + wcslen(c.value)).c_str());
        EXPECT_EQ(ExtractCommandFile(env, c.value), c.result);
    }
}

TEST(ExtractCommandFile, ExpandsVariablesFirst) {
    SearchEnvironment env;
    GetSearchPaths(env);
    ::SetEnvironmentVariableW(L"ZENTROVA_TEST_DIR", L"C:\\Tools");
    EXPECT_EQ(ExtractCommandFile(env, L"\"%ZENTROVA_TEST_DIR%\\run.exe\" -x"), L"C:\\Tools\\run.exe");
    ::SetEnvironmentVariableW(L"ZENTROVA_TEST_DIR", nullptr);
}

TEST(ExpandEnvPath, Wow64MapsTheProgramFilesVariablesToThe64BitFolders) {
    SearchEnvironment env = Wow64Environment();
    {
        // The system's own folders: a 32-bit program's %ProgramFiles% is the "(x86)" folder, the
        // entries of the 64-bit registry mean the folder named in ProgramW6432.
        wchar_t programs[MAX_PATH] = {};
        ASSERT_GT(::GetEnvironmentVariableW(L"ProgramW6432", programs, MAX_PATH), 0u);
        EXPECT_FALSE(base::Contains(base::UpperAscii(programs), L"(X86)"));
        EXPECT_EQ(ExpandEnvPath(env, L"%ProgramFiles%\\App\\app.exe"),
                  base::IncludeTrailingBackslash(programs) + L"App\\app.exe");
    }
    // Windows installed on another drive.
    testsupport::EnvironmentVariable programs(L"ProgramW6432", L"D:\\Programs");
    testsupport::EnvironmentVariable programs32(L"ProgramFiles(x86)", L"D:\\Programs (x86)");
    testsupport::EnvironmentVariable common(L"CommonProgramW6432", L"D:\\Programs\\Common Files");
    testsupport::EnvironmentVariable common32(L"CommonProgramFiles(x86)", L"D:\\Programs (x86)\\Common Files");
    testsupport::EnvironmentVariable test(L"ZENTROVA_TEST_DIR", L"C:\\Tools");
    const struct {
        const wchar_t* path;
        const wchar_t* result;
    } cases[] = {
        {L"%ProgramFiles%\\App\\app.exe", L"D:\\Programs\\App\\app.exe"},
        {L"%PROGRAMFILES(X86)%\\App\\a.exe", L"D:\\Programs (x86)\\App\\a.exe"},
        {L"%ProgramW6432%\\App\\app.exe", L"D:\\Programs\\App\\app.exe"},
        {L"%CommonProgramFiles%\\S\\s.dll", L"D:\\Programs\\Common Files\\S\\s.dll"},
        {L"%commonprogramfiles(x86)%\\S\\s.dll", L"D:\\Programs (x86)\\Common Files\\S\\s.dll"},
        {L"%CommonProgramW6432%\\S\\s.dll", L"D:\\Programs\\Common Files\\S\\s.dll"},
        // Only the first variable of the table is handled; the rest stays unexpanded.
        {L"%ProgramFiles%\\A;%ZENTROVA_TEST_DIR%\\B", L"D:\\Programs\\A;%ZENTROVA_TEST_DIR%\\B"},
        // Every occurrence of that variable, in any case.
        {L"%ProgramFiles%\\A;%PROGRAMFILES%\\B", L"D:\\Programs\\A;D:\\Programs\\B"},
        // Without the backslash after it the system expands the path.
        {L"%ZENTROVA_TEST_DIR%App", L"C:\\ToolsApp"},
        {L"%NO_SUCH_ZENTROVA_VARIABLE%\\x", L"%NO_SUCH_ZENTROVA_VARIABLE%\\x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandEnvPath(env, c.path), c.result);
    {
        // A system that names no such folder: the usual folders on drive C.
        testsupport::EnvironmentVariable none(L"ProgramW6432", L"");
        testsupport::EnvironmentVariable noCommon(L"CommonProgramW6432", L"");
        EXPECT_EQ(ExpandEnvPath(env, L"%ProgramFiles%\\App\\app.exe"), L"C:\\Program Files\\App\\app.exe");
        EXPECT_EQ(ExpandEnvPath(env, L"%CommonProgramW6432%\\S\\s.dll"), L"C:\\Program Files\\Common Files\\S\\s.dll");
    }
    env.IsWow64 = false;
    EXPECT_EQ(ExpandEnvPath(env, L"%ZENTROVA_TEST_DIR%\\B"), L"C:\\Tools\\B");
}

TEST(SearchEnvironment, PathListFromPathThenWindowsAndSystemFolders) {
    const std::wstring win = L"C:\\windows\\", sys = L"C:\\windows\\system32\\";
    base::StringList list;
    FillPathList(list, L"C:\\A;;C:\\B\\;", win, sys);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"C:\\A\\", L"C:\\B\\", win, sys}));
    FillPathList(list, L"C:\\A;C:\\B", win, sys);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"C:\\A\\", L"C:\\B\\", win, sys}));
    FillPathList(list, L"", win, sys);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{win, sys}));
    FillPathList(list, L"C:\\WINDOWS;c:\\windows\\", win, sys);
    EXPECT_EQ(list.Lines(), (std::vector<std::wstring>{L"C:\\WINDOWS\\", L"c:\\windows\\", sys}))
        << "the Windows folder is not added again; duplicates from PATH stay";
    FillPathList(list, L" C:\\A ", win, sys);
    EXPECT_EQ(list[0], L" C:\\A \\") << "pieces are taken unchanged";
}

TEST(SearchEnvironment, GetSearchPathsReadsTheSystem) {
    ::SetEnvironmentVariableW(L"PATH", L"C:\\ZtA;;C:\\ZtB\\");
    SearchEnvironment env;
    GetSearchPaths(env);
    EXPECT_TRUE(base::EndsWith(env.WinDir, L"\\"));
    EXPECT_TRUE(base::EndsWith(env.SysDir, L"\\"));
    EXPECT_TRUE(base::EndsWith(env.ProgFilesDir, L"\\"));
    EXPECT_EQ(env.IsWow64, base::Contains(base::UpperAscii(env.ProgFilesDir), L"(X86)"));
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    EXPECT_EQ(env.IsWow64, wow64 != FALSE) << "a 32-bit process on 64-bit Windows";
    EXPECT_NE(env.FixedDrives.find(L'C'), std::wstring::npos);
    ASSERT_EQ(env.PathList.Count(), 4);
    EXPECT_EQ(env.PathList[0], L"C:\\ZtA\\");
    EXPECT_EQ(env.PathList[1], L"C:\\ZtB\\");
    EXPECT_EQ(env.PathList[2], env.WinDir);
    EXPECT_EQ(env.PathList[3], env.SysDir);
}

TEST(PathTests, DoubleBackslashes) {
    EXPECT_EQ(DoubleBackslashes(L"C:\\A\\b.exe"), L"C:\\\\A\\\\b.exe");
    EXPECT_EQ(DoubleBackslashes(L"plain"), L"plain");
}

TEST(PathTests, RedirectionIsLeftAloneOutsideWow64) {
    RedirectionOff off(false);
    EXPECT_FALSE(off.Active());
}

TEST(PathTests, FileExistsInPathLooksForTheBareNameInTheSearchFolders) {
    testsupport::ScratchDir dir;
    const std::wstring folder = dir.MakeDir(L"bin");
    dir.MakeFile(L"bin\\tool.exe", 3);
    dir.MakeFile(L"bin\\C:odd.exe", 0);
    SearchEnvironment env;
    GetSearchPaths(env);
    env.PathList.Add(folder);
    EXPECT_TRUE(FileExistsInPath(env, L"C:\\Old\\tool.exe"));
    EXPECT_TRUE(FileExistsInPath(env, L"tool.exe"));
    EXPECT_TRUE(FileExistsInPath(env, L"C:\\Old\\notepad.exe")) << "found in the Windows folder";
    EXPECT_TRUE(FileExistsInPath(env, folder + L"tool.exe"));
    EXPECT_FALSE(FileExistsInPath(env, L"C:\\Old\\missing.exe"));
    EXPECT_FALSE(FileExistsInPath(env, folder)) << "a folder is no file";
    env.PathList.Clear();
    EXPECT_FALSE(FileExistsInPath(env, L"tool.exe"));
}

TEST(PathTests, FileAndDirectoryExist) {
    testsupport::ScratchDir dir;
    const std::wstring file = dir.MakeFile(L"a.txt", 1);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Path()));
    EXPECT_FALSE(FileExists(dir.Path() + L"none.txt"));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(file));
}

TEST(PathTests, OnlyPathsInsideTheWindowsFolderMayBeRedirected) {
    SearchEnvironment env;
    env.WinDir = L"C:\\Windows\\";
    for (const wchar_t* path : {L"C:\\Program Files\\App\\app.exe", L"D:\\Windows\\System32\\a.dll",
                                L"C:\\WindowsApps\\a.exe", L"C:\\Windows", L"c:\\gone\\server.dll", L"C:\\a b\\c\\"})
        EXPECT_FALSE(MayBeRedirected(env, path)) << path;
    for (const wchar_t* path : {L"C:\\Windows\\System32\\a.dll", L"c:\\WINDOWS\\regedit.exe", L"a.dll",
                                L"\\\\?\\C:\\Windows\\System32\\a.dll", L"C:\\x\\..\\Windows\\System32\\a.dll",
                                L"C:\\WINDOW~1\\System32\\a.dll", L"C:/Windows/System32/a.dll", L"C:\\\\Windows\\a.dll",
                                L"C:\\Windows.\\System32\\a.dll", L"C:\\Windows \\System32\\a.dll", L"C:a.dll", L""})
        EXPECT_TRUE(MayBeRedirected(env, path)) << path;
    env.WinDir.clear();
    EXPECT_TRUE(MayBeRedirected(env, L"C:\\Program Files\\a.exe")) << "without a Windows folder nothing is certain";
}

TEST(FileAnswers, OnlyPlainNamesAreJudgedByAListing) {
    for (const wchar_t* name : {L"notepad.exe", L"a b.dll", L"x", L"lpt.exe", L"COM10.txt", L"console.exe", L"a..b"})
        EXPECT_TRUE(IsPlainListedName(name)) << name;
    for (const wchar_t* name : {L"", L".", L"..", L"PROGRA~1.EXE", L"name.", L"name ", L" name", L"a*.exe", L"a?.exe",
                                L"C:a.exe", L"a\\b.exe", L"a/b.exe", L"a\"b", L"a<b", L"a|b", L"nul", L"NUL.txt",
                                L"con .txt", L"Com1.log", L"lpt9", L"conin$", L"caf\u00e9.exe", L"a\tb"})
        EXPECT_FALSE(IsPlainListedName(name)) << name;
}

// Within a scan, each path gets one answer and each search folder is listed once: a file that
// appears later is not seen until the answers are forgotten, except where the listing cannot
// prove an absence (a name it may not show as such, a listing with names outside ASCII).
TEST(FileAnswers, AScanAsksEachPathOnceAndListsEachSearchFolderOnce) {
    testsupport::ScratchDir dir;
    const std::wstring plain = dir.MakeDir(L"plain");
    const std::wstring wide = dir.MakeDir(L"wide");
    dir.MakeFile(L"wide\\\u00e9t\u00e9.txt");
    SearchEnvironment env;
    GetSearchPaths(env);
    env.PathList.Clear();
    env.PathList.Add(plain);
    env.PathList.Add(wide);
    const std::wstring full = dir.Path() + L"later.dll";

    FileAnswers answers;
    {
        AnswersForScan scan(answers);
        // Both folders are listed at the first bare name looked for.
        EXPECT_FALSE(FileExistsInPath(env, L"first.exe", &answers));
        EXPECT_FALSE(FileExists(full, &answers));
        dir.MakeFile(L"plain\\late.exe");
        dir.MakeFile(L"plain\\LATE~1.EXE");
        dir.MakeFile(L"wide\\late2.exe");
        dir.MakeFile(L"later.dll");
        EXPECT_FALSE(FileExistsInPath(env, L"late.exe", &answers)) << "the listing of the folder was read once";
        EXPECT_FALSE(FileExists(full, &answers)) << "the path was asked once";
        EXPECT_TRUE(FileExistsInPath(env, L"C:\\Old\\LATE~1.EXE", &answers)) << "a short name is asked of the disk";
        EXPECT_TRUE(FileExistsInPath(env, L"late2.exe", &answers)) << "a listing beyond ASCII proves nothing";
    }
    EXPECT_FALSE(answers.Active());
    EXPECT_TRUE(FileExistsInPath(env, L"late.exe", &answers)) << "outside a scan the disk is asked";
    EXPECT_TRUE(FileExists(full, &answers));
    answers.Start();
    EXPECT_TRUE(FileExistsInPath(env, L"late.exe", &answers)) << "a new scan forgets the last one's answers";
    answers.Stop();
}

namespace {

// A drive letter that stands for a folder or a share (as the subst command makes one) for as long
// as the object lives; 0 when no free letter could be given.
class SubstitutedDrive {
public:
    explicit SubstitutedDrive(const std::wstring& target) {
        const DWORD used = ::GetLogicalDrives();
        for (wchar_t letter = L'Y'; letter >= L'J' && !letter_; --letter) {
            const wchar_t device[] = {letter, L':', L'\0'};
            wchar_t existing[MAX_PATH] = {};
            if (used & (1u << (letter - L'A')) || ::QueryDosDeviceW(device, existing, MAX_PATH)) continue;
            if (::DefineDosDeviceW(0, device, target.c_str())) letter_ = letter;
        }
    }
    ~SubstitutedDrive() {
        const wchar_t device[] = {letter_, L':', L'\0'};
        if (letter_) ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
    }
    SubstitutedDrive(const SubstitutedDrive&) = delete;
    SubstitutedDrive& operator=(const SubstitutedDrive&) = delete;
    std::wstring Root() const { return {letter_, L':', L'\\'}; }

private:
    wchar_t letter_ = 0;
};

}  // namespace

// A listing proves an absence only on a local fixed drive. Elsewhere (a network, removable or
// optical drive, a share, a drive substituted to a share, a path of another form) a listing may
// leave out a file the disk still finds, so each name there is asked of the disk; a drive
// substituted to a folder is of the kind of that folder's drive. The test scripts map N: as a
// network drive, R: as a removable and O: as an optical one; Wine does not open paths through a
// substituted drive, so those rows are told by their kind alone.
TEST(FileAnswers, OnlyFoldersOnLocalFixedDrivesAreJudgedByTheirListing) {
    ASSERT_EQ(::GetDriveTypeW(L"N:\\"), static_cast<UINT>(DRIVE_REMOTE)) << "the test scripts map N: as a network drive";
    ASSERT_EQ(::GetDriveTypeW(L"R:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
    ASSERT_EQ(::GetDriveTypeW(L"O:\\"), static_cast<UINT>(DRIVE_CDROM));
    testsupport::ScratchDir local, network(L"N:\\"), removable(L"R:\\"), optical(L"O:\\"),
        share(L"\\\\ztserver\\share\\");
    SubstitutedDrive toShare(L"\\\\ztserver\\share"), toLocal(local.Path().substr(0, local.Path().size() - 1));
    ASSERT_NE(toShare.Root()[0], L'\0');
    ASSERT_NE(toLocal.Root()[0], L'\0');
    std::wstring lowerCase = local.Path();
    lowerCase[0] = static_cast<wchar_t>(towlower(lowerCase[0]));
    const struct {
        std::wstring folder;
        bool localFixed;
        bool reachable;  // opened by Wine, so that a name's answer shows whether the listing judged it
    } cases[] = {
        {local.Path(), true, true},
        {lowerCase, true, true},
        {network.Path(), false, true},
        {removable.Path(), false, true},
        {optical.Path(), false, true},
        {share.Path(), false, true},
        {toShare.Root(), false, false},
        {toLocal.Root(), true, false},
        {L"\\\\?\\" + local.Path(), false, true},
        {L"zt_relative\\", false, false},
    };
    SearchEnvironment env;
    GetSearchPaths(env);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(base::ToAnsi(c.folder));
        EXPECT_EQ(IsOnLocalFixedDrive(c.folder), c.localFixed);
        if (!c.reachable) continue;
        env.PathList.Clear();
        env.PathList.Add(c.folder);
        FileAnswers answers;
        AnswersForScan scan(answers);
        EXPECT_FALSE(FileExistsInPath(env, L"first.exe", &answers));
        const std::wstring late = L"late" + std::to_wstring(++row) + L".exe";
        base::UniqueFile file(::CreateFileW((c.folder + late).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.Valid());
        file.Close();
        EXPECT_EQ(FileExistsInPath(env, late, &answers), !c.localFixed)
            << "a name missing from the listing of a local fixed drive's folder is not looked for";
    }
}
