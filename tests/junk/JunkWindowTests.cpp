// The junk-file cleaner window driven as a user would: scans and cleans of files and registry
// values planted in the test prefix, stops in the middle of each phase, the answers of Clean and
// of the links in each state, and the refused close while the window works.
//
// Other test programs plant their own files and values in the same prefix at the same time, so
// before any clean the lists are cut down to what this test planted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>
#include <shlobj.h>

#include "base/Handle.h"
#include "base/Text.h"
#include "JunkTestSupport.h"
#include "junk/FileScan.h"
#include "junk/JunkState.h"
#include "junk/Unit3.h"
#include "shared/Unit2b.h"
#include "shared/Unit2c.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "ui/Application.h"

using namespace testsupport;
using Unit3::Form3;
using Unit3::WindowState;
using Unit5a::Form5a;
using Unit5b::Form5b;

namespace {

// The question the confirmation window asks when a running scan or clean is stopped; StopWhen
// stores the text it saw in question_ so tests can compare it with this.
const std::wstring StopQuestion = L"Are you sure you want to cancel scanning?";
// The status line of an idle window, and also the answer Clean gives when no scan has run or a
// clean has already used up the last one.
const std::wstring ClickScan = L"Please click \"Scan\" button.";
// The status line after a scan that found something, whether the scan ran to its end or was
// stopped.
const std::wstring ClickClean = L"To clean these items please click \"Clean\" button.";

// Other programs plant in the same prefix at the same time, so tests count only lines under their
// own scratch folder or key. For example, the list {"C:\T\x\a", "C:\T\y\b"} with the prefix
// "C:\T\x\" gives 1.
int CountStartingWith(const base::StringList& list, const std::wstring& prefix) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [&](const std::wstring& line) { return base::StartsWith(line, prefix); }));
}

// Leaves only the lines that begin with prefix, so a clean touches nothing another test planted.
void KeepOnly(base::StringList& list, const std::wstring& prefix) {
    // The kept lines are gathered into a new list in their original order, and it then replaces
    // the whole list, so the clean that follows sees only these lines.
    base::StringList kept;
    for (const auto& line : list)
        if (base::StartsWith(line, prefix)) kept.Add(line);
    list = kept;
}

// A value whose text names a file that does not exist anywhere: the scan reports it.
void PlantMissingFileValue(const junktest::SoftwareKey& key, const std::wstring& name) {
    WriteString(HKEY_CURRENT_USER, key.Path(), name, L"C:\\" + UniqueName(L"gone") + L"\\" + name + L".exe");
}

// A value line starts with the key path followed by "="; the "=" keeps a key whose name merely
// extends this one (n1 and n12) from being counted too.
std::wstring ItemPrefix(const junktest::SoftwareKey& key) { return L"[HKCU]\\" + key.Path() + L"="; }

// Each test gets a fresh cleaner window; ScratchDir, SoftwareKey and SymbolicLink objects clean up
// the files, keys and links when the test ends.
class JunkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        MakeMessageWindows();
        // A new window builds its folder list and state anew, so no test sees another test's lists
        // or stop flags.
        Form3 = ui::MakeForm<Unit3::TForm3>();
    }
    void TearDown() override {
        // The hook is cleared before the window goes, so a lambda holding this test's locals
        // cannot run after them.
        ui::App().OnProcessMessages = nullptr;
        // Every WhenReady action must have fired; a leftover one means an expected window never
        // appeared.
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
        // Checked because a test may have freed the window itself.
        if (Form3) Form3->Free();
    }

    // A temporary folder of the list that exists in the prefix (the Windows one, at least), where
    // the tests plant their files in scratch folders of their own.
    static std::wstring ListedTempFolder() {
        // Upper-casing lets "\Temp\" and "\TEMP\" both match, and the existence check passes over
        // listed folders the prefix does not have.
        for (const auto& folder : Form3->Junk.FolderList)
            if (base::EndsWith(base::UpperAscii(folder), L"\\TEMP\\") &&
                ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
                return folder;
        // The fallback path lets the test run on after recording the failure rather than crash on
        // an empty result.
        ADD_FAILURE() << "no temporary folder in the list";
        return L"C:\\nowhere\\";
    }

    // Once the condition holds in the middle of the work, clicks the control and answers "Yes" to
    // the stop question.
    void StopWhen(std::function<bool()> condition, ui::Control& stop) {
        // The hook runs at each message-loop step of the work, and stopped_ makes it act only
        // once. The Busy check makes sure the stop lands in the middle of the work and not before
        // or after it.
        ui::App().OnProcessMessages = [this, condition, &stop] {
            if (stopped_ || !Form3->Junk.Busy || !condition()) return;
            stopped_ = true;
            // Taken before the stop click, which changes the status line.
            statusAtStop_ = Form3->InfoLabel->Caption();
            // The window in the middle of its work, to be looked at on request.
            if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
            // The answer is queued before the click because the question appears while the click
            // is still being handled; answering Button1 of the question is the "Yes" that confirms
            // the stop.
            WhenReady(ConfirmationShown, [this] {
                question_ = Form5b->InfoLabel->Caption();
                ClickOn(*Form5b->Button1.Caption);
            });
            ClickOn(stop);
        };
    }

    // Shows the window, runs a whole scan and cuts the lists down to what this test planted (no
    // values at all without a key).
    void ScanKeepingOwnLines(const ScratchDir& dir, const junktest::SoftwareKey* key) {
        // The click returns only once the whole scan has ended, so the lists can be cut down right
        // away.
        Form3->Show();
        ClickOn(*Form3->Button1.Caption);
        KeepOnly(Form3->Junk.FileList, dir.Path());
        // Without a key the value list is emptied, so the clean deletes no registry value at all.
        if (key) KeepOnly(Form3->Junk.ValueList, ItemPrefix(*key));
        else Form3->Junk.ValueList.Clear();
    }

    // Clicks the control and returns the text of the "Information" window it opens.
    std::wstring InformationOf(ui::Control& control) {
        // A placeholder text makes a missing information window fail the comparison instead of
        // matching an empty string.
        std::wstring shown = L"(no message)";
        WhenReady(InformationShown, [&] {
            shown = Form5a->InfoLabel->Caption();
            ClickOn(*Form5a->Button1.Caption);
        });
        ClickOn(control);
        return shown;
    }

    // Filled in by the StopWhen hook and read by the test after the work ends.
    bool stopped_ = false;
    std::wstring statusAtStop_;
    std::wstring question_;
};

}  // namespace

TEST_F(JunkWindow, StopInTheFilePhaseSkipsTheValuePhaseAndCleanTakesThePartialResult) {
    // The scratch folder lies inside a listed temporary folder, so the scan walks it.
    ScratchDir dir(ListedTempFolder());
    const int planted = 300;
    // With 300 files the walk takes many message-loop steps, so the stop lands partway through
    // this folder.
    for (int i = 0; i < planted; ++i) dir.MakeFile(L"f" + std::to_wstring(i) + L".tmp", 1024);
    junktest::SoftwareKey key;
    PlantMissingFileValue(key, L"Tool");
    Form3->Show();

    // The condition holds as soon as one planted file is listed, which makes the stop fall in the
    // file phase.
    StopWhen([&] { return CountStartingWith(Form3->Junk.FileList, dir.Path()) > 0; }, *Form3->Button1.Caption);
    ClickOn(*Form3->Button1.A);

    ASSERT_TRUE(stopped_);
    EXPECT_EQ(question_, StopQuestion);
    // The hook fires only after a file of dir is listed, and the walk shows a folder when it
    // reaches that folder's files, so the status line holds dir shortened to the label's width.
    EXPECT_EQ(statusAtStop_, ui::MinimizePath(dir.Path(), Form3->InfoLabel->GetFont(), Form3->InfoLabel->Width()))
        << "the status line shows the folder being walked";
    const int listed = CountStartingWith(Form3->Junk.FileList, dir.Path());
    EXPECT_GT(listed, 0);
    // Had the walk gone on after the stop, all 300 files would be listed.
    EXPECT_LT(listed, planted) << "the walk ended at the stop";
    EXPECT_TRUE(Form3->Junk.ValueList.Empty()) << "the value phase never ran";
    // The value count stays at zero because the stopped scan never reached the value phase.
    EXPECT_EQ(Form3->Label2b->Caption(), L"0 items found");
    EXPECT_EQ(Form3->Label1b->Caption(), Unit3::FilesFoundText(Form3->Junk.FileList.Count(), Form3->Junk.TotalSize));
    EXPECT_EQ(Form3->InfoLabel->Caption(), ClickClean);
    // A stopped scan still counts as done, so Clean can act on what it found.
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned);
    EXPECT_EQ(Form3->Button1.Caption->Caption(), L"Scan");
    EXPECT_EQ(Form3->Label1c->Caption(), L"Details");
    EXPECT_TRUE(Form3->Label1c->Enabled());

    // Clean takes the partial list: exactly the files listed go, the rest stay.
    KeepOnly(Form3->Junk.FileList, dir.Path());
    // The message counts files and values together; the value list is empty, so the count equals
    // the number of listed files. For example, with 120 listed the message reads "120 items have
    // been successfully cleaned!".
    EXPECT_EQ(InformationOf(*Form3->Button2.A), base::IntToStr(listed) + L" items have been successfully cleaned!");
    for (const auto& file : Form3->Junk.FileList) EXPECT_FALSE(FileExists(file));
    int left = 0;
    // Every file the scan did not reach remains; with 120 listed, 180 of the 300 are left.
    for (int i = 0; i < planted; ++i) left += FileExists(dir.Path() + L"f" + std::to_wstring(i) + L".tmp");
    EXPECT_EQ(left, planted - listed);
    EXPECT_EQ(Form3->Label1b->Caption(), base::IntToStr(listed) + L" files cleaned");
    EXPECT_EQ(Form3->Label2b->Caption(), L"0 items cleaned");
    // The value was planted but never listed, so the clean could not remove it.
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"Tool")) << "the value was never found";
}

TEST_F(JunkWindow, StopDuringTheFirstRegistryWalkLeavesZeroItemsWhileDetailsListsThem) {
    junktest::SoftwareKey key;
    const int planted = 300;
    for (int i = 0; i < planted; ++i) PlantMissingFileValue(key, L"v" + std::to_wstring(i));
    Form3->Show();

    // The stop is requested once the first value of this key is listed, which places it inside the
    // current user's walk.
    StopWhen([&] { return CountStartingWith(Form3->Junk.ValueList, ItemPrefix(key)) > 0; }, *Form3->Button1.A);
    ClickOn(*Form3->Button1.Caption);

    ASSERT_TRUE(stopped_);
    const int found = CountStartingWith(Form3->Junk.ValueList, ItemPrefix(key));
    EXPECT_GT(found, 0);
    EXPECT_LT(found, planted);
    // The current user's walk runs before the machine's, so a stop in the first one leaves no
    // [HKLM] lines.
    EXPECT_EQ(CountStartingWith(Form3->Junk.ValueList, L"[HKLM]"), 0) << "the machine's walk never ran";
    // The label keeps its zero even though the list holds the values found before the stop.
    EXPECT_EQ(Form3->Label2b->Caption(), L"0 items found");
    EXPECT_EQ(Form3->InfoLabel->Caption(), ClickClean);
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned);

    base::StringList shown;
    // The Details window is answered as soon as it is visible, after its lines have been copied.
    WhenReady([] { return Unit2b::Form2b && Unit2b::Form2b->Visible(); },
              [&] {
                  shown = Unit2b::Form2b->InfoList->Lines();
                  ClickOn(*Unit2b::Form2b->Button1.Caption);
              });
    ClickOn(*Form3->Label2c);
    // Details shows exactly the value list, found lines included, even though the count says zero.
    EXPECT_EQ(shown.Lines(), Form3->Junk.ValueList.Lines());
    EXPECT_EQ(CountStartingWith(shown, ItemPrefix(key)), found);
}

TEST_F(JunkWindow, ScanAndCleanOfFoundFilesAndValuesEndIdleWithTheHintAgain) {
    ScratchDir dir(ListedTempFolder());
    dir.MakeFile(L"a.tmp", 1536);
    dir.MakeFile(L"b.log", 2560);
    dir.MakeFile(L"sub\\c.dat", 512);
    junktest::SoftwareKey key;
    PlantMissingFileValue(key, L"First");
    PlantMissingFileValue(key, L"Second");
    // A number value names no file, so the scan does not list it and the clean leaves it.
    WriteDword(HKEY_CURRENT_USER, key.Path(), L"Number", 1);
    Form3->Show();

    ClickOn(*Form3->Button1.Caption);
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned);
    EXPECT_EQ(CountStartingWith(Form3->Junk.FileList, dir.Path()), 3);
    EXPECT_EQ(CountStartingWith(Form3->Junk.ValueList, ItemPrefix(key)), 2);
    EXPECT_EQ(Form3->Label1b->Caption(), Unit3::FilesFoundText(Form3->Junk.FileList.Count(), Form3->Junk.TotalSize));
    EXPECT_EQ(Form3->Label2b->Caption(), base::IntToStr(Form3->Junk.ValueList.Count()) + L" items found");
    EXPECT_EQ(Form3->InfoLabel->Caption(), ClickClean);
    EXPECT_EQ(Form3->Label2c->Caption(), L"Details");

    KeepOnly(Form3->Junk.FileList, dir.Path());
    KeepOnly(Form3->Junk.ValueList, ItemPrefix(key));
    // Three files plus two values give the five items counted in the message.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), L"5 items have been successfully cleaned!");
    for (const auto& file : Form3->Junk.FileList) EXPECT_FALSE(FileExists(file));
    // The clean removes only files, so the subfolder remains.
    EXPECT_NE(::GetFileAttributesW((dir.Path() + L"sub").c_str()), INVALID_FILE_ATTRIBUTES) << "folders stay";
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"First"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"Second"));
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"Number"));
    EXPECT_EQ(Form3->Label1b->Caption(), L"3 files cleaned");
    EXPECT_EQ(Form3->Label2b->Caption(), L"2 items cleaned");
    EXPECT_EQ(Form3->InfoLabel->Caption(), ClickScan);
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Idle);
    EXPECT_EQ(Form3->Button2.Caption->Caption(), L"Clean");
    for (const auto* caption : {Form3->Button1.Caption, Form3->Button3.Caption}) EXPECT_EQ(caption->FontColor(), ui::clBlack);
    // The lines stay in the lists after the clean; only the state returns to Idle.
    EXPECT_EQ(Form3->Junk.FileList.Count(), 3) << "the lists keep their lines";

    // After a clean the links explain the rows again, and Clean needs a new scan.
    std::wstring title, text;
    // After a clean the Details link opens the explanation window rather than the list of values.
    WhenReady([] { return Unit2c::Form2c && Unit2c::Form2c->Visible(); },
              [&] {
                  title = Unit2c::Form2c->ActionLabel->Caption();
                  text = Unit2c::Form2c->InfoLabel->Caption();
                  ClickOn(*Unit2c::Form2c->Button1.Caption);
              });
    ClickOn(*Form3->Label2c);
    EXPECT_EQ(title, L"Temporary values");
    EXPECT_EQ(text, L"Some programs stores temporary values in Windows registry. These links may be removed.");
    // A clean uses up its scan, so Clean now asks for a new scan.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), ClickScan);
}

// A folder of the list that someone made a link is not walked, and a folder swapped for a link
// between Scan and Clean loses nothing; the counts shown are what really went.
TEST_F(JunkWindow, LinkedAndSwappedFoldersLoseNothingAndTheCountsShowWhatWent) {
    wchar_t profile[MAX_PATH] = {};
    // The profile folder lies outside every listed folder, so files there must survive any clean.
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, profile), S_OK);
    ScratchDir outside(profile);  // no folder of the list lies here
    const std::vector<std::wstring> mustSurvive = {outside.MakeFile(L"a.tmp", 10), outside.MakeFile(L"b.tmp", 10)};
    // The link target is given without its trailing backslash.
    const std::wstring target = outside.Path().substr(0, outside.Path().size() - 1);
    // Any user may create this folder of the list.
    const std::wstring sharedTemp = L"C:\\ProgramData\\Temp";
    // Skipped when the folder exists, since the link would have to take the place of a real
    // folder.
    if (::GetFileAttributesW(sharedTemp.c_str()) != INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "C:\\ProgramData\\Temp exists";
    junktest::SymbolicLink sharedTempLink(sharedTemp, target, true);
    if (!sharedTempLink.Made()) GTEST_SKIP() << "no symbolic links on this system";
    // The folder list is built when the window is made, so the window is rebuilt to see the new
    // link in that list.
    Form3->Free();
    Form3 = ui::MakeForm<Unit3::TForm3>();
    ASSERT_GE(Form3->Junk.FolderList.IndexOf(sharedTemp + L"\\"), 0);

    ScratchDir dir(ListedTempFolder());
    const std::wstring direct = dir.MakeFile(L"a.tmp", 10);
    dir.MakeFile(L"sub\\a.tmp", 10);
    dir.MakeFile(L"sub\\b.tmp", 10);
    Form3->Show();
    ClickOn(*Form3->Button1.Caption);
    // The listed folder that is a link is not walked, so nothing under it, nor under its target,
    // is listed.
    EXPECT_EQ(CountStartingWith(Form3->Junk.FileList, sharedTemp), 0);
    EXPECT_EQ(CountStartingWith(Form3->Junk.FileList, outside.Path()), 0);
    KeepOnly(Form3->Junk.FileList, dir.Path());
    Form3->Junk.ValueList.Clear();
    ASSERT_EQ(Form3->Junk.FileList.Count(), 3);

    // The subfolder is swapped for a link after the scan, as in the unit test of the same case.
    const auto swapped = junktest::SwapForLink(dir.Path() + L"sub", target);
    ASSERT_TRUE(swapped);
    // Only the file directly in dir goes. The two under sub were listed but now lie in sub.old,
    // and the clean deletes nothing through the link, so the count is 1.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), L"1 items have been successfully cleaned!");
    EXPECT_EQ(Form3->Label1b->Caption(), L"1 files cleaned");
    EXPECT_FALSE(FileExists(direct));
    for (const auto& file : mustSurvive) EXPECT_TRUE(FileExists(file)) << std::string(file.begin(), file.end());
    EXPECT_TRUE(FileExists(dir.Path() + L"sub.old\\a.tmp"));
    EXPECT_TRUE(FileExists(dir.Path() + L"sub.old\\b.tmp"));
}

TEST_F(JunkWindow, CleanWithEveryDeletionFailingStillEndsWithItsMessage) {
    ScratchDir dir(ListedTempFolder());
    const std::wstring locked = dir.MakeFile(L"locked.tmp", 100);
    const std::wstring readOnly = dir.MakeFile(L"readonly.tmp", 100);
    const std::wstring vanished = dir.MakeFile(L"vanished.tmp", 100);
    junktest::SoftwareKey key;
    PlantMissingFileValue(key, L"Gone");
    ScanKeepingOwnLines(dir, &key);
    ASSERT_EQ(Form3->Junk.FileList.Count(), 3);
    ASSERT_EQ(Form3->Junk.ValueList.Count(), 1);

    // Opened without sharing, so the delete fails while the handle is held.
    base::UniqueFile hold(::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(hold);
    // A read-only file is not deleted either; the test expects it to survive.
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(::DeleteFileW(vanished.c_str()));
    // Removing the key takes the listed value with it, so the value delete fails too.
    DeleteKeyTree(HKEY_CURRENT_USER, key.Path());

    // Every attempt failed, yet the clean still ends with its message and a count of 0.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), L"0 items have been successfully cleaned!");
    EXPECT_EQ(Form3->Label1b->Caption(), L"0 files cleaned");
    EXPECT_EQ(Form3->Label2b->Caption(), L"0 items cleaned");
    EXPECT_TRUE(FileExists(locked));
    EXPECT_TRUE(FileExists(readOnly));
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Idle);
}

TEST_F(JunkWindow, CleanAndTheLinksAnswerByState) {
    Form3->Show();
    // Clean before any scan answers with the hint to scan first.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), ClickScan) << "before any scan";

    std::wstring title;
    // The explanation window opened by the files link is closed with Escape rather than its
    // button.
    WhenReady([] { return Unit2c::Form2c && Unit2c::Form2c->Visible(); },
              [&] {
                  title = Unit2c::Form2c->ActionLabel->Caption();
                  EXPECT_EQ(Unit2c::Form2c->InfoLabel->Caption(),
                            L"There are temporary files and Temporary Internet files stored on your PC. These files "
                            L"may be removed.");
                  PressKey(Unit2c::Form2c->Handle(), VK_ESCAPE);
              });
    ClickOn(*Form3->Label1c);
    EXPECT_EQ(title, L"Temporary files");

    // A scan that finds nothing: an empty folder, and no drive a value could begin with.
    ScratchDir empty;
    // A single empty folder gives a scan that lists no file.
    Form3->Junk.FolderList.Clear();
    Form3->Junk.FolderList.Add(empty.Path());
    Form3->Junk.Env.FixedDrives.clear();
    ClickOn(*Form3->Button1.Caption);
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned);
    EXPECT_EQ(Form3->Label1b->Caption(), Unit3::FilesFoundText(0, 0));
    EXPECT_EQ(Form3->Label2b->Caption(), L"0 items found");
    EXPECT_EQ(Form3->InfoLabel->Caption(), L"No temporary files and values found in your system.");
    // Clean after an empty scan gives its own answer and leaves the state at Scanned.
    EXPECT_EQ(InformationOf(*Form3->Button2.Caption), L"No problems found in your system!");
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned);
    // Each link gives its own "nothing found" answer after an empty scan.
    EXPECT_EQ(InformationOf(*Form3->Label1c), L"No files found.");
    EXPECT_EQ(InformationOf(*Form3->Label2c), L"No items found.");
}

TEST_F(JunkWindow, CloseAndEscapeAreRefusedWhileBusyAndCleanDoesNothingDuringAScan) {
    ScratchDir dir(ListedTempFolder());
    for (int i = 0; i < 200; ++i) dir.MakeFile(L"f" + std::to_wstring(i) + L".tmp");
    bool tried = false, openWhileBusy = false, noQuestionFromClean = false, openAfterScan = false;
    // Once the running scan has listed a planted file, the hook tries every way of closing and
    // both buttons, just once.
    ui::App().OnProcessMessages = [&] {
        if (tried || !Form3->Junk.Busy || CountStartingWith(Form3->Junk.FileList, dir.Path()) == 0) return;
        tried = true;
        // Escape, WM_CLOSE and Button3 are three ways to close; the window must still be visible
        // afterwards.
        PressKey(Form3->Handle(), VK_ESCAPE);
        ::SendMessageW(Form3->Handle(), WM_CLOSE, 0, 0);
        ClickOn(*Form3->Button3.Caption);
        openWhileBusy = Form3->Visible();
        // A click on Clean during a scan must raise no stop question.
        ClickOn(*Form3->Button2.Caption);
        noQuestionFromClean = !ConfirmationShown();
        // The confirmation is queued before the Button1 click, which stops the scan and ends the
        // busy state.
        WhenReady(ConfirmationShown, [] { ClickOn(*Form5b->Button1.Caption); });
        ClickOn(*Form3->Button1.Caption);
    };
    // ShowModal blocks, so the scan is started from a queued action once the window is shown.
    WhenReady([] { return Form3->Visible(); }, [] { ClickOn(*Form3->Button1.Caption); });
    WhenReady([] { return Unit3::State(Form3->Junk) == WindowState::Scanned; },
              [&] {
                  // The refused closes do not come back once the scan has ended.
                  openAfterScan = Form3->Visible();
                  // Escape after the scan closes the window, which ends ShowModal.
                  PressKey(Form3->Handle(), VK_ESCAPE);
              });
    Form3->ShowModal();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(openWhileBusy);
    EXPECT_TRUE(noQuestionFromClean);
    EXPECT_TRUE(openAfterScan);
    EXPECT_FALSE(Form3->Visible());
}

TEST_F(JunkWindow, TheGreyScanCaptionDuringACleanAsksTheStopQuestion) {
    ScratchDir dir(ListedTempFolder());
    const int planted = 300;
    for (int i = 0; i < planted; ++i) dir.MakeFile(L"f" + std::to_wstring(i) + L".tmp");
    junktest::SoftwareKey key;
    PlantMissingFileValue(key, L"Kept");
    ScanKeepingOwnLines(dir, &key);
    ASSERT_EQ(Form3->Junk.FileList.Count(), planted);
    // Kept to show the value count from the scan is untouched by a stopped clean.
    const std::wstring valuesFound = Form3->Label2b->Caption();

    COLORREF scanColour = 0;
    std::wstring scanCaption;
    StopWhen(
        [&] {
            // Read at each step until the first file is gone, so the last values seen are those
            // during the clean.
            scanColour = Form3->Button1.Caption->FontColor();
            scanCaption = Form3->Button1.Caption->Caption();
            // The condition holds after the first deletion, which places the stop early in the 300
            // files.
            return !FileExists(Form3->Junk.FileList[0]);
        },
        *Form3->Button1.Caption);
    std::wstring message = InformationOf(*Form3->Button2.Caption);

    ASSERT_TRUE(stopped_);
    EXPECT_EQ(question_, StopQuestion);
    EXPECT_EQ(scanCaption, L"Scan");
    // During a clean the Scan button keeps its caption but turns grey; clicking it still asks the
    // stop question.
    EXPECT_EQ(scanColour, ui::clGray);
    int deleted = 0;
    for (const auto& file : Form3->Junk.FileList) deleted += !FileExists(file);
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, planted);
    // Only the files deleted before the stop are counted.
    EXPECT_EQ(message, base::IntToStr(deleted) + L" items have been successfully cleaned!");
    // A stopped clean skips the value phase, so the value label still shows what the scan found.
    EXPECT_EQ(Form3->Label2b->Caption(), valuesFound) << "the value phase never ran";
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"Kept"));
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Idle);
}

TEST_F(JunkWindow, AStoppedCleanStartsNothingNewWhileItUnwinds) {
    ScratchDir dir(ListedTempFolder());
    const int planted = 300;
    for (int i = 0; i < planted; ++i) dir.MakeFile(L"f" + std::to_wstring(i) + L".tmp");
    ScanKeepingOwnLines(dir, nullptr);
    ASSERT_EQ(Form3->Junk.FileList.Count(), planted);
    const std::wstring scanned = Form3->Label1b->Caption();

    // "Stop" on the Clean button; then, while the stopped loops still let messages through, the
    // user clicks Scan and Clean again.
    StopWhen([&] { return !FileExists(Form3->Junk.FileList[0]); }, *Form3->Button2.Caption);
    bool clickedWhileUnwinding = false;
    // The stop hook is kept and called first, so both behaviours run at each step.
    const auto stopHook = ui::App().OnProcessMessages;
    ui::App().OnProcessMessages = [&] {
        stopHook();
        // Acts once the stop has been confirmed and Busy has dropped, while the stopped loops are
        // still unwinding.
        if (!stopped_ || Form3->Junk.Busy || clickedWhileUnwinding) return;
        clickedWhileUnwinding = true;
        ClickOn(*Form3->Button1.Caption);
        ClickOn(*Form3->Button2.Caption);
    };
    // A clean started by the second click would show a message of its own: that one is answered
    // too, so that the test fails instead of waiting.
    std::wstring message;
    int moreMessages = 0;
    // Two actions are queued: the first answers the stopped clean's own message, the second counts
    // any further message a second clean would show.
    WhenReady(InformationShown, [&] {
        message = Form5a->InfoLabel->Caption();
        ClickOn(*Form5a->Button1.Caption);
    });
    WhenReady(InformationShown, [&] {
        ++moreMessages;
        ClickOn(*Form5a->Button1.Caption);
    });
    ClickOn(*Form3->Button2.A);
    EXPECT_EQ(moreMessages, 0) << "a second clean ran";
    // The unused second action is dropped, so TearDown's check that all actions ran does not fail.
    ClearActions();

    ASSERT_TRUE(clickedWhileUnwinding);
    EXPECT_EQ(question_, StopQuestion);
    // A new scan would have rebuilt the list and not left exactly the 300 planted lines.
    EXPECT_EQ(Form3->Junk.FileList.Count(), planted) << "no new scan ran";
    int deleted = 0;
    for (const auto& file : Form3->Junk.FileList) deleted += !FileExists(file);
    EXPECT_LT(deleted, planted);
    // The message counts only what the first clean deleted before it stopped.
    EXPECT_EQ(message, base::IntToStr(deleted) + L" items have been successfully cleaned!");
    EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Idle);
}

TEST_F(JunkWindow, ButtonsTakeTheirHoverLookByState) {
    Form3->Show();
    struct Case {
        bool busy, scanDone;
        bool hovers[3];  // Scan/Stop, Clean/Stop, Close
        bool backgroundResets[3];
    };
    // One row per window state. In Scanning only Scan/Stop takes the hover; in Cleaning Clean/Stop
    // hovers, but moving onto the background does not reset it.
    const Case cases[] = {
        {false, false, {true, true, true}, {true, true, true}},    // Idle
        {true, false, {true, false, false}, {true, false, false}},  // Scanning
        {false, true, {true, true, true}, {true, true, true}},     // Scanned
        {true, true, {false, true, false}, {true, false, false}},   // Cleaning
    };
    Unit0::ImageButton* buttons[] = {&Form3->Button1, &Form3->Button2, &Form3->Button3};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("busy " + std::to_string(c.busy) + ", scan done " + std::to_string(c.scanDone) + ", button " +
                         std::to_string(i + 1));
            // Busy is cleared while the mouse moves onto the background (5, 290), so any hover
            // left from the previous case is reset first.
            Form3->Junk.Busy = false;
            MouseMove(*Form3, 5, 290);
            Form3->Junk.Busy = c.busy;
            Form3->Junk.ScanDone = c.scanDone;
            MoveOnto(*buttons[i]->Caption);
            EXPECT_EQ(buttons[i]->Hovered(), c.hovers[i]);
            // A button that takes no hover has no colour or reset to check.
            if (!c.hovers[i]) continue;
            EXPECT_EQ(buttons[i]->Caption->FontColor(), ui::clBlue);
            MouseMove(*Form3, 5, 290);
            // Where the background does not reset the hover, the button stays hovered after the
            // mouse leaves.
            EXPECT_EQ(buttons[i]->Hovered(), !c.backgroundResets[i]);
        }
    }
    Form3->Junk.Busy = false;
}

TEST_F(JunkWindow, EveryOpeningBuildsItsFolderListAnew) {
    const base::StringList first = Form3->Junk.FolderList;
    ASSERT_FALSE(first.Empty());
    // Freeing the window sets Form3 to null, taking its lists with it.
    Form3->Free();
    EXPECT_EQ(Form3, nullptr) << "the list went with its window";
    Form3 = ui::MakeForm<Unit3::TForm3>();
    // The new window's list has the same lines, so the list is built anew on each opening.
    EXPECT_EQ(Form3->Junk.FolderList.Lines(), first.Lines());
}

// A scan or a clean that fails halfway (as when memory runs out) leaves the window usable: idle,
// with no result to clean, and the user told so in one line.
TEST_F(JunkWindow, AScanOrACleanThatFailsLeavesTheWindowUsable) {
    ScratchDir dir(ListedTempFolder());
    dir.MakeFile(L"a.tmp", 10);
    Form3->Show();
    // Idle with no command running, original captions, black buttons, and both links enabled with
    // their question text.
    auto expectIdle = [] {
        EXPECT_EQ(Unit3::State(Form3->Junk), WindowState::Idle);
        EXPECT_FALSE(Form3->Junk.CommandRunning);
        EXPECT_EQ(Form3->Button1.Caption->Caption(), L"Scan");
        EXPECT_EQ(Form3->Button2.Caption->Caption(), L"Clean");
        for (const auto* caption : {Form3->Button1.Caption, Form3->Button2.Caption, Form3->Button3.Caption})
            EXPECT_EQ(caption->FontColor(), ui::clBlack);
        for (const auto* link : {Form3->Label1c, Form3->Label2c}) {
            EXPECT_TRUE(link->Enabled());
            EXPECT_EQ(link->Caption(), L"What is this?");
        }
    };
    std::wstring told;
    {
        // Within this block the scan fails once it is busy and has listed a file, and the
        // information window's text is captured in told.
        FailWhen fail([] { return Form3->Junk.Busy && !Form3->Junk.FileList.Empty(); });
        AnswerInformation(told);
        ClickOn(*Form3->Button1.Caption);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    expectIdle();
    // A failed scan leaves no result, so Clean asks for a scan.
    EXPECT_EQ(InformationOf(*Form3->Button2.A), ClickScan) << "a failed scan leaves nothing to clean";

    ClickOn(*Form3->Button1.Caption);
    // The failure ended with its block, so this scan runs to its end.
    ASSERT_EQ(Unit3::State(Form3->Junk), WindowState::Scanned) << "the next scan runs to its end";
    KeepOnly(Form3->Junk.FileList, dir.Path());
    Form3->Junk.ValueList.Clear();
    told.clear();
    {
        // The clean fails at its first busy step.
        FailWhen fail([] { return Form3->Junk.Busy; });
        AnswerInformation(told);
        ClickOn(*Form3->Button2.Caption);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    expectIdle();
    Form3->Close();
    // The window closes normally once the failures are over.
    EXPECT_FALSE(Form3->Visible()) << "and it closes";
}
