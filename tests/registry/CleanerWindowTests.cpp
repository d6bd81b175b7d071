// The registry cleaner window driven in-process as a user would: the scan in its phases with the
// row counts and colours, Stop answered in the "Confirmation" window, the row links before and
// after a scan, the close refused while busy, and the checks of the Fix button.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ScanFixture.h"

#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "registry/ProgramScans.h"
#include "registry/Unit2a.h"
#include "shared/RegUnit.h"
#include "shared/Unit0.h"
#include "shared/Unit2b.h"
#include "shared/Unit2c.h"
#include "shared/Unit5a.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "ui/Application.h"

using namespace testsupport;
using namespace Unit2a;

namespace {

constexpr COLORREF Grey = 0x666666;

bool DetailsShown() { return Unit2b::Form2b && Unit2b::Form2b->Visible(); }
bool HintShown() { return Unit2c::Form2c && Unit2c::Form2c->Visible(); }

class CleanerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        MakeMessageWindows();
        Form2a = ui::MakeForm<TForm2a>();
        // The window's own data folder is the user's; the test keeps its files to itself.
        Form2a->State.DataDir = dir_.Path();
        Unit0::DataDir = dir_.Path();
    }
    void TearDown() override {
        ui::App().OnProcessMessages = nullptr;
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
        Form2a->State.Busy = false;
        Form2a->Free();
        Form2a = nullptr;
        Pump();
    }

    TForm2a& W() { return *Form2a; }

    // Runs the action at the end of every message-loop step while the window is busy.
    void WhileBusy(std::function<void()> action) {
        ui::App().OnProcessMessages = [action] {
            if (Form2a->State.Busy) action();
        };
    }

    ScratchDir dir_;
};

}  // namespace

// The second window is made apart from the fixture's Form2a, so its destruction can be watched
// without disturbing the window that TearDown frees.
TEST_F(CleanerWindow, CreationSetsTheFoldersAndTheSearchEnvironment) {
    TForm2a* other = ui::MakeForm<TForm2a>();
    const CleanerState& state = other->State;
    // ProgramDir must be the folder of the running executable, while DataDir, checked next, is
    // expected to lie elsewhere.
    EXPECT_EQ(Unit0::ProgramDir, base::ExtractFileDir(ui::App().ExeName()));
    EXPECT_TRUE(base::EndsWith(state.DataDir, L"\\Zentrova\\")) << "the per-user folder, not the program folder";
    EXPECT_FALSE(state.Env.WinDir.empty());
    EXPECT_FALSE(state.Env.SysDir.empty());
    // The Windows folder must be one of the search folders, because IndexOf returns a negative
    // number for a path that is not in PathList.
    EXPECT_GE(state.Env.PathList.IndexOf(state.Env.WinDir), 0);
    EXPECT_EQ(state.FoundList.Count(), 0);
    EXPECT_EQ(state.FixList.Count(), 0);
    // The state goes with the window; what its destruction does to the lists shows just before.
    other->DestroyForm();
    EXPECT_EQ(state.Env.PathList.Count(), 0) << "the window's lists go with it";
    other->Free();
}

// Leftovers of an earlier run are planted first (a found item, ScanDone, and a count and link
// caption on row 4), so that the checks after Show prove Show itself clears them.
TEST_F(CleanerWindow, ShowingResetsTheRowsAndTheStatus) {
    Form2a->State.FoundList.Add(L"[HKLM]\\SOFTWARE\\old");
    Form2a->State.ScanDone = true;
    W().RowCountLabel[3]->SetCaption(L"5 items found");
    W().RowLink[3]->SetCaption(L"Details");
    W().Show();
    // Every row must go back to its own caption, a zero count and the hint link, whatever the row
    // showed before.
    for (int i = 0; i < RowCount; ++i) {
        EXPECT_EQ(W().RowCaption[i]->Caption(), RowCaptions[i]);
        EXPECT_EQ(W().RowCountLabel[i]->Caption(), L"0 items found");
        EXPECT_EQ(W().RowLink[i]->Caption(), L"What is this?");
    }
    EXPECT_EQ(W().InfoLabel->Caption(), L"Please click \"Scan\" button.");
    EXPECT_EQ(Form2a->State.FoundList.Count(), 0);
    EXPECT_FALSE(Form2a->State.ScanDone);
    EXPECT_FALSE(Form2a->State.Busy);
}

// Rows 1 and 6 are tried; RowLink, like every row array, is indexed from zero, so row N is element
// N-1.
TEST_F(CleanerWindow, LinksExplainTheRowBeforeAScan) {
    W().Show();
    for (int row : {1, 6}) {
        std::wstring title, text;
        // The handler is set up before the click because the hint window appears during it. The
        // captions are read while the hint is up, and its button then closes it.
        WhenReady(HintShown, [&] {
            title = Unit2c::Form2c->ActionLabel->Caption();
            text = Unit2c::Form2c->InfoLabel->Caption();
            ClickOn(*Unit2c::Form2c->Button1.A);
        });
        ClickOn(*W().RowLink[row - 1]);
        EXPECT_EQ(title, RowCaptions[row - 1]);
        EXPECT_EQ(text, RowExplanations[row - 1]);
    }
    // The sixth row's caption and explanation are pinned word for word, so a change to those
    // tables shows up here as well as in the loop.
    EXPECT_EQ(std::wstring(RowCaptions[5]), L"Startup/Uninstall");
    EXPECT_EQ(std::wstring(RowExplanations[5]),
              L"In startup/uninstall section programs which don't exist may be placed. Their links may be removed.");
}

// The counters are set by hand to one each for the shared-library and startup rows. Row 3's
// counter stays at zero, so its link takes the empty path.
TEST_F(CleanerWindow, LinksAfterAScanShowAllItemsOrSayTheRowIsEmpty) {
    W().Show();
    Form2a->State.FoundList.Add(L"[HKLM]\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs=C:\\gone.dll");
    Form2a->State.FoundList.Add(L"[HKCU]\\Software\\Microsoft\\Windows\\CurrentVersion\\Run=gone");
    Form2a->State.SharedDllCount = 1;
    Form2a->State.StartupCount = 1;
    Form2a->State.ScanDone = true;

    std::wstring shown;
    WhenReady(DetailsShown, [&] {
        shown = Unit2b::Form2b->InfoList->WindowText();
        ClickOn(*Unit2b::Form2b->Button1.A);
    });
    // Row 2's link lists the whole FoundList joined with CRLF, including the startup item that
    // belongs to another row.
    ClickOn(*W().RowLink[1]);
    EXPECT_EQ(shown, Form2a->State.FoundList[0] + L"\r\n" + Form2a->State.FoundList[1])
        << "every found item of every row";

    std::wstring message;
    AnswerInformation(message);
    // With a zero count the link answers with an information message, and the details window must
    // not open.
    ClickOn(*W().RowLink[2]);
    EXPECT_EQ(message, L"No items found in this section.");
    EXPECT_FALSE(DetailsShown());
}

// This runs the real scan over the prefix and follows it one message-loop step at a time through
// the WhileBusy hook.
TEST_F(CleanerWindow, ScanRunsItsPhasesInOrderAndEndsWithTheResult) {
    W().Show();
    // Row numbers are recorded as each row's caption turns RunningRowColor. A row is added only
    // when it differs from the last one recorded, so a phase that spans many steps appears once.
    std::vector<int> phases;
    bool busyLook = true;
    // GetEnvironmentVariableW returns 0 when the variable is not set, so looked starts true. The
    // four-second pause for a watcher happens only when the variable exists, and only once, at row
    // 5.
    bool looked = !::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0);
    WhileBusy([&] {
        if (!looked && W().RowCaption[4]->FontColor() == RunningRowColor) {
            looked = true;
            PumpFor(4000);
        }
        for (int i = 0; i < RowCount; ++i)
            if (W().RowCaption[i]->FontColor() == RunningRowColor && (phases.empty() || phases.back() != i + 1))
                phases.push_back(i + 1);
        // busyLook is ANDed over every busy step, so one step with the wrong caption, status,
        // enabled link or button colour is enough to fail the check.
        busyLook = busyLook && W().Button1.Caption->Caption() == L"Stop" &&
                   W().InfoLabel->Caption() == L"Scanning. Please wait..." && !W().RowLink[0]->Enabled() &&
                   W().Button2.Caption->FontColor() == BusyCaptionColor &&
                   W().Button3.Caption->FontColor() == BusyCaptionColor;
    });
    ClickOn(*W().Button1.A);
    EXPECT_TRUE(busyLook);
    EXPECT_FALSE(phases.empty());
    // Strictly rising numbers mean no row runs again after a later row has started.
    for (size_t i = 1; i < phases.size(); ++i) EXPECT_LT(phases[i - 1], phases[i]) << "phases run in row order";

    EXPECT_TRUE(Form2a->State.ScanDone);
    EXPECT_FALSE(Form2a->State.Busy);
    // TotalCount must equal the sum of the per-row counters, whatever the prefix happened to
    // contain.
    EXPECT_EQ(Form2a->State.TotalCount, SumOfCounters(Form2a->State));
    EXPECT_EQ(W().Button1.Caption->Caption(), L"Scan");
    EXPECT_EQ(W().Button2.Caption->FontColor(), ui::clBlack);
    EXPECT_EQ(W().Button3.Caption->FontColor(), ui::clBlack);
    for (int i = 0; i < RowCount; ++i) {
        EXPECT_EQ(W().RowCaption[i]->FontColor(), Grey);
        EXPECT_EQ(W().RowCountLabel[i]->Caption(),
                  base::IntToStr(RowItemCount(Form2a->State, i + 1)) + L" items found");
        EXPECT_EQ(W().RowLink[i]->Caption(), L"Details");
        EXPECT_TRUE(W().RowLink[i]->Enabled());
    }
    // The final status depends only on whether anything was found; both texts are spelled out here
    // because the prefix may or may not hold problems.
    EXPECT_EQ(W().InfoLabel->Caption(), Form2a->State.TotalCount > 0
                                            ? L"That to fix these items please click \"Fix\" button."
                                            : L"No problems found in your system!");
    // Even an empty result leaves the script header and a blank line in FixList, so at least two
    // lines are required.
    ASSERT_GE(Form2a->State.FixList.Count(), 2);
    EXPECT_EQ(Form2a->State.FixList[0], L"Windows Registry Editor Version 5.00");
    EXPECT_EQ(Form2a->State.FixList[1], L"");
}

TEST_F(CleanerWindow, StopAnsweredYesEndsTheScanAtTheNextCheck) {
    W().Show();
    // The Stop is timed for when row 5 starts, so rows 1 to 4 finish and rows 5 to 7 must end with
    // zero counts.
    const int stopRow = 5;
    bool asked = false;
    std::wstring question;
    WhileBusy([&] {
        if (asked || W().RowCaption[stopRow - 1]->FontColor() != RunningRowColor) return;
        asked = true;
        // The Yes answer is queued before Stop is clicked, because the Confirmation window opens
        // during the click. The click goes to the button's caption label, which acts like its A
        // part.
        AnswerConfirmation(true, question);
        ClickOn(*W().Button1.Caption);
    });
    ClickOn(*W().Button1.A);
    ASSERT_TRUE(asked);
    EXPECT_EQ(question, L"Are you sure you want to cancel scanning?");
    // A stopped scan still counts as done: ScanDone is true, every row turns grey, and every link
    // offers Details.
    EXPECT_TRUE(Form2a->State.ScanDone);
    EXPECT_FALSE(Form2a->State.Busy);
    for (int row = stopRow; row <= RowCount; ++row)
        EXPECT_EQ(W().RowCountLabel[row - 1]->Caption(), L"0 items found") << "row " << row;
    for (int i = 0; i < RowCount; ++i) {
        EXPECT_EQ(W().RowCaption[i]->FontColor(), Grey);
        EXPECT_EQ(W().RowLink[i]->Caption(), L"Details");
    }
    EXPECT_EQ(W().Button1.Caption->Caption(), L"Scan");
}

TEST_F(CleanerWindow, StopAnsweredNoLetsTheScanGoOn) {
    W().Show();
    bool asked = false;
    // The first busy step answers No to the Stop question. The scan must then run to the end, and
    // the last row's label must match its counter.
    WhileBusy([&] {
        if (asked) return;
        asked = true;
        AnswerConfirmation(false);
        ClickOn(*W().Button1.A);
    });
    ClickOn(*W().Button1.A);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(Form2a->State.ScanDone);
    EXPECT_EQ(W().RowCountLabel[6]->Caption(), base::IntToStr(RowItemCount(Form2a->State, 7)) + L" items found")
        << "the last phase ran";
}

TEST_F(CleanerWindow, CloseAndEscAreRefusedWhileBusy) {
    bool tried = false, visibleAfterScan = false;
    // ShowModal blocks the test, so every step runs in a handler that fires once the window is
    // visible.
    WhenReady([] { return Form2a->Visible(); }, [&] {
        WhileBusy([&] {
            if (tried) return;
            tried = true;
            // Escape and the Close button are both tried in the first busy step, while the scan is
            // running.
            PressKey(W().Handle(), VK_ESCAPE);
            ClickOn(*W().Button3.A);
        });
        ClickOn(*W().Button1.A);
        // The hook is cleared and pending messages are pumped before visibility is read, so a
        // close that had been deferred would take effect before the check.
        ui::App().OnProcessMessages = nullptr;
        Pump();
        visibleAfterScan = W().Visible();
        // Clicking Close's caption after the scan must close the window, which lets ShowModal
        // return.
        ClickOn(*W().Button3.Caption);
    });
    W().ShowModal();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(visibleAfterScan) << "a close refused during the scan does not go through after it";
    EXPECT_FALSE(W().Visible()) << "Close works once the scan is over";
}

// Hover is checked in the first busy step: Fix and Close must not take the hover look during a
// scan, while Stop does.
TEST_F(CleanerWindow, HoverOfFixAndCloseWaitsWhileBusy) {
    W().Show();
    bool checked = false;
    WhileBusy([&] {
        if (checked) return;
        checked = true;
        MoveOnto(*W().Button2.A);
        EXPECT_FALSE(W().Button2.Hovered());
        EXPECT_EQ(W().Button2.Caption->FontColor(), BusyCaptionColor);
        MoveOnto(*W().Button1.A);
        EXPECT_TRUE(W().Button1.Hovered()) << "Stop keeps its hover look";
        MoveOnto(*W().Button3.Caption);
        EXPECT_FALSE(W().Button3.Hovered());
        // The point 10,300 is treated as window background. Moving there drops Stop's hover and
        // must leave the grey busy colour on Close.
        MouseMove(W(), 10, 300);
        EXPECT_FALSE(W().Button1.Hovered());
        EXPECT_EQ(W().Button3.Caption->FontColor(), BusyCaptionColor) << "the background keeps the grey";
    });
    ClickOn(*W().Button1.A);
    EXPECT_TRUE(checked);
    // Once the scan is over, Fix hovers again and returns to black when the mouse leaves it.
    MoveOnto(*W().Button2.A);
    EXPECT_TRUE(W().Button2.Hovered());
    MouseMove(W(), 10, 300);
    EXPECT_FALSE(W().Button2.Hovered());
    EXPECT_EQ(W().Button2.Caption->FontColor(), ui::clBlack);
}

TEST_F(CleanerWindow, FixAsksForAScanFirstAndDoesNothingWhileBusy) {
    W().Show();
    std::wstring message;
    AnswerInformation(message);
    // Without a scan, Fix only asks the user to scan.
    ClickOn(*W().Button2.A);
    EXPECT_EQ(message, L"Please click \"Scan\" button.");

    // The scan is marked done while TotalCount is still zero in a fresh window, so Fix reports
    // that there is nothing to fix. This time the click goes to the caption part.
    Form2a->State.ScanDone = true;
    AnswerInformation(message);
    ClickOn(*W().Button2.Caption);
    EXPECT_EQ(message, L"No problems found in your system!");

    // While the window is busy, Fix must do nothing. A short pump gives any message the chance to
    // appear before the test checks that none did.
    Form2a->State.Busy = true;
    ClickOn(*W().Button2.A);
    PumpFor(100);
    EXPECT_FALSE(InformationShown());
}

// ---- With the scan routines over the real registry of the test prefix, and entries of the test's own.

namespace {

// Key constants such as SharedDllsKey begin with a backslash, but Planted and the registry helpers
// take paths without one. substr(1) throws std::out_of_range on an empty string.
std::wstring NoLeadingBackslash(const std::wstring& key) { return key.substr(1); }

}  // namespace

TEST_F(CleanerWindow, EachRowShowsItsCountAsItsPhaseEnds) {
    const std::wstring u = UniqueName(L"ztwin");
    // Running ScanSharedDlls alone over the prefix gives a baseline, so the row-2 label can be
    // predicted as that baseline plus the one planted value.
    scantest::ResetScanState(Form2a->State);
    ScanSharedDlls(Form2a->State);
    const int sharedDllsOfThePrefix = Form2a->State.SharedDllCount;
    // Busy is cleared so the window starts idle when it is shown.
    Form2a->State.Busy = false;

    scantest::Planted planted;
    const std::wstring dll = L"C:\\" + u + L"\\gone.dll";
    planted.Dword(HKEY_LOCAL_MACHINE, NoLeadingBackslash(SharedDllsKey), dll, 1);
    // An extension key without any value: the classes-root scan counts it for row 3 in row 4's phase.
    planted.Key(HKEY_CLASSES_ROOT, L"." + u);

    W().Show();
    // This takes the extension counter at the moment row 4 starts, which is the value row 3's
    // label shows. If row 3 ended at 4, the label reads "4 items found", and the classes-root key
    // later raises the counter to 5.
    int extensionsWhenRow3Ended = -1;
    WhileBusy([&] {
        if (extensionsWhenRow3Ended < 0 && W().RowCaption[3]->FontColor() == RunningRowColor)
            extensionsWhenRow3Ended = Form2a->State.ExtensionCount;
    });
    ClickOn(*W().Button1.A);

    EXPECT_EQ(W().RowCountLabel[1]->Caption(), base::IntToStr(sharedDllsOfThePrefix + 1) + L" items found");
    EXPECT_EQ(W().RowCountLabel[2]->Caption(), base::IntToStr(extensionsWhenRow3Ended) + L" items found");
    EXPECT_EQ(Form2a->State.ExtensionCount, extensionsWhenRow3Ended + 1)
        << "the classes root's item counts for row 3 and in the total, not in row 3's label";
    EXPECT_EQ(Form2a->State.TotalCount, SumOfCounters(Form2a->State));
    // The test's two findings come out in scan order: the shared-library value from row 2, then
    // the classes-root key.
    const auto ours = scantest::FindingsWith(Form2a->State, u);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].Item, ValueItem(HKEY_LOCAL_MACHINE, SharedDllsKey, dll));
    EXPECT_EQ(ours[1].Item, L"[HKCR]\\." + u);
    EXPECT_EQ(W().InfoLabel->Caption(), L"That to fix these items please click \"Fix\" button.");
}

// A scan asks the disk once per path: a file that appears while it runs is not seen before the
// next scan, which forgets the last one's answers. A routine run alone asks the disk every time.
TEST_F(CleanerWindow, EachScanAsksTheDiskOncePerPathAndTheNextScanAfresh) {
    const std::wstring u = UniqueName(L"ztwin");
    const std::wstring dll = dir_.Path() + u + L".dll";
    scantest::Planted planted;
    // Row 1 tests the path for the program path entry, row 2 again for the library count.
    planted.String(HKEY_LOCAL_MACHINE, NoLeadingBackslash(AppPathsKey) + L"\\" + u + L".exe", L"", dll);
    planted.Dword(HKEY_LOCAL_MACHINE, NoLeadingBackslash(SharedDllsKey), dll, 1);
    const std::wstring programPath = KeyItem(HKEY_LOCAL_MACHINE, std::wstring(AppPathsKey) + L"\\" + u + L".exe");

    W().Show();
    WhileBusy([&] {
        // The file is made once row 1 has reported the app path, so row 2 asks about it only after
        // it exists. The FileExists check keeps it from being made again on every step.
        if (!Unit2a::FileExists(dll) && Form2a->State.FoundList.IndexOf(programPath) >= 0) dir_.MakeFile(u + L".dll");
    });
    ClickOn(*W().Button1.A);
    ASSERT_TRUE(Unit2a::FileExists(dll)) << "made during the scan";
    // Both findings remain even though the file now exists, so row 2 reused row 1's answer. After
    // the scan, Answers is no longer active.
    EXPECT_EQ(scantest::FindingsWith(Form2a->State, u).size(), 2u) << "the path was asked of the disk once";
    EXPECT_FALSE(Form2a->State.Answers.Active());

    // A second scan asks the disk again, finds the file, and reports neither entry.
    ClickOn(*W().Button1.A);
    EXPECT_EQ(scantest::FindingsWith(Form2a->State, u).size(), 0u);
}

TEST_F(CleanerWindow, StopConfirmedInRow3LeavesTheEarlierResultsAndAWholeScript) {
    const std::wstring u = UniqueName(L"ztwin");
    scantest::Planted planted;
    // Extension keys without subkeys, which the row 3 scan would report, so that its phase has steps.
    for (int i = 0; i < 3; ++i) planted.Key(HKEY_CURRENT_USER, NoLeadingBackslash(FileExtsKey) + L"\\." + u + base::IntToStr(i));
    W().Show();
    bool asked = false;
    WhileBusy([&] {
        // The Stop is timed for row 3 (index 2), so rows 1 and 2 finish and every later row must
        // stay at zero.
        if (asked || W().RowCaption[2]->FontColor() != RunningRowColor) return;
        asked = true;
        AnswerConfirmation(true);
        ClickOn(*W().Button1.A);
    });
    ClickOn(*W().Button1.A);
    ASSERT_TRUE(asked);

    EXPECT_TRUE(Form2a->State.ScanDone);
    EXPECT_FALSE(Form2a->State.Busy);
    EXPECT_EQ(W().RowCountLabel[0]->Caption(), base::IntToStr(Form2a->State.ProgramPathCount) + L" items found");
    EXPECT_EQ(W().RowCountLabel[1]->Caption(), base::IntToStr(Form2a->State.SharedDllCount) + L" items found");
    for (int row = 3; row <= RowCount; ++row) {
        EXPECT_EQ(W().RowCountLabel[row - 1]->Caption(), L"0 items found") << "row " << row;
        EXPECT_EQ(RowItemCount(Form2a->State, row), 0) << "row " << row << " tested nothing after the Stop";
    }
    for (int i = 0; i < RowCount; ++i) {
        EXPECT_EQ(W().RowCaption[i]->FontColor(), Grey);
        EXPECT_EQ(W().RowLink[i]->Caption(), L"Details");
        EXPECT_TRUE(W().RowLink[i]->Enabled());
    }
    // Only rows 1 and 2 add to the total, and every counted item must come with its whole block in
    // the findings, one finding per counted item.
    EXPECT_EQ(Form2a->State.TotalCount, Form2a->State.ProgramPathCount + Form2a->State.SharedDllCount);
    EXPECT_EQ(static_cast<int>(scantest::AllFindings(Form2a->State).size()), Form2a->State.TotalCount)
        << "each item with its whole block";
    EXPECT_TRUE(scantest::FindingsWith(Form2a->State, u).empty());
    EXPECT_EQ(W().InfoLabel->Caption(), Form2a->State.TotalCount > 0
                                            ? L"That to fix these items please click \"Fix\" button."
                                            : L"No problems found in your system!");
}

TEST_F(CleanerWindow, AFixRemovesTheFindingsAndResetsTheWindow) {
    W().Show();
    // What the prefix itself holds is excluded, so the fix touches the test's entries only.
    ClickOn(*W().Button1.A);
    Form2a->State.FoundList.SaveToFile(dir_.Path() + L"Exclusions.txt");

    const std::wstring u = UniqueName(L"ztwin");
    scantest::Planted planted;
    const std::wstring dll = L"C:\\" + u + L"\\gone.dll";
    const std::wstring extKey = NoLeadingBackslash(FileExtsKey) + L"\\." + u;
    planted.Dword(HKEY_LOCAL_MACHINE, NoLeadingBackslash(SharedDllsKey), dll, 1);
    planted.Key(HKEY_CURRENT_USER, extKey);
    ClickOn(*W().Button1.A);
    ASSERT_EQ(scantest::FindingsWith(Form2a->State, u).size(), 2u);

    bool fixingLook = true, sawFixing = false;
    // Every busy step of the fix must show the fixing status, while the button keeps "Scan" and
    // the links keep "Details".
    WhileBusy([&] {
        sawFixing = true;
        fixingLook = fixingLook && W().InfoLabel->Caption() == L"Fixing. Please wait..." &&
                     W().Button1.Caption->Caption() == L"Scan" && W().RowLink[0]->Caption() == L"Details";
    });
    std::wstring result;
    bool statusShowedResult = false;
    // The status line is read inside the answer callback, while the result message is still up.
    AnswerInformation([&](const std::wstring& text) {
        result = text;
        statusShowedResult = W().InfoLabel->Caption() == result;
    });
    ClickOn(*W().Button2.A);
    EXPECT_TRUE(sawFixing);
    EXPECT_TRUE(fixingLook);
    EXPECT_EQ(result, AllFixedText);
    EXPECT_TRUE(statusShowedResult) << "the status line shows the result while the message is up";
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, NoLeadingBackslash(SharedDllsKey), dll));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, extKey));

    // After a fix the window looks freshly shown: zero counts, hint links, the scan prompt, and an
    // empty FoundList.
    for (int i = 0; i < RowCount; ++i) {
        EXPECT_EQ(W().RowCountLabel[i]->Caption(), L"0 items found");
        EXPECT_EQ(W().RowLink[i]->Caption(), L"What is this?");
    }
    EXPECT_EQ(W().InfoLabel->Caption(), L"Please click \"Scan\" button.");
    EXPECT_FALSE(Form2a->State.ScanDone);
    EXPECT_FALSE(Form2a->State.Busy);
    EXPECT_EQ(Form2a->State.FoundList.Count(), 0);

    std::wstring again;
    AnswerInformation(again);
    // A second Fix asks for a scan again, and row 1's link opens the hint once more instead of the
    // details.
    ClickOn(*W().Button2.A);
    EXPECT_EQ(again, L"Please click \"Scan\" button.");
    WhenReady(HintShown, [] { ClickOn(*Unit2c::Form2c->Button1.A); });
    ClickOn(*W().RowLink[0]);
}

// The whole scan over what Wine itself wrote into the prefix, plus a few entries of the test's own
// whose names need escaping. The prefix's registry editor imports the script, aimed at a mirror of
// every found entry below a scratch key: each entry the script names goes, and what stands beside
// it stays.
TEST_F(CleanerWindow, TheRegistryEditorReadsTheWholeScriptOfAScan) {
    const std::wstring u = UniqueName(L"ztwin");
    scantest::Planted planted;
    planted.Dword(HKEY_LOCAL_MACHINE, NoLeadingBackslash(SharedDllsKey), L"C:\\" + u + L"\\a\"b\\c.dll", 1);
    planted.String(HKEY_CURRENT_USER, RegUnit::RunKey, L"zt \"q\" \\ " + u, L"\"C:\\" + u + L"\\gone.exe\" /x");
    planted.String(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\" + u + L"\\.Current", L"",
                   L"C:\\" + u + L"\\gone.wav");
    W().Show();
    ClickOn(*W().Button1.A);
    ASSERT_FALSE(Form2a->State.Busy);
    const auto findings = scantest::AllFindings(Form2a->State);
    ASSERT_EQ(scantest::FindingsWith(Form2a->State, u).size(), 3u);

    // Each found entry is rebuilt below the scratch key at base + RootName + KeyPath, with a
    // sibling value ending in " (keep)" that the script must not touch.
    ScratchKey mirror;
    const std::wstring base = mirror.Path() + L"\\";
    enum class Kind { Key, Value, DefaultValue };
    struct Expectation {
        Kind What;
        std::wstring Key, Name;
    };
    std::vector<Expectation> expected;
    base::StringList script;
    StartScript(script);
    for (const auto& finding : findings) {
        const ParsedItem item = ParseFoundItem(finding.Item);
        ASSERT_TRUE(item.Valid) << finding.Item;
        ASSERT_FALSE(finding.Block.empty());
        const std::wstring key = base + item.RootName + item.KeyPath;
        // The deletion kind is read from the block. A first line starting with "[-" deletes a key;
        // a two-line block whose second line is "@=-" deletes the default value; anything else
        // deletes a named value.
        if (base::StartsWith(finding.Block[0], L"[-")) {
            // A key to be deleted is given a child key with a value, so the import must remove a
            // whole subtree and not just an empty key.
            WriteString(HKEY_CURRENT_USER, key + L"\\child", L"v", L"x");
            expected.push_back({Kind::Key, key, L""});
        } else if (finding.Block.size() == 2 && finding.Block[1] == L"@=-") {
            WriteString(HKEY_CURRENT_USER, key, L"", L"x");
            expected.push_back({Kind::DefaultValue, key, L""});
        } else {
            ASSERT_TRUE(item.IsValue) << finding.Item;
            WriteString(HKEY_CURRENT_USER, key, item.ValueName, L"x");
            expected.push_back({Kind::Value, key, item.ValueName});
        }
        WriteString(HKEY_CURRENT_USER, key, expected.back().Name + L" (keep)", L"x");
        // Each header line is moved under the mirror. For "[-HKEY_CLASSES_ROOT\X]", substr(2)
        // drops "[-" and the line becomes "[-HKEY_CURRENT_USER\" + base + "HKEY_CLASSES_ROOT\X]".
        // Value lines pass through unchanged.
        for (const auto& line : finding.Block) {
            if (base::StartsWith(line, L"[-"))
                script.Add(L"[-HKEY_CURRENT_USER\\" + base + line.substr(2));
            else if (base::StartsWith(line, L"["))
                script.Add(L"[HKEY_CURRENT_USER\\" + base + line.substr(1));
            else
                script.Add(line);
        }
        // A blank line closes each block, as the blank line after the header does.
        script.Add(L"");
    }
    const std::wstring file = dir_.Path() + L"mirror.reg";
    ASSERT_TRUE(SaveScript(script, file));
    // /s is the registry editor's silent import switch, and the quoted path keeps spaces in the
    // scratch folder intact.
    ASSERT_TRUE(StartRegistryEditor(Form2a->State.Env.WinDir, Form2a->State.Env.IsWow64, L"/s " + QuoteArgument(file))
                    .Finished);

    // A keep value that sits on or under a deleted key goes with that key, so it is not checked.
    // Both paths are upper-cased with a trailing backslash, so "A\B" covers "a\b\c" but not
    // "A\BC".
    auto underDeletedKey = [&](const std::wstring& key) {
        for (const auto& e : expected)
            if (e.What == Kind::Key && base::StartsWith(base::UpperAscii(key + L"\\"), base::UpperAscii(e.Key + L"\\")))
                return true;
        return false;
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(::testing::PrintToString(e.Key + L" / " + e.Name));
        switch (e.What) {
            case Kind::Key: EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, e.Key)); break;
            case Kind::DefaultValue: EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, e.Key, L"")); break;
            case Kind::Value: EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, e.Key, e.Name)); break;
        }
        if (!underDeletedKey(e.Key)) {
            EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, e.Key, e.Name + L" (keep)"));
        }
    }
}

TEST_F(CleanerWindow, StopConfirmedDuringAFixRemovesNothing) {
    ScratchKey scratch;
    const std::wstring key = L"\\" + scratch.Path() + L"\\dead";
    CreateKey(HKEY_CURRENT_USER, key.substr(1));
    W().Show();
    // A single hand-made finding is put on the program-path row, and TotalCount is then recomputed
    // to match it, so Fix has exactly one key to delete.
    AppendFinding(Form2a->State, Form2a->State.ProgramPathCount, KeyItem(HKEY_CURRENT_USER, key),
                  KeyDeletionBlock(HKEY_CURRENT_USER, key));
    Form2a->State.TotalCount = SumOfCounters(Form2a->State);
    Form2a->State.ScanDone = true;

    bool asked = false;
    std::wstring buttonWhileAsked;
    WhileBusy([&] {
        if (asked) return;
        asked = true;
        // During a fix, Button1 still reads "Scan", yet clicking it in the busy step asks the Stop
        // question.
        buttonWhileAsked = W().Button1.Caption->Caption();
        AnswerConfirmation(true);
        ClickOn(*W().Button1.A);
    });
    std::wstring result;
    AnswerInformation(result);
    ClickOn(*W().Button2.A);
    ASSERT_TRUE(asked);
    EXPECT_EQ(buttonWhileAsked, L"Scan");
    EXPECT_EQ(result, FixCancelledText);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.substr(1)));
    EXPECT_FALSE(Form2a->State.ScanDone) << "the window is reset as after every fix";
    EXPECT_FALSE(Form2a->State.Busy);
}

TEST_F(CleanerWindow, AFixWhoseRegistryEditorCannotStartRemovesNothingAndSaysWhy) {
    ScratchKey scratch;
    const std::wstring key = L"\\" + scratch.Path() + L"\\dead";
    CreateKey(HKEY_CURRENT_USER, key.substr(1));
    W().Show();
    AppendFinding(Form2a->State, Form2a->State.ProgramPathCount, KeyItem(HKEY_CURRENT_USER, key),
                  KeyDeletionBlock(HKEY_CURRENT_USER, key));
    Form2a->State.TotalCount = SumOfCounters(Form2a->State);
    Form2a->State.ScanDone = true;
    // The real process starter is kept so that it can be put back right after the click, before
    // any check runs.
    const EditorProcessStart realStart = CreateEditorProcess;
    CreateEditorProcess = [](const wchar_t*, wchar_t*, DWORD, STARTUPINFOW&, PROCESS_INFORMATION&) {
        ::SetLastError(740);  // what the system answers an administrator's program under UAC
        return FALSE;
    };

    // When the environment variable is set, the answer callback pauses four seconds so a watcher
    // can see the message and the status line.
    const bool look = ::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0) != 0;
    std::wstring result, statusLine;
    AnswerInformation([&](const std::wstring& text) {
        if (look) PumpFor(4000);
        result = text;
        statusLine = W().InfoLabel->Caption();
    });
    ClickOn(*W().Button2.A);
    CreateEditorProcess = realStart;
    const std::wstring expected = L"Fix failed: the registry editor needs administrator rights.";
    EXPECT_EQ(result, expected);
    EXPECT_EQ(statusLine, expected);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.substr(1)));
    // A failed start must leave no Exclusions.txt in the data folder.
    EXPECT_FALSE(testsupport::FileExists(dir_.Path() + L"Exclusions.txt"));
    EXPECT_FALSE(Form2a->State.ScanDone) << "the window is reset as after every fix";
}

// A scan or a fix that fails halfway (as when memory runs out) leaves the window usable: idle, with
// nothing to fix until the next scan, and the user told so in one line.
TEST_F(CleanerWindow, AScanOrAFixThatFailsLeavesTheWindowUsable) {
    W().Show();
    // Idle here means no work and nothing to fix: not busy, not done, an empty FoundList, black
    // Fix and Close, grey rows, enabled hint links, and the scan prompt.
    auto expectIdle = [this] {
        EXPECT_FALSE(Form2a->State.Busy);
        EXPECT_FALSE(Form2a->State.ScanDone);
        EXPECT_EQ(Form2a->State.FoundList.Count(), 0);
        EXPECT_EQ(W().Button1.Caption->Caption(), L"Scan");
        EXPECT_EQ(W().Button2.Caption->FontColor(), ui::clBlack);
        EXPECT_EQ(W().Button3.Caption->FontColor(), ui::clBlack);
        for (int i = 0; i < RowCount; ++i) {
            EXPECT_EQ(W().RowCaption[i]->FontColor(), Grey);
            EXPECT_TRUE(W().RowLink[i]->Enabled());
            EXPECT_EQ(W().RowLink[i]->Caption(), L"What is this?");
        }
        EXPECT_EQ(W().InfoLabel->Caption(), L"Please click \"Scan\" button.");
    };
    std::wstring told;
    {
        // The FailWhen lives only inside this block, so its condition (the window being busy) can
        // no longer trigger a failure in the later steps.
        FailWhen fail([] { return Form2a->State.Busy; });
        AnswerInformation(told);
        ClickOn(*W().Button1.A);
        // The failure must really have happened during the scan. The user then sees
        // CommandFailedText, and the window is idle again.
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    expectIdle();

    ScratchKey scratch;
    const std::wstring key = L"\\" + scratch.Path() + L"\\dead";
    CreateKey(HKEY_CURRENT_USER, key.substr(1));
    // The fix case reuses the one-key finding. The key must still exist after the failure, and the
    // window must be idle once more.
    AppendFinding(Form2a->State, Form2a->State.ProgramPathCount, KeyItem(HKEY_CURRENT_USER, key),
                  KeyDeletionBlock(HKEY_CURRENT_USER, key));
    Form2a->State.TotalCount = SumOfCounters(Form2a->State);
    Form2a->State.ScanDone = true;
    told.clear();
    {
        FailWhen fail([] { return Form2a->State.Busy; });
        AnswerInformation(told);
        ClickOn(*W().Button2.A);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.substr(1)));
    expectIdle();
    W().Close();
    EXPECT_FALSE(W().Visible()) << "and it closes";
}
