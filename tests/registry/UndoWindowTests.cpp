// The undo manager window driven as a user would: the list of undo files and the chosen file's
// text, Apply, Delete, the two folder links, the answers to its questions, closing, hover looks.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Handle.h"
#include "base/StringList.h"
#include "registry/Fix.h"
#include "registry/UndoFiles.h"
#include "registry/Unit2d.h"
#include "shared/Unit5a.h"
#include "support/MessageWindows.h"
#include "support/UiDriver.h"
#include "FixTestSupport.h"

using namespace testsupport;
using Unit2d::Form2d;

namespace {

// Drives the undo manager window through real window messages. The fixture opens the form, picks
// entries by sending the combo box messages a user's choice produces, and clicks, presses keys or
// hovers through the UI driver. Question and information boxes are answered by callbacks queued
// before the click, which record their text into asked_ and told_. The shell call that opens a
// folder is replaced so that it only records its owner and folder. Modal tests act through
// WhenReady once the window is visible and close it with Esc, so that ShowModal returns.
bool UndoManagerShown() { return Form2d && Form2d->Visible(); }

// One recorded request to open a folder: the owner window and the folder path.
struct ShellCall {
    HWND Owner;
    std::wstring Folder;
};

class UndoWindowTest : public fixtest::CleanerFixture {
protected:
    UndoWindowTest() {
        Unit2a::MakeSureOfDataDir(state);
        // The hook is replaced so that no shell window opens during the tests. saved_ is
        // initialised before this body runs, so it holds the original.
        Unit2d::OpenFolderInShell = [this](HWND owner, const std::wstring& folder) {
            shellCalls_.push_back(ShellCall{owner, folder});
        };
    }
    // Pending actions are cleared first and the form freed, so nothing of this test reaches the
    // next one; then the real shell routine is restored.
    ~UndoWindowTest() override {
        ClearActions();
        if (Form2d) Form2d->Free();
        Unit2d::OpenFolderInShell = saved_;
    }

    // An undo script of the given lines (after the header), as the fix writes them.
    std::vector<std::wstring> MakeScript(const std::wstring& name, const std::wstring& line) {
        base::StringList script;
        Unit2a::StartScript(script);
        script.Add(line);
        EXPECT_TRUE(Unit2a::SaveScript(script, DataDir + name));
        return script.Lines();
    }
    // Saving an empty list gives a file with no lines.
    void MakeFile(const std::wstring& name) { base::StringList().SaveToFile(DataDir + name); }

    // Showing the form is expected to set Form2d to it, which every static helper below reads.
    Unit2d::TForm2d& Open() {
        ui::MakeForm<Unit2d::TForm2d>()->Show();
        return *Form2d;
    }

    // The user picks an entry of the drop-down.
    static void Choose(int index) {
        ::SendMessageW(Form2d->FileBox->Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(Form2d->Handle(), WM_COMMAND, MAKEWPARAM(Form2d->FileBox->Id(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Form2d->FileBox->Handle()));
    }

    // Answers the next question and notes it.
    void Answer(bool yes) {
        // AnswerConfirmation queues an answer for the next question box and passes its text to the
        // callback.
        AnswerConfirmation(yes, [this](const std::wstring& question) { asked_.push_back(question); });
    }
    // Notes the next message with what the list held when it came, and closes it.
    void NoteMessage() {
        // The list is read at the moment the message appears, which shows whether the window
        // refilled the list before telling the user.
        AnswerInformation([this](const std::wstring& text) {
            told_.push_back(text);
            listedWhenTold_ = Form2d->FileBox->Items().Lines();
        });
    }

    static std::vector<std::wstring> Listed() { return Form2d->FileBox->Items().Lines(); }
    static std::vector<std::wstring> Shown() { return Form2d->InfoList->Lines().Lines(); }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    // Whether the file controls are usable: the drop-down, Apply, Delete and the two links.
    static std::vector<bool> FileControlsEnabled() {
        // Nine controls plus the drop-down's own window, ten values in all, matching the length
        // All returns.
        auto& f = *Form2d;
        std::vector<bool> enabled;
        for (const ui::Control* control : std::initializer_list<const ui::Control*>{
                 f.FileBox, f.Button1.A, f.Button1.B, f.Button1.Caption, f.Button2.A, f.Button2.B,
                 f.Button2.Caption, f.Label2, f.Label3})
            enabled.push_back(control->Enabled());
        // The drop-down's real window state is checked as well as the control's flag.
        enabled.push_back(::IsWindowEnabled(f.FileBox->Handle()) != FALSE);
        return enabled;
    }
    static std::vector<bool> All(bool value) { return std::vector<bool>(10, value); }

    std::function<void(HWND, const std::wstring&)> saved_ = Unit2d::OpenFolderInShell;
    std::vector<ShellCall> shellCalls_;
    std::vector<std::wstring> asked_;
    std::vector<std::wstring> told_;
    std::vector<std::wstring> listedWhenTold_;
};

// These texts must match the window's questions exactly for the asked_ comparisons.
const wchar_t* const DeleteQuestion = L"Are you sure you want to delete this undo file?";
const wchar_t* const CleanQuestion = L"Are you sure you want to clean \"Undo\" folder?";

}  // namespace

// The list follows the file system's order of *.reg files, and Exclusions.txt is not listed. The
// first entry is chosen on opening and its lines are shown. Which script that is depends on which
// name comes first, hence the conditional.
TEST_F(UndoWindowTest, ListsTheRegFilesAndShowsTheChosenOne) {
    const auto undo = MakeScript(L"Zentrova_Undo_5_3_2019_14_7_9.reg", L"\"Undo\"=\"one\"");
    const auto other = MakeScript(L"other.reg", L"\"Other\"=\"two\"");
    MakeFile(L"Exclusions.txt");
    const auto order = fixtest::FilesIn(DataDir, L"*.reg");

    auto& form = Open();
    EXPECT_EQ(Listed(), order) << "in the file system's order";
    EXPECT_EQ(form.FileBox->ItemIndex(), 0);
    EXPECT_EQ(Shown(), order[0] == L"other.reg" ? other : undo);
    EXPECT_NE(form.InfoList->WindowText().find(L"Windows Registry Editor Version 5.00"), std::wstring::npos);
    EXPECT_TRUE(FocusedUnlessDeactivated(*form.InfoList)) << "the text box is first in the tab order";
    EXPECT_EQ(FileControlsEnabled(), All(true));

    Choose(1);
    EXPECT_EQ(form.FileBox->Text(), order[1]);
    EXPECT_EQ(Shown(), order[1] == L"other.reg" ? other : undo);
}

TEST_F(UndoWindowTest, WithoutUndoFilesOnlyCloseIsUsable) {
    // The same checks run with an empty data folder and again with it missing.
    for (bool folderExists : {true, false}) {
        SCOPED_TRACE(folderExists ? "empty data folder" : "no data folder");
        if (!folderExists) Unit0::DataDir = DataDir + L"Missing\\";
        MakeFile(L"Exclusions.txt");
        auto& form = Open();
        EXPECT_TRUE(Listed().empty());
        EXPECT_TRUE(Shown().empty());
        EXPECT_TRUE(form.InfoList->WindowText().empty());
        EXPECT_EQ(FileControlsEnabled(), All(false));

        // Clicks on the disabled controls reach nothing: no question, no message, no folder.
        Answer(false);
        // Both answers are queued so that a stray question or message would be recorded instead of
        // blocking the test. ClearActions drops them when they go unused.
        NoteMessage();
        for (ui::Control* control : std::initializer_list<ui::Control*>{
                 form.Button1.A, form.Button1.Caption, form.Button2.A, form.Button2.Caption, form.Label2, form.Label3})
            ClickOn(*control);
        // Pumping gives any click handling time to run before the checks.
        PumpFor(100);
        EXPECT_TRUE(asked_.empty());
        EXPECT_TRUE(told_.empty());
        EXPECT_TRUE(shellCalls_.empty());
        ClearActions();

        ClickOn(*form.Button3.Caption);
        EXPECT_FALSE(form.Visible());
        // The form is freed so the next round builds a fresh one.
        form.Free();
    }
}

// The first file is removed behind the window's back, yet Delete still asks, reports success and
// refills the list with the second file. Answering no leaves the file and the list alone and tells
// nothing. Deleting the last file disables the file controls. Delete is reached through the
// caption and through both parts A and B.
TEST_F(UndoWindowTest, DeleteAsksRemovesTheChosenFileAndDisablesTheControlsAfterTheLast) {
    MakeScript(L"a.reg", L"; a");
    MakeScript(L"b.reg", L"; b");
    auto& form = Open();
    const std::wstring first = form.FileBox->Text();
    const std::wstring second = Listed()[1];

    // The chosen file vanished behind the window's back: the message all the same.
    ::DeleteFileW((DataDir + first).c_str());
    Answer(true);
    NoteMessage();
    ClickOn(*form.Button2.Caption);
    EXPECT_EQ(asked_, std::vector<std::wstring>{DeleteQuestion});
    EXPECT_EQ(told_, std::vector<std::wstring>{L"Undo file has been deleted!"});
    EXPECT_EQ(Listed(), std::vector<std::wstring>{second});
    // The header, an empty line, then the second file's own line: "; a" or "; b", taken from the
    // first letter of its name.
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{Unit2a::ScriptHeader, L"", L"; " + second.substr(0, 1)}));

    // No deletes nothing.
    Answer(false);
    ClickOn(*form.Button2.A);
    EXPECT_EQ(fixtest::FilesIn(DataDir), std::vector<std::wstring>{second});
    EXPECT_EQ(Listed(), std::vector<std::wstring>{second});
    EXPECT_EQ(told_.size(), 1u);

    Answer(true);
    NoteMessage();
    ClickOn(*form.Button2.B);
    EXPECT_TRUE(fixtest::FilesIn(DataDir).empty());
    EXPECT_EQ(told_.back(), L"Undo file has been deleted!");
    EXPECT_TRUE(listedWhenTold_.empty()) << "the list was refilled before the message";
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(FileControlsEnabled(), All(false));
    // Every queued answer and message handler was used.
    EXPECT_TRUE(AllActionsRan());
}

// Answering no keeps all four files and the controls. Answering yes removes every file but keeps
// subfolders, refills the list before the success message and disables the file controls.
TEST_F(UndoWindowTest, CleanEmptiesTheDataFolderAfterTheQuestion) {
    MakeScript(L"Zentrova_Undo_1_2_2020_3_4_5.reg", L"; undo");
    for (const wchar_t* name : {L"Exclusions.txt", L"Details.txt", L"notes.doc"}) MakeFile(name);
    const std::wstring inner = dir_.MakeFile(L"AppData\\Zentrova\\Sub\\inner.txt");
    auto& form = Open();

    Answer(false);
    ClickOn(*form.Label3);
    EXPECT_EQ(asked_, std::vector<std::wstring>{CleanQuestion});
    EXPECT_EQ(fixtest::FilesIn(DataDir).size(), 4u);
    EXPECT_EQ(FileControlsEnabled(), All(true));

    Answer(true);
    NoteMessage();
    ClickOn(*form.Label3);
    EXPECT_TRUE(fixtest::FilesIn(DataDir).empty()) << "Exclusions.txt and Details.txt go too";
    EXPECT_TRUE(FileExists(inner)) << "folders stay";
    EXPECT_EQ(told_, std::vector<std::wstring>{L"Undo folder has been successfully cleaned!"});
    EXPECT_TRUE(listedWhenTold_.empty());
    EXPECT_EQ(FileControlsEnabled(), All(false));
    EXPECT_FALSE(form.State.UndoBusy);
    EXPECT_TRUE(AllActionsRan());
}

// With the program folder as the data folder, every .reg there is listed, but cleaning leaves the
// foreign files. other.reg stays listed, so the controls stay usable.
TEST_F(UndoWindowTest, CleanInTheProgramFolderLeavesEveryForeignFile) {
    Unit0::DataDir = ProgramDir + L"\\";
    DataDir = Unit0::DataDir;
    const std::vector<std::wstring> foreign = {L"zentrova.exe", L"readme.txt", L"other.reg"};
    for (const auto& name : foreign) MakeFile(name);
    for (const wchar_t* name : {L"Zentrova_Undo_1_2_2020_3_4_5.reg", L"Zentrova.reg", L"Exclusions.txt"})
        MakeFile(name);
    auto& form = Open();
    EXPECT_EQ(Sorted(Listed()),
              (std::vector<std::wstring>{L"Zentrova.reg", L"Zentrova_Undo_1_2_2020_3_4_5.reg", L"other.reg"}));

    Answer(true);
    NoteMessage();
    ClickOn(*form.Label3);
    EXPECT_EQ(Sorted(fixtest::FilesIn(DataDir)), Sorted(foreign));
    EXPECT_EQ(told_, std::vector<std::wstring>{L"Undo folder has been successfully cleaned!"});
    EXPECT_EQ(Listed(), std::vector<std::wstring>{L"other.reg"});
    EXPECT_EQ(FileControlsEnabled(), All(true)) << "a file is still listed";
}

// A file deleted after the window opened shows the not-found line when chosen. Apply then tells
// "File not found!" without changing the list.
TEST_F(UndoWindowTest, AVanishedFileIsShownAsNotFoundAndApplySaysSo) {
    MakeScript(L"a.reg", L"; a");
    MakeScript(L"b.reg", L"; b");
    auto& form = Open();
    const std::wstring second = Listed()[1];
    ::DeleteFileW((DataDir + second).c_str());

    Choose(1);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"File not found"});
    NoteMessage();
    ClickOn(*form.Button1.Caption);
    EXPECT_EQ(told_, std::vector<std::wstring>{L"File not found!"});
    EXPECT_EQ(Listed().size(), 2u) << "nothing in the window changes";
    EXPECT_TRUE(AllActionsRan());
}

// The replacement start routine fails with last error 740, which the window turns into the
// administrator-rights text. The real routine is restored before the checks.
TEST_F(UndoWindowTest, ApplySaysSoWhenTheRegistryEditorCannotStart) {
    MakeScript(L"a.reg", L"; a");
    const Unit2a::EditorProcessStart realStart = Unit2a::CreateEditorProcess;
    Unit2a::CreateEditorProcess = [](const wchar_t*, wchar_t*, DWORD, STARTUPINFOW&, PROCESS_INFORMATION&) {
        ::SetLastError(740);  // what the system answers an administrator's program under UAC
        return FALSE;
    };
    auto& form = Open();
    NoteMessage();
    ClickOn(*form.Button1.Caption);
    Unit2a::CreateEditorProcess = realStart;
    EXPECT_EQ(told_, std::vector<std::wstring>{
                         L"Undo file not applied: the registry editor needs administrator rights."});
    EXPECT_TRUE(AllActionsRan());
}

// The file stays locked for the whole test by a handle opened with no sharing. The window is shown
// modally, its lines are read while it runs, and it is closed with Esc.
TEST_F(UndoWindowTest, AnUnreadableFileShowsOneLineAndTheWindowStaysUsable) {
    MakeScript(L"locked.reg", L"; locked");
    // Another program holds the file open with no sharing.
    base::UniqueFile locked(
        ::CreateFileW((DataDir + L"locked.reg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked.Valid());

    std::vector<std::wstring> shown;
    WhenReady(UndoManagerShown, [&] {
        shown = Shown();
        PressKey(Form2d->InfoList->Handle(), VK_ESCAPE);
    });
    ui::MakeForm<Unit2d::TForm2d>()->ShowModal();
    EXPECT_EQ(shown, std::vector<std::wstring>{Unit2d::FileUnreadableLine});
    EXPECT_FALSE(Form2d->Visible());
    // The file controls stay enabled, since a file is listed even though it could not be read.
    EXPECT_EQ(FileControlsEnabled(), All(true));
}

// Esc closes the window whether the key goes to the form, the text box or the drop-down. Each
// round opens a new modal form and frees it.
TEST_F(UndoWindowTest, EscClosesFromTheWindowTheListAndTheDropDown) {
    MakeScript(L"a.reg", L"; a");
    const std::function<HWND()> targets[] = {
        [] { return Form2d->Handle(); },
        [] { return Form2d->InfoList->Handle(); },
        [] { return Form2d->FileBox->Handle(); },
    };
    for (const auto& target : targets) {
        // The target is fetched when the action runs, after the new form exists, because each
        // round's Form2d is a different window.
        WhenReady(UndoManagerShown, [&] { PressKey(target(), VK_ESCAPE); });
        ui::MakeForm<Unit2d::TForm2d>()->ShowModal();
        EXPECT_TRUE(AllActionsRan());
        EXPECT_FALSE(Form2d->Visible());
        Form2d->Free();
    }
}

// While the folder is being listed, UndoBusy is set, and each pump tries every way to close as
// well as Apply and Delete. None of them acts. Once the window is shown, the hook is removed, the
// list holds both files, and Esc closes it.
TEST_F(UndoWindowTest, WhileTheFolderIsListedTheWindowRefusesToCloseAndApplyAndDeleteDoNothing) {
    MakeScript(L"a.reg", L"; a");
    MakeScript(L"b.reg", L"; b");
    int busySteps = 0;
    ui::App().OnProcessMessages = [&] {
        if (!Form2d || !Form2d->State.UndoBusy) return;
        ++busySteps;
        // Answers in case Delete asks or Apply tells anything.
        Answer(false);
        NoteMessage();
        PressKey(Form2d->Handle(), VK_ESCAPE);
        ClickOn(*Form2d->Button3.Caption);
        ::SendMessageW(Form2d->Handle(), WM_CLOSE, 0, 0);
        ClickOn(*Form2d->Button1.Caption);
        ClickOn(*Form2d->Button2.Caption);
    };
    bool openAfterListing = false;
    std::vector<std::wstring> listed;
    WhenReady(UndoManagerShown, [&] {
        // Removing the hook first keeps it from firing again during the closing Esc.
        ui::App().OnProcessMessages = nullptr;
        openAfterListing = true;
        listed = Listed();
        PressKey(Form2d->Handle(), VK_ESCAPE);
    });
    ui::MakeForm<Unit2d::TForm2d>()->ShowModal();
    // busySteps counts the pumps made while UndoBusy was set; two are expected here.
    EXPECT_EQ(busySteps, 2);
    EXPECT_TRUE(openAfterListing);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(asked_.empty()) << "Delete asked";
    EXPECT_TRUE(told_.empty()) << "Apply acted";
    EXPECT_FALSE(Form2d->Visible());
}

// Emptying the folder fails halfway (as when memory runs out): the window is usable again, and the
// user is told so in one line.
TEST_F(UndoWindowTest, ACleanThatFailsLeavesTheWindowUsable) {
    for (const wchar_t* name : {L"a.reg", L"b.reg", L"c.reg"}) MakeScript(name, L"; undo");
    auto& form = Open();
    Answer(true);
    NoteMessage();
    {
        // FailWhen forces a failure while UndoBusy is set. Leaving the block ends it before the
        // checks that follow.
        FailWhen fail([&form] { return form.State.UndoBusy; });
        ClickOn(*form.Label3);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told_, std::vector<std::wstring>{Unit5a::CommandFailedText});
    EXPECT_FALSE(form.State.UndoBusy);
    // UndoBusy is cleared and all three files remain, and afterwards Delete and Close still work.
    EXPECT_EQ(fixtest::FilesIn(DataDir).size(), 3u) << "the failure came before the first file went";

    Answer(true);
    NoteMessage();
    ClickOn(*form.Button2.Caption);
    EXPECT_EQ(told_.back(), L"Undo file has been deleted!") << "Delete works";
    EXPECT_EQ(Listed().size(), 2u);
    ClickOn(*form.Button3.Caption);
    EXPECT_FALSE(form.Visible()) << "and it closes";
}

// Label2 passes DataDir and the window's own handle to the shell hook. Once the folder is removed,
// the click tells "Undo folder not found!" and the hook is not called again.
TEST_F(UndoWindowTest, OpenUndoFolderHandsTheDataFolderToTheShell) {
    MakeScript(L"a.reg", L"; a");
    auto& form = Open();
    ClickOn(*form.Label2);
    ASSERT_EQ(shellCalls_.size(), 1u);
    EXPECT_EQ(shellCalls_[0].Owner, form.Handle());
    EXPECT_EQ(shellCalls_[0].Folder, DataDir);

    RemoveTree(DataDir);
    NoteMessage();
    ClickOn(*form.Label2);
    EXPECT_EQ(told_, std::vector<std::wstring>{L"Undo folder not found!"});
    EXPECT_EQ(shellCalls_.size(), 1u);
}

// Moving onto any part of a button gives it the hover look with a blue caption. Moving to another
// button, or to a point that the test expects to be off every button, takes that look away, so at
// most one button is hovered.
TEST_F(UndoWindowTest, AtMostOneButtonShowsItsHoverLook) {
    MakeScript(L"a.reg", L"; a");
    auto& form = Open();
    MoveOnto(*form.Button1.A);
    EXPECT_TRUE(form.Button1.Hovered());
    EXPECT_EQ(form.Button1.Caption->FontColor(), ui::clBlue);
    MoveOnto(*form.Button3.Caption);
    EXPECT_FALSE(form.Button1.Hovered());
    EXPECT_EQ(form.Button1.Caption->FontColor(), ui::clBlack);
    EXPECT_TRUE(form.Button3.Hovered());
    MouseMove(form, 200, 450);
    EXPECT_FALSE(form.Button3.Hovered());
    EXPECT_EQ(form.Button3.Caption->FontColor(), ui::clBlack);
}

// The form is centred in the work area, not the full screen, with integer halving. For example,
// with a work area from 0 to 1920, left is (1920 − 399) / 2 = 760.
TEST_F(UndoWindowTest, TheWindowStandsOnTheDesktopCentreWithItsSkinAndDragStrip) {
    MakeScript(L"Zentrova_Undo_5_3_2019_14_7_9.reg", L"\"Value\"=\"data\"");
    auto& form = Open();
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(form.Left(), work.left + (work.right - work.left - 399) / 2);
    EXPECT_EQ(form.Top(), work.top + (work.bottom - work.top - 461) / 2);
    EXPECT_EQ(PixelOf(form, 1, 1), RGB(112, 140, 144));
    base::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(::GetWindowRgn(form.Handle(), region.Get()), ERROR);
    EXPECT_FALSE(::PtInRegion(region.Get(), 0, 0));
    // The window region leaves out the corner point 0,0 and includes the point 200,230.
    EXPECT_TRUE(::PtInRegion(region.Get(), 200, 230));
    auto hitTest = [&](int dy) {
        return ::SendMessageW(form.Handle(), WM_NCHITTEST, 0, MAKELPARAM(form.Left() + 200, form.Top() + dy));
    };
    // At x 200 the top 40 rows, from 0 to 39, drag the window, and row 40 is already client area.
    EXPECT_EQ(hitTest(39), HTCAPTION);
    EXPECT_EQ(hitTest(40), HTCLIENT);
    // Setting this environment variable keeps the window up for four seconds so that it can be
    // looked at.
    if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
}
