// The "Worked programs" window against real processes of the prefix: copies of the sleeper
// program started under names of the test's choosing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Sleepers.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "shell/Processes.h"
#include "shell/Unit1b.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "ui/Application.h"

using namespace testsupport;
using shelltest::Running;
using shelltest::Sleepers;
using Unit1b::TForm1b;
using Unit5a::Form5a;
using Unit5b::Form5b;

namespace {

// Ended with exit code 1: a failure, and not 259, which reads as "still active" to whoever waits.
bool EndedWithCode1(HANDLE process) {
    // Waits up to five seconds. A process still running then, or one that ended with any other
    // code, gives false.
    DWORD code = 0;
    return ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0 && ::GetExitCodeProcess(process, &code) &&
           code == 1;
}

class RunningPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        // The message forms are made before the window so that its questions and notices have
        // somewhere to show.
        MakeMessageWindows();
        form = ui::MakeForm<TForm1b>();
    }
    void TearDown() override {
        // The hook is cleared first so that it cannot run while the form is hidden and freed.
        ui::App().OnProcessMessages = nullptr;
        form->Hide();
        form->Free();
        // Freeing the form is expected to reset the global Form1b.
        EXPECT_EQ(Unit1b::Form1b, nullptr);
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
    }

    // Names match column 0 exactly, letter case included; the rows come back in list order.
    std::vector<int> RowsOf(const std::wstring& name) const {
        std::vector<int> rows;
        for (int row = 0; row < form->InfoList->RowCount(); ++row)
            if (form->InfoList->Cell(0, row) == name) rows.push_back(row);
        return rows;
    }
    std::vector<std::wstring> PrioritiesOf(const std::wstring& name) const {
        std::vector<std::wstring> texts;
        // Column 1 holds the priority text, read in the same row order as RowsOf.
        for (int row : RowsOf(name)) texts.push_back(form->InfoList->Cell(1, row));
        return texts;
    }
    // Selects the first row of the name, as a click on it does.
    void Select(const std::wstring& name) {
        auto rows = RowsOf(name);
        ASSERT_FALSE(rows.empty()) << testing::PrintToString(name) << " is not listed";
        form->InfoList->SetRow(rows.front());
    }
    // BM_CLICK toggles the box through its click handler, as a user's click does; calling it twice
    // unticks the box again.
    void TickSystemPrograms() { ::SendMessageW(form->CheckBox1->Handle(), BM_CLICK, 0, 0); }

    // Holds the renamed copies of the sleeper program for this test.
    ScratchDir dir;
    TForm1b* form = nullptr;
};

using Texts = std::vector<std::wstring>;

}  // namespace

TEST(RunningProgramsTable, SystemNamesInAnyCaseAndPriorityTexts) {
    // The table holds 14 names, stored in upper case; the checks below index its first and last
    // entries.
    ASSERT_EQ(Unit1b::SystemProcessCount, 14);
    EXPECT_STREQ(Unit1b::SystemProcesses[0], L"SYSTEM");
    EXPECT_STREQ(Unit1b::SystemProcesses[13], L"[SYSTEM PROCESS]");
    // Matching ignores letter case but needs the whole name: no extension, a trailing space or a
    // different extension all fail.
    for (const wchar_t* name : {L"explorer.exe", L"SvcHost.EXE", L"[System Process]", L"System", L"wmiprvse.exe"})
        EXPECT_TRUE(Unit1b::IsSystemProcess(name)) << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"explorer", L"explorer.exe ", L"SYSTEM.EXE", L"", L"winlogon.com"})
        EXPECT_FALSE(Unit1b::IsSystemProcess(name)) << testing::PrintToString(std::wstring(name));

    struct Case {
        DWORD priorityClass;
        const wchar_t* text;
    };
    // Only the three exact classes get a text. Idle, below normal, above normal, zero and combined
    // bits all give an empty string.
    const Case cases[] = {
        {NORMAL_PRIORITY_CLASS, L"Normal"},       {HIGH_PRIORITY_CLASS, L"High"},
        {REALTIME_PRIORITY_CLASS, L"Real"},       {IDLE_PRIORITY_CLASS, L""},
        {BELOW_NORMAL_PRIORITY_CLASS, L""},       {ABOVE_NORMAL_PRIORITY_CLASS, L""},
        {0, L""},                                 {NORMAL_PRIORITY_CLASS | HIGH_PRIORITY_CLASS, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Unit1b::PriorityText(c.priorityClass), c.text) << c.priorityClass;
}

TEST(RunningProgramsTable, TheSelectionFollowsItsProgramAndFallsBackToItsRow) {
    using Names = std::vector<std::wstring>;
    const struct {
        Names names;
        const wchar_t* selectedName;
        int selectedRow;
        int expected;
    } cases[] = {
        {{L"a.exe", L"c.exe", L"d.exe"}, L"c.exe", 2, 1},           // a process above ended
        {{L"a.exe", L"n.exe", L"b.exe", L"c.exe"}, L"b.exe", 1, 2},  // one started above
        {{L"b.exe", L"x.exe", L"b.exe"}, L"b.exe", 2, 2},            // of several, the nearest
        {{L"b.exe", L"x.exe", L"y.exe", L"b.exe"}, L"b.exe", 1, 0},
        {{L"a.exe", L"d.exe"}, L"c.exe", 1, 1},                      // the name is gone: the row
        {{L"a.exe"}, L"c.exe", 3, -1},                               // and the row too
        {{L"A.EXE"}, L"a.exe", 3, -1},                               // names compare exactly
        {{}, L"", 0, -1},
    };
    // Worked case: for names {b, x, y, b} with b selected at row 1, b sits at rows 0 and 3, at
    // distances 1 and 2, so row 0 wins. When the name is gone, the old row is kept if it still
    // exists (row 1 of two names); otherwise the result is -1.
    for (const auto& c : cases)
        EXPECT_EQ(Unit1b::RowAfterRebuild(c.names, c.selectedName, c.selectedRow), c.expected)
            << testing::PrintToString(c.names) << " " << testing::PrintToString(std::wstring(c.selectedName));
}

TEST_F(RunningPrograms, OneCommandRaisesLowersAndEndsEveryProcessOfTheName) {
    // Two processes under one name show that each command acts on every process of the selected
    // name, not only on the selected row.
    Sleepers sleepers(dir, UniqueName(L"zs") + L".exe");
    HANDLE first = sleepers.Start();
    HANDLE second = sleepers.Start();
    form->Show();
    EXPECT_EQ(PrioritiesOf(sleepers.Name()), (Texts{L"Normal", L"Normal"}));

    Select(sleepers.Name());
    ClickOn(*form->Button1Label);
    EXPECT_EQ(::GetPriorityClass(first), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(::GetPriorityClass(second), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    // The list shows the new class right after the click, without waiting for the timer.
    EXPECT_EQ(PrioritiesOf(sleepers.Name()), (Texts{L"High", L"High"})) << "the list is rebuilt at once";

    Select(sleepers.Name());
    ClickOn(*form->Button2Label);
    EXPECT_EQ(::GetPriorityClass(first), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "normal, not below normal";
    EXPECT_EQ(::GetPriorityClass(second), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(PrioritiesOf(sleepers.Name()), (Texts{L"Normal", L"Normal"}));

    std::wstring asked;
    Select(sleepers.Name());
    // Records the question and answers "No".
    AnswerConfirmation(false, asked);
    ClickOn(*form->Button3Label);
    EXPECT_EQ(asked, L"Are you sure you want to unload this program?");
    EXPECT_TRUE(Running(first) && Running(second)) << "\"No\" ends nothing";

    Select(sleepers.Name());
    AnswerConfirmation(true);
    ClickOn(*form->Button3Label);
    // Unload ends the processes with exit code 1, which EndedWithCode1 checks.
    EXPECT_TRUE(EndedWithCode1(first));
    EXPECT_TRUE(EndedWithCode1(second));
    EXPECT_TRUE(RowsOf(sleepers.Name()).empty());
}

TEST_F(RunningPrograms, OnlyNormalHighAndRealtimeShowTheirClass) {
    Sleepers idle(dir, L"zs_idle.exe"), below(dir, L"zs_below.exe"), above(dir, L"zs_above.exe"),
        normal(dir, L"zs_normal.exe"), high(dir, L"zs_high.exe"), realtime(dir, L"zs_real.exe");
    // Start sets any class other than normal after the process is created.
    idle.Start(IDLE_PRIORITY_CLASS);
    below.Start(BELOW_NORMAL_PRIORITY_CLASS);
    above.Start(ABOVE_NORMAL_PRIORITY_CLASS);
    normal.Start();
    high.Start(HIGH_PRIORITY_CLASS);
    realtime.Start(REALTIME_PRIORITY_CLASS);
    form->Show();
    EXPECT_EQ(PrioritiesOf(idle.Name()), Texts{L""});
    EXPECT_EQ(PrioritiesOf(below.Name()), Texts{L""});
    EXPECT_EQ(PrioritiesOf(above.Name()), Texts{L""});
    EXPECT_EQ(PrioritiesOf(normal.Name()), Texts{L"Normal"});
    EXPECT_EQ(PrioritiesOf(high.Name()), Texts{L"High"});
    EXPECT_EQ(PrioritiesOf(realtime.Name()), Texts{L"Real"});
}

TEST_F(RunningPrograms, SystemNamesInAnyCaseAreHiddenUntilTheBoxIsTicked) {
    Sleepers svchost(dir, L"SvcHost.EXE"), smss(dir, L"Smss.exe");
    svchost.Start();
    smss.Start();
    form->Show();
    // With the box unticked, no listed name passes the system-name check.
    for (int row = 0; row < form->InfoList->RowCount(); ++row)
        EXPECT_FALSE(Unit1b::IsSystemProcess(form->InfoList->Cell(0, row))) << form->InfoList->Cell(0, row);

    TickSystemPrograms();
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(PrioritiesOf(L"SvcHost.EXE"), Texts{L"Normal"}) << "listed at once, in the system's letter case";
    EXPECT_EQ(PrioritiesOf(L"Smss.exe"), Texts{L"Normal"});

    // Every show starts with the box unticked.
    form->Hide();
    // Showing the window again unticks the box and hides the system programs again.
    form->Show();
    EXPECT_FALSE(form->CheckBox1->Checked());
    EXPECT_TRUE(RowsOf(L"SvcHost.EXE").empty());
}

TEST_F(RunningPrograms, UnloadRefusesSystemProgramsAndNeverEndsTheProgramItself) {
    // The upper-case name counts as a system program because matching ignores letter case.
    Sleepers explorer(dir, L"EXPLORER.EXE");
    HANDLE process = explorer.Start();
    bool asked = false;
    form->Show();
    TickSystemPrograms();

    std::wstring told;
    Select(L"EXPLORER.EXE");
    AnswerInformation(told);
    // Should a confirmation appear, this records it and dismisses it. The test expects it never to
    // appear, so ClearActions at the end removes it.
    WhenReady(ConfirmationShown, [&] {
        asked = true;
        ClickOn(*Form5b->Button1.A);
    });
    ClickOn(*form->Button3Label);
    EXPECT_EQ(told, L"Unload impossible!");
    EXPECT_TRUE(Running(process));

    // The program's own file name protects it in any letter case the system may report.
    const std::wstring ownName = base::ExtractFileName(ui::App().ExeName());
    // A copy named like the test program itself, but in upper case, so that the program's own
    // protection must ignore letter case.
    Sleepers otherCase(dir, base::UpperAscii(ownName));
    HANDLE namesake = otherCase.Start();
    // Rebuilds at once so that the namesake is listed before it is selected.
    form->GetProcessList();
    for (const std::wstring& name : {ownName, otherCase.Name()}) {
        Select(name);
        ClickOn(*form->Button3Label);
    }
    // Gives any queued question or notice time to appear before the checks.
    PumpFor(100);
    EXPECT_TRUE(Running(namesake));
    EXPECT_FALSE(asked) << "no question for a system program or the program itself";
    EXPECT_FALSE(InformationShown());
    ClearActions();
}

// The system's table of names is from older systems: a process the system marks critical (it stops
// when such a process ends) is a system program whatever its name, and one that cannot be opened
// to ask is not ended either.
TEST_F(RunningPrograms, ProcessesTheSystemMarksCriticalAreSystemPrograms) {
    // ProcessIsCritical is a replaceable function object; the real one reports the test process as
    // not critical.
    EXPECT_EQ(Processes::ProcessIsCritical(::GetCurrentProcessId()), std::optional<bool>(false))
        << "asked of the system where it has the function, else none is critical";
    Sleepers critical(dir, UniqueName(L"zk") + L".exe"), namesakes(dir, UniqueName(L"zn") + L".exe");
    HANDLE marked = critical.Start();
    HANDLE plain = namesakes.Start();
    HANDLE unasked = namesakes.Start();
    const DWORD markedId = ::GetProcessId(marked), unaskedId = ::GetProcessId(unasked);
    const auto realQuery = Processes::ProcessIsCritical;
    // Fakes the answers: the marked process is critical, the unasked one cannot be queried, and
    // every other id goes to the real query.
    Processes::ProcessIsCritical = [&](DWORD id) -> std::optional<bool> {
        if (id == markedId) return true;
        if (id == unaskedId) return std::nullopt;
        return realQuery(id);
    };

    form->Show();
    EXPECT_TRUE(RowsOf(critical.Name()).empty()) << "hidden while the box is unticked";
    // Both copies are listed, including the one whose query gives no answer.
    EXPECT_EQ(RowsOf(namesakes.Name()).size(), 2u) << "one that cannot be asked is listed";
    TickSystemPrograms();
    ASSERT_EQ(RowsOf(critical.Name()).size(), 1u);

    std::wstring told;
    Select(critical.Name());
    AnswerInformation(told);
    ClickOn(*form->Button3Label);
    EXPECT_EQ(told, L"Unload impossible!") << "and no question";
    EXPECT_TRUE(Running(marked));

    Select(namesakes.Name());
    AnswerConfirmation(true);
    ClickOn(*form->Button3Label);
    EXPECT_TRUE(EndedWithCode1(plain));
    // The copy that could not be queried survives the unload of its name, while its namesake ends.
    EXPECT_TRUE(Running(unasked));
    // Puts the real query back so that later tests ask the system.
    Processes::ProcessIsCritical = realQuery;
}

// A rebuild that fails halfway (as when memory runs out) leaves the window usable, and the user is
// told in one line.
TEST_F(RunningPrograms, ARebuildThatFailsLeavesTheWindowUsable) {
    Sleepers sleepers(dir, UniqueName(L"zs") + L".exe");
    HANDLE process = sleepers.Start();
    form->Show();
    std::wstring told;
    {
        // The failure is armed only while ListBusy is true, so it strikes inside the rebuild that
        // ticking the box starts.
        FailWhen fail([this] { return form->ListBusy; });
        AnswerInformation(told);
        TickSystemPrograms();
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    // After the failure the busy flag is cleared and the cursor is back to normal, so commands and
    // closing work again.
    EXPECT_FALSE(form->ListBusy);
    EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);

    Select(sleepers.Name());
    ClickOn(*form->Button1Label);
    EXPECT_EQ(::GetPriorityClass(process), static_cast<DWORD>(HIGH_PRIORITY_CLASS)) << "the commands work";
    form->Close();
    EXPECT_FALSE(form->Visible()) << "and it closes";
}

TEST_F(RunningPrograms, RebuildsEverySecondKeepingTheRowAndWaitsWhileBusy) {
    form->Show();
    ASSERT_GT(form->InfoList->RowCount(), 2);
    // The first column is 100 pixels wide, and the timer runs while the window is shown.
    EXPECT_EQ(form->InfoList->ColWidth(0), 100);
    EXPECT_TRUE(form->Timer.Enabled());
    form->InfoList->SetRow(2);
    Sleepers late(dir, UniqueName(L"zs") + L".exe");
    HANDLE process = late.Start();
    // 1600 ms of pumping covers at least one tick of the one-second timer.
    PumpFor(1600);
    EXPECT_EQ(PrioritiesOf(late.Name()), Texts{L"Normal"}) << "the timer rebuilt the list";
    EXPECT_EQ(form->InfoList->Row(), 2) << "the selection keeps its index";

    // While the list is being rebuilt, the commands do nothing and closing is refused.
    bool sawBusy = false;
    // Runs during message processing inside GetProcessList. The first time it sees ListBusy, it
    // tries a raise and a close; both are ignored, so afterwards the priority stays normal and the
    // window stays open.
    ui::App().OnProcessMessages = [&] {
        if (!form->ListBusy || sawBusy) return;
        sawBusy = true;
        Select(late.Name());
        ClickOn(*form->Button1Label);
        form->Close();
    };
    form->GetProcessList();
    ui::App().OnProcessMessages = nullptr;
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(form->ListBusy);
    EXPECT_EQ(::GetPriorityClass(process), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Timer.Enabled());

    form->Close();
    EXPECT_FALSE(form->Visible());
    // A close made while the list is not busy hides the window and stops the timer.
    EXPECT_FALSE(form->Timer.Enabled());
}

// A process above the selected row ends: the selection stays on the chosen program, so that
// "Unload program" cannot end another one.
TEST_F(RunningPrograms, TheSelectionStaysOnItsProgramWhenARowAboveGoes) {
    Sleepers above(dir, UniqueName(L"za") + L".exe"), chosen(dir, UniqueName(L"zb") + L".exe"),
        below(dir, UniqueName(L"zc") + L".exe");
    HANDLE gone = above.Start();
    chosen.Start();
    below.Start();
    form->Show();
    ASSERT_EQ(RowsOf(above.Name()).size(), 1u);
    ASSERT_EQ(RowsOf(chosen.Name()).size(), 1u);
    ASSERT_LT(RowsOf(above.Name()).front(), RowsOf(chosen.Name()).front()) << "listed in the order they started";
    Select(chosen.Name());
    ::TerminateProcess(gone, 0);
    ::WaitForSingleObject(gone, 5000);
    form->GetProcessList();
    EXPECT_TRUE(RowsOf(above.Name()).empty());
    // The selected row moved up with its program instead of keeping its index.
    EXPECT_EQ(form->InfoList->Cell(0, form->InfoList->Row()), chosen.Name());
}

TEST_F(RunningPrograms, EscClosesFromTheGridAndTheWindowButNotFromTheBox) {
    auto shown = [this] { return form->Visible(); };
    bool boxKeptItOpen = false;
    WhenReady(shown, [&] {
        // Esc on the check box leaves ModalResult at mrNone; Esc on the grid closes the window.
        PressKey(form->CheckBox1->Handle(), VK_ESCAPE);
        boxKeptItOpen = form->ModalResult == ui::mrNone;
        PressKey(form->InfoList->Handle(), VK_ESCAPE);
    });
    form->ShowModal();
    EXPECT_TRUE(boxKeptItOpen);
    // The timer stops once the modal show ends.
    EXPECT_FALSE(form->Timer.Enabled());

    const std::function<void()> closers[] = {
        [this] { PressKey(form->Handle(), VK_ESCAPE); },
        [this] { ClickOn(*form->Button4.Caption); },
        [this] { ClickOn(*form->Button4.A); },
    };
    for (const auto& close : closers) {
        // Each closer gets its own modal show.
        WhenReady(shown, close);
        form->ShowModal();
        EXPECT_FALSE(form->Visible());
    }
}

TEST_F(RunningPrograms, SkinStripAndCloseButtonLook) {
    form->Show();
    EXPECT_EQ(PixelOf(*form, 1, 1), RGB(112, 140, 144));
    const int top = form->Top(), left = form->Left();
    // Sends a hit test 200 pixels in from the left edge at the given height below the top.
    auto hitTest = [&](int dy) {
        return ::SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(left + 200, top + dy));
    };
    // Points down to 55 pixels from the top drag the window as a caption; from 56 on, they are
    // client area.
    EXPECT_EQ(hitTest(55), HTCAPTION);
    EXPECT_EQ(hitTest(56), HTCLIENT);

    auto& close = form->Button4;
    EXPECT_EQ(close.Caption->FontColor(), static_cast<COLORREF>(0x666633)) << "until the first hover";
    MoveOnto(*close.Caption);
    EXPECT_TRUE(close.Hovered());
    EXPECT_EQ(close.Caption->FontColor(), ui::clBlue);
    MouseMove(*form, 10, 200);
    EXPECT_FALSE(close.Hovered());
    // Leaving the close button turns its caption black, not back to the colour it had before the
    // first hover.
    EXPECT_EQ(close.Caption->FontColor(), ui::clBlack);
    MoveOnto(*form->Button1Label);
    EXPECT_EQ(form->Button1Label->FontColor(), static_cast<COLORREF>(0x666633)) << "the command links have no hover look";
    // When the environment variable is set, the window stays up four seconds so that a person can
    // look at it.
    if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
}
