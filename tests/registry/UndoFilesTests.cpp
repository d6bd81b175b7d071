// The undo manager's work on the data folder: listing, showing, applying, deleting, cleaning.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Handle.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/UndoFiles.h"
#include "FixTestSupport.h"

using namespace Unit2d;
using fixtest::FilesIn;

namespace {

// Exercises the undo-file routines against a real data folder that the fixture sets up: listing
// the .reg files, reading a file's lines in either encoding, handing a file to the registry
// editor, deleting one file and emptying the folder. Make creates empty files directly with
// CreateFileW. Sorted puts listings in a fixed order, since the tests do not rely on the file
// system's order. Several tests point Unit0::DataDir at a missing subfolder to check each routine
// with no folder at all, and one swaps Unit2a::CreateEditorProcess to make the editor's start
// fail.
class UndoFilesTest : public fixtest::CleanerFixture {
protected:
    // Creates the data folder before each test, so DataDir exists when Make writes into it.
    UndoFilesTest() { Unit2a::MakeSureOfDataDir(state); }

    std::wstring Make(const std::wstring& name) {
        std::wstring path = DataDir + name;
        // CREATE_ALWAYS truncates an existing file, so Make leaves an empty file under that name.
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::CloseHandle(file);
        return path;
    }

    static std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// Only names ending in .reg, in any letter case, are listed; a .regx file, a text file and a
// subfolder are not. The list is cleared first, so the stale entry goes. UndoBusy is set at every
// message-pump step of the listing and cleared at the end. With the folder missing, the list comes
// back empty.
TEST_F(UndoFilesTest, ListsTheRegFilesOfTheDataFolderOnly) {
    for (const wchar_t* name : {L"Zentrova_Undo_5_3_2019_14_7_9.reg", L"other.REG", L"Exclusions.txt", L"x.regx"})
        Make(name);
    dir_.MakeDir(L"AppData\\Zentrova\\Folder");
    UndoState state;
    std::vector<bool> busyDuringSteps;
    // Records UndoBusy at each message pump that the listing triggers.
    ui::App().OnProcessMessages = [&] { busyDuringSteps.push_back(state.UndoBusy); };

    base::StringList names;
    names.Add(L"stale");
    ListUndoFiles(state, names);
    EXPECT_EQ(Sorted(names.Lines()), (std::vector<std::wstring>{L"Zentrova_Undo_5_3_2019_14_7_9.reg", L"other.REG"}));
    EXPECT_FALSE(busyDuringSteps.empty());
    EXPECT_TRUE(std::all_of(busyDuringSteps.begin(), busyDuringSteps.end(), [](bool b) { return b; }));
    EXPECT_FALSE(state.UndoBusy);

    Unit0::DataDir = DataDir + L"Missing\\";
    ListUndoFiles(state, names);
    EXPECT_TRUE(names.Empty());
}

// A UTF-16 file reads back line for line, and a file saved as ANSI, with no byte-order mark, reads
// as ANSI. A missing file gives the single not-found line, and a file held open without sharing
// gives the single unreadable line. With no data folder the result is empty.
TEST_F(UndoFilesTest, ShowsTheLinesOfAFileOrSaysWhyNot) {
    base::StringList script;
    script.Add(Unit2a::ScriptHeader);
    script.Add(L"");
    script.Add(L"\"uni\u4E2D\"=\"x\"");
    ASSERT_TRUE(script.SaveToFile(DataDir + L"wide.reg", base::StringList::Encoding::Utf16));
    ASSERT_TRUE(script.SaveToFile(DataDir + L"ansi.reg", base::StringList::Encoding::Ansi));

    EXPECT_EQ(UndoFileLines(L"wide.reg").Lines(), script.Lines());
    EXPECT_EQ(UndoFileLines(L"ansi.reg")[0], Unit2a::ScriptHeader) << "a file without a mark reads as ANSI";
    EXPECT_EQ(UndoFileLines(L"gone.reg").Lines(), std::vector<std::wstring>{FileNotFoundLine});
    {
        // Another program holds the file open with no sharing: the load fails.
        base::UniqueFile locked(::CreateFileW((DataDir + L"wide.reg").c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(locked.Valid());
        EXPECT_EQ(UndoFileLines(L"wide.reg").Lines(), std::vector<std::wstring>{FileUnreadableLine});
    }
    Unit0::DataDir = DataDir + L"Missing\\";
    EXPECT_TRUE(UndoFileLines(L"wide.reg").Empty());
}

TEST_F(UndoFilesTest, ApplyHandsTheFileToTheRegistryEditor) {
    testsupport::ScratchKey key;
    base::StringList script;
    Unit2a::StartScript(script);
    script.Add(L"[HKEY_CURRENT_USER\\" + key.Path() + L"\\Restored]");
    script.Add(L"\"Value\"=\"back\"");
    script.Add(L"");
    ASSERT_TRUE(Unit2a::SaveScript(script, DataDir + L"my undo.reg"));

    // The restored value is checked right after the call, so ApplyUndoFile must wait for the
    // editor's import. The file name holds a space, which must reach the editor intact.
    EXPECT_EQ(ApplyUndoFile(L"my undo.reg").Status, ApplyStatus::EditorRun);
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path() + L"\\Restored", L"Value"));
    EXPECT_EQ(ApplyUndoFile(L"gone.reg").Status, ApplyStatus::FileNotFound);
}

TEST_F(UndoFilesTest, ApplyTellsWhyTheRegistryEditorDidNotStart) {
    Make(L"a.reg");
    // The real start routine is kept and put back right after the call, so later tests use it
    // again.
    const Unit2a::EditorProcessStart realStart = Unit2a::CreateEditorProcess;
    Unit2a::CreateEditorProcess = [this](const wchar_t*, wchar_t* commandLine, DWORD flags, STARTUPINFOW& startup,
                                         PROCESS_INFORMATION& info) {
        // The system's own answer for a program file that is not there.
        const std::wstring missing = state.Env.WinDir + L"no such folder\\regedit.exe";
        return ::CreateProcessW(missing.c_str(), commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                &startup, &info);
    };
    const ApplyResult result = ApplyUndoFile(L"a.reg");
    Unit2a::CreateEditorProcess = realStart;
    EXPECT_EQ(result.Status, ApplyStatus::EditorNotStarted);
    // A missing folder in the program path makes CreateProcessW fail with error 3, which the text
    // quotes. 740 gets its own wording about administrator rights.
    EXPECT_EQ(ApplyFailureText(result.Error), L"Undo file not applied: the registry editor did not start (error 3).");
    EXPECT_EQ(ApplyFailureText(740), L"Undo file not applied: the registry editor needs administrator rights.");
}

TEST_F(UndoFilesTest, DeleteRemovesTheChosenFile) {
    Make(L"a.reg");
    Make(L"b.reg");
    DeleteUndoFile(L"a.reg");
    // Deleting a name that is not there changes nothing.
    DeleteUndoFile(L"gone.reg");
    EXPECT_EQ(FilesIn(DataDir), std::vector<std::wstring>{L"b.reg"});
}

// Every file of the data folder goes, whatever its name, while subfolders and their files stay.
// UndoFolderHasEntries still sees the subfolder afterwards and is false only when the folder is
// missing.
TEST_F(UndoFilesTest, CleaningEmptiesTheDataFolderButLeavesFolders) {
    for (const wchar_t* name : {L"Zentrova_Undo_1_2_2020_3_4_5.reg", L"Exclusions.txt", L"Details.txt", L"notes.doc"})
        Make(name);
    const std::wstring inner = dir_.MakeFile(L"AppData\\Zentrova\\Sub\\inner.txt");
    EXPECT_TRUE(UndoFolderHasEntries());

    UndoState state;
    CleanUndoFolder(state);
    EXPECT_TRUE(FilesIn(DataDir).empty());
    EXPECT_TRUE(testsupport::FileExists(inner)) << "folders and what they hold stay";
    EXPECT_FALSE(state.UndoBusy);
    EXPECT_TRUE(UndoFolderHasEntries()) << "the folder's own entries still count";

    Unit0::DataDir = DataDir + L"Missing\\";
    EXPECT_FALSE(UndoFolderHasEntries());
}

// When the data folder is the program folder, matched regardless of letter case, cleaning removes
// only the names of the second group. Every file in programs stays, including other.reg and names
// that only partly resemble an undo file, so each name must be matched exactly.
TEST_F(UndoFilesTest, CleaningTheProgramFolderTakesOnlyTheProgramsDataFiles) {
    Unit0::ProgramDir = ProgramDir;
    Unit0::DataDir = base::UpperAscii(ProgramDir) + L"\\";  // the fallback, in other letter case
    DataDir = Unit0::DataDir;
    ASSERT_TRUE(DataDirIsProgramDir());
    const std::vector<std::wstring> programs = {L"zentrova.exe", L"Zentrova.chm", L"readme.txt", L"other.reg",
                                                L"12a", L"Zentrova_Undo_.txt"};
    for (const auto& name : programs) Make(name);
    for (const wchar_t* name : {L"Zentrova_Undo_1_2_2020_3_4_5.reg", L"zentrova_undo_9_9_2021_0_0_1.REG",
                                L"Zentrova.reg", L"Exclusions.txt", L"Details.txt", L"7530"})
        Make(name);

    UndoState state;
    CleanUndoFolder(state);
    EXPECT_EQ(Sorted(FilesIn(DataDir)), Sorted(programs));
}
