// Entries that work on an ordinary Windows machine are never reported by the scans, while a dead
// twin of each (the same kind of entry naming a file that is not there) still is. The tests whose
// names hold "Wow64" set the cleaner's WoW64 flag; run as a 32-bit program on 64-bit Windows they
// meet the real registry views, variables and file-system redirection.
#include <gtest/gtest.h>

#include <functional>

#include "ScanFixture.h"
#include "base/Text.h"
#include "registry/ClassScans.h"
#include "registry/ComScans.h"
#include "registry/FoundItems.h"
#include "registry/MediaScans.h"
#include "registry/ProgramScans.h"
#include "registry/ScanReport.h"
#include "registry/StartupScans.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::FindingsWith;
using scantest::Planted;

namespace {

const std::wstring FontsPath = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring StartupRegPath = L"SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupreg";
const std::wstring SoundsPath = L"AppEvents\\Schemes\\Apps\\.Default";
const std::wstring RunPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring FoldersPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";
const std::wstring CompatStorePath =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Store";

// A folder that the test needs and the prefix may lack; removed again only if the test made it.
class NeededFolder {
public:
    explicit NeededFolder(const std::wstring& path) : path_(path), made_(::CreateDirectoryW(path.c_str(), nullptr)) {}
    ~NeededFolder() {
        if (made_) ::RemoveDirectoryW(path_.c_str());
    }

private:
    std::wstring path_;
    bool made_;
};

class SoundEntries : public scantest::ScanFixture {
protected:
    // Runs the scan and checks that nothing of the sound entry is reported and its dead twin is.
    void ExpectOnlyTheDeadTwinReported(const scantest::Scan& scan) {
        scan(state);
        EXPECT_EQ(FindingsWith(sound), std::vector<scantest::Finding>{});
        EXPECT_FALSE(FindingsWith(dead).empty()) << "the dead twin is still reported";
    }

    // An entry planted by plant (whether its file works or not) and the routines that judge it.
    struct TwinCase {
        const char* what;
        std::function<void(const std::wstring& name, bool works)> plant;
        scantest::Scan scan;
    };
    // For each case in a fresh state: plants the sound entry and its dead twin, then checks the scan.
    void ExpectOnlyTheDeadTwinsReported(const std::vector<TwinCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            scantest::ResetScanState(state);
            c.plant(sound, true);
            c.plant(dead, false);
            ExpectOnlyTheDeadTwinReported(c.scan);
        }
    }

    Planted planted;
    testsupport::ScratchDir files;
    const std::wstring mark = testsupport::UniqueName(L"ztsound");
    const std::wstring sound = mark + L"_sound";
    const std::wstring dead = mark + L"_dead";
};

}  // namespace

TEST(ScanReport, PlaceholdersAreToldFromFilesAndVariables) {
    for (const wchar_t* path : {L"%1", L"%L", L"%l", L"%*", L"%1,", L"%1 %*", L"%2 /x"}) EXPECT_TRUE(IsPlaceholder(path)) << path;
    for (const wchar_t* path : {L"", L"%", L"%SystemRoot%\\x.ico", L"%A%", L"%1x", L"C:\\a.exe", L"a%1"})
        EXPECT_FALSE(IsPlaceholder(path)) << path;
}

TEST_F(SoundEntries, WorkingEntriesAreNotReportedWhileTheirDeadTwinsAre) {
    const std::wstring program = files.MakeFile(L"app.exe");
    const std::wstring gone = files.Path() + L"gone";
    testsupport::CurrentDirectory current(files.Path());
    NeededFolder media(state.Env.WinDir + L"Media");

    ExpectOnlyTheDeadTwinsReported({
        {"a font named by the full path of a file that exists",
         [&](const std::wstring& name, bool works) {
             const std::wstring font = works ? files.MakeFile(name + L".ttf") : gone + L".ttf";
             planted.String(HKEY_LOCAL_MACHINE, FontsPath, name + L" (TrueType)", font);
         },
         ScanFonts},
        {"a disabled startup entry whose command quotes its program and passes arguments",
         [&](const std::wstring& name, bool works) {
             const std::wstring command = L"\"" + (works ? program : gone + L".exe") + L"\" /background \"two words\"";
             planted.String(HKEY_LOCAL_MACHINE, StartupRegPath + L"\\" + name, L"command", command);
         },
         ScanStartupReg},
        {"a sound named by its bare file name in the Windows media folder",
         [&](const std::wstring& name, bool works) {
             if (works) planted.File(state.Env.WinDir + L"Media\\" + name + L".wav");
             planted.String(HKEY_CURRENT_USER, SoundsPath + L"\\" + name + L"\\.Current", L"", name + L".wav");
             planted.String(HKEY_CURRENT_USER, SoundsPath + L"\\" + name + L"\\.Default", L"", name + L".wav");
         },
         ScanSounds},
        {"a file type whose icon is the file itself",
         [&](const std::wstring& name, bool works) {
             planted.String(HKEY_CLASSES_ROOT, L"." + name + L"\\DefaultIcon", L"", works ? L"%1" : gone + L".ico,0");
         },
         ScanClassesRoot},
        {"an application whose commands start the file the shell hands them",
         [&](const std::wstring& name, bool works) {
             const std::wstring key = L"Applications\\" + name + L".exe\\shell\\";
             planted.String(HKEY_CLASSES_ROOT, key + L"open\\command", L"", works ? L"\"%1\" %*" : gone + L".exe \"%1\"");
             planted.String(HKEY_CLASSES_ROOT, key + L"edit\\command", L"", works ? L"%L" : gone + L".exe %L");
         },
         ScanApplications},
    });
}

// Under WoW64 the plain program-files variables name the "(x86)" folders, while the entries of the
// 64-bit registry mean the 64-bit folders, wherever Windows is installed.
TEST_F(SoundEntries, Wow64ProgramFilesVariablesNameThe64BitFolders) {
    const std::wstring programs = files.MakeDir(L"Programs on D");
    const std::wstring common = files.MakeDir(L"Programs on D\\Common Files");
    testsupport::EnvironmentVariable programW6432(L"ProgramW6432", programs);
    testsupport::EnvironmentVariable commonProgramW6432(L"CommonProgramW6432", common);
    state.Env.IsWow64 = true;
    files.MakeFile(L"Programs on D\\" + mark + L"\\app.exe");
    files.MakeFile(L"Programs on D\\Common Files\\" + mark + L"\\service.exe");

    auto plant = [&](const std::wstring& name, bool works) {
        const std::wstring app = works ? L"app.exe" : L"gone.exe";
        const std::wstring service = works ? L"service.exe" : L"gone.exe";
        planted.String(HKEY_CURRENT_USER, RunPath, name + L"_1", L"%ProgramFiles%\\" + mark + L"\\" + app + L" /tray");
        planted.String(HKEY_CURRENT_USER, RunPath, name + L"_2",
                       L"\"%CommonProgramFiles%\\" + mark + L"\\" + service + L"\" -run");
        planted.String(HKEY_CURRENT_USER, RunPath, name + L"_3", L"%ProgramW6432%\\" + mark + L"\\" + app);
    };
    plant(sound, true);
    plant(dead, false);
    ExpectOnlyTheDeadTwinReported([](CleanerState& s) { ScanRun(s, HKEY_CURRENT_USER); });
    EXPECT_EQ(FindingsWith(dead).size(), 3u);
}

// The Installer Folders and the compatibility store name 64-bit files and folders too: under WoW64
// they are looked for with the file-system redirection off, so the 64-bit System32 is seen as it is.
TEST_F(SoundEntries, Wow64EntriesUnderThe64BitSystem32AreFound) {
    state.Env.IsWow64 = true;
    const std::wstring folder = state.Env.SysDir + sound + L"_folder\\";
    const std::wstring file = state.Env.SysDir + sound + L"_tool.exe";
    struct InSystem32 {
        std::wstring folder, file;
        InSystem32(const std::wstring& folderPath, const std::wstring& filePath) : folder(folderPath), file(filePath) {
            // Planted where a 64-bit program sees them, not in the 32-bit program's System32.
            RedirectionOff off(true);
            ::CreateDirectoryW(folder.c_str(), nullptr);
            ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
        ~InSystem32() {
            RedirectionOff off(true);
            ::DeleteFileW(file.c_str());
            ::RemoveDirectoryW(folder.c_str());
        }
    } inSystem32(folder, file);
    ASSERT_TRUE(DirectoryExistsUnredirected(state.Env, folder));
    ASSERT_TRUE(FileExistsUnredirected(state.Env, file));
    ASSERT_TRUE(base::Contains(state.Env.FixedDrives, base::UpperAscii(file.substr(0, 1))));

    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, folder, L"");
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, state.Env.SysDir + dead + L"_folder\\", L"");
    planted.String(HKEY_CURRENT_USER, CompatStorePath, file, L"");
    planted.String(HKEY_CURRENT_USER, CompatStorePath, state.Env.SysDir + dead + L"_tool.exe", L"");
    ExpectOnlyTheDeadTwinReported([](CleanerState& s) {
        ScanInstallerFolders(s);
        ScanCompatStore(s);
    });
    EXPECT_EQ(FindingsWith(dead).size(), 2u);
}

// A 32-bit program that an entry names under System32 lives in the 32-bit system folder, where
// WoW64 sends that path for a 32-bit process. Every scan that tests a file or folder finds it there
// (the path as the program sees it) as well as in the 64-bit System32 (the test above).
TEST_F(SoundEntries, Wow64ProgramsOfThe32BitSystem32AreFound) {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    if (!wow64) GTEST_SKIP() << "only a 32-bit program on 64-bit Windows has a 32-bit System32 of its own";
    ASSERT_TRUE(state.Env.IsWow64);
    const std::wstring sys = state.Env.SysDir;
    // Planted as this 32-bit program sees System32: the redirection sends both into SysWOW64.
    auto program = [&](const std::wstring& name, bool works) {
        const std::wstring path = sys + name + L".exe";
        if (works) planted.File(path);
        return path;
    };
    NeededFolder folderOfSound(sys + sound + L"_folder");
    ASSERT_TRUE(FileExists(program(sound, true)));
    ASSERT_FALSE(FileExistsUnredirected(state.Env, sys + sound + L".exe")) << "the 64-bit System32 lacks it";

    ExpectOnlyTheDeadTwinsReported({
        {"a Run value quoting the program, with an argument",
         [&](const std::wstring& name, bool works) {
             planted.String(HKEY_CURRENT_USER, RunPath, name, L"\"" + program(name, works) + L"\" /background");
         },
         [](CleanerState& s) { ScanRun(s, HKEY_CURRENT_USER); }},
        {"a disabled startup entry",
         [&](const std::wstring& name, bool works) {
             planted.String(HKEY_LOCAL_MACHINE, StartupRegPath + L"\\" + name, L"command", program(name, works));
         },
         ScanStartupReg},
        {"an extension's icon and its open and edit commands",
         [&](const std::wstring& name, bool works) {
             const std::wstring path = program(name, works);
             planted.String(HKEY_CLASSES_ROOT, L"." + name + L"\\DefaultIcon", L"", path + L",0");
             planted.String(HKEY_CLASSES_ROOT, L"." + name + L"\\shell\\open\\command", L"", L"\"" + path + L"\" \"%1\"");
             planted.String(HKEY_CLASSES_ROOT, L"." + name + L"\\shell\\edit\\command", L"", L"\"" + path + L"\" /e \"%1\"");
         },
         ScanClassesRoot},
        {"an application's open command",
         [&](const std::wstring& name, bool works) {
             planted.String(HKEY_CLASSES_ROOT, L"Applications\\" + name + L".exe\\shell\\open\\command", L"",
                            L"\"" + program(name, works) + L"\" \"%1\"");
         },
         ScanApplications},
        {"a type library and a class's local server",
         [&](const std::wstring& name, bool works) {
             const std::wstring path = program(name, works);
             planted.String(HKEY_CLASSES_ROOT, L"TypeLib\\{" + name + L"}\\1.0\\0\\win32", L"", path);
             planted.String(HKEY_CLASSES_ROOT, L"CLSID\\{" + name + L"}\\LocalServer32", L"", path + L" -Embedding");
         },
         [](CleanerState& s) {
             ScanTypeLibs(s);
             ScanClsid(s);
         }},
        {"a program path, a shared library count and a compatibility record",
         [&](const std::wstring& name, bool works) {
             const std::wstring path = program(name, works);
             planted.String(HKEY_LOCAL_MACHINE, std::wstring(AppPathsKey + 1) + L"\\" + name + L".exe", L"", path);
             planted.String(HKEY_LOCAL_MACHINE, SharedDllsKey + 1, path, L"");
             planted.String(HKEY_CURRENT_USER, CompatStorePath, path, L"");
         },
         [](CleanerState& s) {
             ScanAppPaths(s);
             ScanSharedDlls(s);
             ScanCompatStore(s);
         }},
        {"an installer folder",
         [&](const std::wstring& name, bool) {
             planted.String(HKEY_LOCAL_MACHINE, FoldersPath, sys + name + L"_folder\\", L"");
         },
         ScanInstallerFolders},
    });
}
