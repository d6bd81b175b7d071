// The main window in-process: start-up, the busy flag that pauses its commands and timers, tool
// windows one at a time, the close question, the second start's requests, help, the drag area,
// the hover looks, the manual trim, the memory optimizer's real allocation, the booster and the
// notification-area icon.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"
#include "shared/RegUnit.h"
#include "shared/Unit0.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "Sleepers.h"
#include "shell/Processes.h"
#include "shell/Unit1a.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "ui/Application.h"

using namespace testsupport;
using namespace Unit1a;
using Unit5a::Form5a;
using Unit5b::Form5b;

namespace {

// A stand-in for the tool windows the hub opens.
class ToolForm : public ui::Form {
public:
    // Escape closes the window. The static counter is never reset, so tests compare it before and
    // after a step rather than reading its absolute value.
    ToolForm() : ui::Form(L"TZentrovaTestTool", 200, 100) {
        SetCaption(L"Tool");
        OnKeyDown = [this](WORD& key) {
            if (key == VK_ESCAPE) Close();
        };
        OnDestroy = [] { ++Destroyed; };
    }
    static int Destroyed;
};
int ToolForm::Destroyed = 0;

// One that fails as it is shown, as running out of memory would make it.
class FailingToolForm : public ToolForm {
public:
    FailingToolForm() {
        // Throwing std::bad_alloc from OnShow makes the window fail at the moment it is shown.
        OnShow = [] { throw std::bad_alloc(); };
    }
};

// These slots are passed by reference to ShowToolWindow. The tests expect it to fill a slot while
// its window is open and to set it back to null once the window is released.
ToolForm* ToolWindow = nullptr;
ToolForm* OtherToolWindow = nullptr;
FailingToolForm* FailingToolWindow = nullptr;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ui::App().SetTitle(L"Zentrova");
        MakeMessageWindows();
        // Each test gets a new window, whose state is as at the program's start.
        form = ui::MakeForm<TForm1a>();
        // The Unit1a global points at this test's window, so code that reaches the main window
        // through it sees the fresh instance.
        Form1a = form;
        // The tests run the timers' work themselves.
        form->ProcessTimer.SetEnabled(false);
        form->MemTimer.SetEnabled(false);
    }
    void TearDown() override {
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
        // The hook is dropped before the form is freed, so no lambda that captures a finished
        // test's locals can run again.
        ui::App().OnProcessMessages = nullptr;
        form->Free();
        // Several tests lower or raise this process's priority class; it goes back to normal after
        // each one.
        SetPriorityOf(self, NORMAL_PRIORITY_CLASS);
    }

    // Shows the main window and makes it the foreground window; windows of other test programs on
    // the same display may take the activation for a moment.
    bool ShowInFront() {
        form->Show();
        Pump();
        // Up to 30 tries 100 ms apart, so about three seconds, before giving up.
        for (int i = 0; i < 30 && ::GetForegroundWindow() != form->Handle(); ++i) {
            ::SetForegroundWindow(form->Handle());
            PumpFor(100);
        }
        return ::GetForegroundWindow() == form->Handle();
    }

    // Posts a registered request to the main window and lets the loop take it.
    void Post(UINT message, WPARAM wParam) {
        ::PostMessageW(form->Handle(), message, wParam, 0);
        // Pumping here lets the loop dispatch the posted message, so the caller can check its
        // effect on the next line.
        Pump();
    }

    TForm1a* form = nullptr;
    // The booster tests use this test process as the foreground program that gets raised.
    const DWORD self = ::GetCurrentProcessId();
};

}  // namespace

TEST(MainWindowStart, WritesMissingDefaultsAndHonoursShowMinimized) {
    ui::App().SetTitle(L"Zentrova");
    // The settings key is removed entirely, so the form starts with neither value present.
    testsupport::DeleteKeyTree(HKEY_CURRENT_USER, RegUnit::SettingsKey);
    TForm1a* form = ui::MakeForm<TForm1a>();
    for (const wchar_t* value : {RegUnit::ShowMinimizedValue, RegUnit::DisableMemoryManagementValue}) {
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RegUnit::SettingsKey, value)) << value;
        EXPECT_FALSE(RegUnit::RegReadBool(HKEY_CURRENT_USER, RegUnit::SettingsKey, value)) << value;
    }
    // With ShowMinimized written as false, the main form is shown at start.
    EXPECT_TRUE(ui::App().ShowMainForm);
    EXPECT_TRUE(form->ProcessTimer.Enabled());
    // Intervals are in milliseconds: 500 ms for the process timer and 4 s for the memory timer.
    EXPECT_EQ(form->ProcessTimer.Interval(), 500u);
    EXPECT_TRUE(form->MemTimer.Enabled());
    EXPECT_EQ(form->MemTimer.Interval(), 4000u);
    form->Free();

    // Present values stay as they are; "ShowMinimized" keeps the window from showing at start.
    testsupport::WriteDword(HKEY_CURRENT_USER, RegUnit::SettingsKey, RegUnit::ShowMinimizedValue, 1);
    testsupport::WriteDword(HKEY_CURRENT_USER, RegUnit::SettingsKey, RegUnit::DisableMemoryManagementValue, 1);
    form = ui::MakeForm<TForm1a>();
    EXPECT_FALSE(ui::App().ShowMainForm);
    EXPECT_TRUE(form->TrayIcon.Visible());
    EXPECT_TRUE(RegUnit::RegReadBool(HKEY_CURRENT_USER, RegUnit::SettingsKey, RegUnit::DisableMemoryManagementValue));
    form->Free();
    // The application object is shared by every test, so its ShowMainForm flag is reset, and the
    // key is deleted so later tests start without settings.
    ui::App().ShowMainForm = true;
    testsupport::DeleteKeyTree(HKEY_CURRENT_USER, RegUnit::SettingsKey);
}

TEST_F(MainWindow, CreationSetsFoldersMessagesAndTheFirstReading) {
    EXPECT_EQ(Unit0::ProgramDir, base::ExtractFileDir(ui::App().ExeName()));
    EXPECT_TRUE(base::EndsWith(Unit0::DataDir, L"\\Zentrova\\")) << Unit0::DataDir;
    EXPECT_NE(::GetFileAttributesW(Unit0::DataDir.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(form->State.RestoreMessage, ::RegisterWindowMessageW(L"ZTRRestore"));
    EXPECT_EQ(form->State.CloseMessage, ::RegisterWindowMessageW(L"ZTRClose"));
    EXPECT_NE(form->State.RestoreMessage, form->State.CloseMessage);

    // std::stoi throws on a caption that is not a number, which fails the test.
    EXPECT_GT(std::stoi(form->InfoLabel1b->Caption()), 0) << "running processes";
    EXPECT_EQ(form->InfoLabel3b->Caption(), base::IntToStr(form->State.MemStatus.FreePercent));
    EXPECT_EQ(form->InfoLabel4b->Caption(), L"0") << "the first processor reading has nothing to compare with";
    EXPECT_EQ(form->State.TargetFreePercent, 50);
    EXPECT_EQ(form->State.LastProcess.ProcessID, 0u);
    EXPECT_EQ(form->State.LastProcess.PriorityClass, static_cast<uint32_t>(NORMAL_PRIORITY_CLASS));
    // The start time of the last-process record must be within five seconds of now, so it is set
    // at creation.
    EXPECT_LT(base::SecondsBetween(form->State.LastProcess.Time, base::TimeOfDayNow()), 5);
    EXPECT_TRUE(form->TrayIcon.Visible());
    EXPECT_EQ(form->TrayIcon.Hint(), L"Zentrova");

    // The outline is cut from the background picture when the window shows.
    form->Show();
    // An empty region receives a copy of the window's region; GetWindowRgn returns ERROR when the
    // window has none.
    base::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(form->Handle(), region.Get()), ERROR);
    // The corner (0,0) lies outside the cut outline and (250,200) inside it.
    EXPECT_FALSE(::PtInRegion(region.Get(), 0, 0));
    EXPECT_TRUE(::PtInRegion(region.Get(), 250, 200));
    if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
}

TEST_F(MainWindow, ProcessorLoadOfOneBusyProcessorIsPositive) {
    // One processor kept busy: whatever their number, the load lies between 1 and 100. Reading
    // the summed idle time as one processor's would make it negative on a machine with several.
    const DWORD end = ::GetTickCount() + 400;
    // volatile keeps the compiler from removing the busy loop.
    volatile unsigned spin = 0;
    while (static_cast<int>(end - ::GetTickCount()) > 0) spin = spin + 1;
    const int32_t load = form->GetCpuUsage();
    EXPECT_GE(load, 1);
    EXPECT_LE(load, 100);
}

TEST_F(MainWindow, ShowToolWindowOpensOneWindowAtATime) {
    form->Show();
    // While busy, the call returns at once and the slot stays null.
    form->State.IsBusy = true;
    ShowToolWindow(form->State, ToolWindow);
    EXPECT_EQ(ToolWindow, nullptr) << "refused while busy";
    form->State.IsBusy = false;

    bool busyInside = false, mainDisabled = false, mainStayed = false;
    // This runs inside the first tool window's modal run, while ShowToolWindow has not yet
    // returned.
    WhenReady([] { return ToolWindow && ToolWindow->Visible(); }, [&] {
        busyInside = form->State.IsBusy;
        mainDisabled = !::IsWindowEnabled(form->Handle());
        ShowToolWindow(form->State, OtherToolWindow);
        // The close request of a second start is refused while a tool window is open.
        Post(form->State.CloseMessage, CloseRequest);
        mainStayed = form->Visible();
        PressKey(ToolWindow->Handle(), VK_ESCAPE);
    });
    // The counter is read before the call; the call blocks until the tool window has closed.
    const int destroyed = ToolForm::Destroyed;
    ShowToolWindow(form->State, ToolWindow);
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(mainDisabled);
    EXPECT_EQ(OtherToolWindow, nullptr) << "a second tool window while one is open";
    EXPECT_TRUE(mainStayed);
    EXPECT_FALSE(form->State.IsBusy);
    EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
    // Destruction is deferred until the loop runs, so the count only rises after this Pump.
    Pump();
    EXPECT_EQ(ToolForm::Destroyed, destroyed + 1) << "released and destroyed when the loop ran";
    EXPECT_EQ(ToolWindow, nullptr);
}

// A command that fails halfway (as when memory runs out) leaves the main window usable, and the
// user is told so in one line: a tool window that cannot be shown, the manual trim, and (without
// a message, as no command ran it) the memory optimizer.
TEST_F(MainWindow, ACommandThatFailsLeavesTheWindowUsable) {
    form->Show();
    std::wstring told;
    const int destroyed = ToolForm::Destroyed;
    // Captures the text of the next information window into told and answers it.
    AnswerInformation(told);
    // The std::bad_alloc from OnShow reaches RunCommand, which turns it into the one-line failure
    // message.
    Unit5a::RunCommand([this] { ShowToolWindow(form->State, FailingToolWindow); });
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    EXPECT_FALSE(form->State.IsBusy);
    EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
    Pump();
    EXPECT_EQ(ToolForm::Destroyed, destroyed + 1) << "the window that failed is released";
    EXPECT_EQ(FailingToolWindow, nullptr);
    WhenReady([] { return ToolWindow && ToolWindow->Visible(); }, [] { PressKey(ToolWindow->Handle(), VK_ESCAPE); });
    ShowToolWindow(form->State, ToolWindow);
    EXPECT_EQ(ToolForm::Destroyed, destroyed + 1) << "the next tool window opened";
    Pump();

    told.clear();
    {
        // The failure is triggered once the progress bar is wider than 60 pixels, so the trim
        // fails partway through its steps.
        FailWhen fail([this] { return form->ProgressBar->Width() > 60; });
        AnswerInformation(told);
        ClickOn(*form->InfoLabel3b);
        EXPECT_TRUE(fail.Failed());
    }
    EXPECT_EQ(told, Unit5a::CommandFailedText);
    EXPECT_FALSE(form->State.IsBusy);
    EXPECT_FALSE(form->ProgressBar->Visible());
    // The cursors go back from the hourglass: default on the form, hand point on the circle.
    EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);
    EXPECT_EQ(form->Circle.A->GetCursor(), ui::Cursor::HandPoint);

    {
        // MemDefrag fails as soon as it sets the busy flag. Called directly, it lets
        // std::bad_alloc out, yet it still clears the flag and the cursor.
        FailWhen fail([this] { return form->State.IsBusy; });
        EXPECT_THROW(form->MemDefrag(1), std::bad_alloc);
    }
    EXPECT_FALSE(form->State.IsBusy);
    EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);
    form->InfoLabel3b->SetCaption(L"x");
    // A memory-timer tick after the failure still rewrites the percentage label.
    form->MemTimerEvent();
    EXPECT_NE(form->InfoLabel3b->Caption(), L"x") << "the meters go on";
    form->Button2Click();
    EXPECT_FALSE(form->Visible()) << "and so do the commands";
}

TEST_F(MainWindow, WhileBusyTheCommandsAndTheTimersWorkWait) {
    form->Show();
    form->State.IsBusy = true;
    bool asked = false;
    WhenReady(ConfirmationShown, [&] {
        asked = true;
        ClickOn(*Form5b->Button2.A);
    });
    // Every way into a command is tried while busy: "Close" by button, Escape and menu, then
    // "Minimize", the manual trim and both timers.
    form->Button1Click();
    PressKey(form->Handle(), VK_ESCAPE);
    form->PopupMenu1.Choose(L"Close");
    form->Button2Click();
    form->InfoLabel3bClick();
    form->InfoLabel3b->SetCaption(L"x");
    form->MemTimerEvent();
    // HWnd is cleared so that a boost, had it run, would leave a window recorded here.
    form->State.LastProcess.HWnd = nullptr;
    form->ProcessTimerEvent();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->ProgressBar->Visible()) << "no trim";
    EXPECT_EQ(form->InfoLabel3b->Caption(), L"x") << "no reading";
    EXPECT_EQ(form->State.LastProcess.HWnd, nullptr) << "no boost";
    EXPECT_NE(form->Animation->Left(), 374) << "the dot moved";
    // The question action never ran, so it is cleared here; otherwise TearDown's AllActionsRan
    // check would fail.
    ClearActions();
}

TEST_F(MainWindow, CloseAsksAndNoLeavesEverything) {
    form->Show();
    SetPriorityOf(self, BELOW_NORMAL_PRIORITY_CLASS);
    // This process stands in as the raised program: lowered to below normal first, then raised to
    // high, with its former class recorded in PriorityClass.
    form->State.LastProcess.ProcessID = self;
    form->State.LastProcess.Raised = RaiseToHigh(self, form->State.LastProcess.PriorityClass);
    std::wstring question;
    WhenReady(ConfirmationShown, [&] {
        question = Form5b->InfoLabel->Caption();
        // Button2 of the confirmation window is "No".
        ClickOn(*Form5b->Button2.Caption);
    });
    ClickOn(*form->Button1.Caption);
    EXPECT_EQ(question, L"Are you sure you want to unload the program?");
    EXPECT_TRUE(form->Visible());
    // "No" leaves the boost in place.
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(HIGH_PRIORITY_CLASS)) << "still raised";

    // Escape on the question counts as "No".
    WhenReady(ConfirmationShown, [] { PressKey(Form5b->Handle(), VK_ESCAPE); });
    form->PopupMenu1.Choose(L"Close");
    EXPECT_TRUE(form->Visible());

    // "Yes" closes, and the boosted program gets its class back.
    AnswerConfirmation(true);
    PressKey(form->Handle(), VK_ESCAPE);
    EXPECT_FALSE(form->Visible());
    // Closing gives the boosted program back the class recorded before it was raised.
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
}

// Alt+F4, the system's close command and a close request of the system ask the close question as
// "Close" does; none of the windows carries a system menu.
TEST_F(MainWindow, AltF4AndTheSystemCloseAskFirst) {
    form->Show();
    for (HWND window : {form->Handle(), Form5a->Handle(), Form5b->Handle()})
        EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU, 0) << "no system menu";
    // Alt+F4, a posted SC_CLOSE system command and a posted WM_CLOSE are tried in turn.
    const std::function<void()> ways[] = {
        [this] { PressAltF4(form->Handle()); },
        [this] { ::PostMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); },
        [this] { ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0); },
    };
    for (const auto& way : ways) {
        bool asked = false;
        WhenReady(ConfirmationShown, [&] {
            asked = Form5b->InfoLabel->Caption() == UnloadQuestion;
            ClickOn(*Form5b->Button2.Caption);
        });
        way();
        // The posted requests get up to 50 × 20 ms, one second, for the question to appear.
        for (int i = 0; i < 50 && !asked; ++i) PumpFor(20);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(form->Visible()) << "\"No\" keeps the program";
        // "No" must not leave the application marked as terminated.
        EXPECT_FALSE(ui::App().Terminated());
    }

    // While a tool window is open, the request is refused without a question.
    form->State.IsBusy = true;
    ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    PumpFor(100);
    EXPECT_FALSE(ConfirmationShown());
    EXPECT_TRUE(form->Visible());
    form->State.IsBusy = false;

    // Button1 of the confirmation window is "Yes".
    WhenReady(ConfirmationShown, [] { ClickOn(*Form5b->Button1.Caption); });
    PressAltF4(form->Handle());
    for (int i = 0; i < 50 && form->Visible(); ++i) PumpFor(20);
    EXPECT_FALSE(form->Visible()) << "\"Yes\" unloads";
}

TEST_F(MainWindow, RequestsOfASecondStart) {
    form->Show();
    // A request id paired with the other request's wParam is ignored, and a restore request leaves
    // a shown window shown.
    Post(form->State.CloseMessage, RestoreRequest);
    Post(form->State.RestoreMessage, CloseRequest);
    Post(form->State.RestoreMessage, RestoreRequest);
    EXPECT_TRUE(form->Visible()) << "only the close request with its own wParam closes";

    // A window hidden by "Minimize" stays hidden on the restore request.
    form->Button2Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(form->TrayIcon.Visible());
    Post(form->State.RestoreMessage, RestoreRequest);
    EXPECT_FALSE(form->Visible());

    // The close request asks nothing.
    form->Show();
    bool asked = false;
    WhenReady(ConfirmationShown, [&] {
        asked = true;
        ClickOn(*Form5b->Button2.A);
    });
    // The close request hides the window at once, with no confirmation.
    Post(form->State.CloseMessage, CloseRequest);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(asked);
    // The question action never ran, so it is cleared before TearDown checks it.
    ClearActions();
}

TEST_F(MainWindow, HelpWithoutItsFileSaysSoWhileTheMetersWait) {
    // Precondition: no help file exists in the program folder.
    ASSERT_EQ(::GetFileAttributesW((Unit0::ProgramDir + L"\\Zentrova.chm").c_str()), INVALID_FILE_ATTRIBUTES);
    form->Show();
    std::wstring text, captionAfterTick;
    bool busyWhileShown = false;
    // While the message is shown the busy flag is set, so a memory-timer tick leaves the marker
    // caption in place.
    WhenReady(InformationShown, [&] {
        text = Form5a->InfoLabel->Caption();
        busyWhileShown = form->State.IsBusy;
        form->InfoLabel4b->SetCaption(L"x");
        form->MemTimerEvent();
        captionAfterTick = form->InfoLabel4b->Caption();
        ClickOn(*Form5a->Button1.A);
    });
    // F1 asks for help.
    PressKey(form->Handle(), VK_F1);
    EXPECT_EQ(text, L"Help file not found!");
    EXPECT_TRUE(busyWhileShown);
    EXPECT_EQ(captionAfterTick, L"x");
    EXPECT_FALSE(form->State.IsBusy);

    // Help in the middle of the manual trim leaves the trim's flag set.
    form->State.IsBusy = true;
    AnswerInformation();
    // With the flag already set on entry, help leaves it set on return.
    form->TopButton2Click();
    EXPECT_TRUE(form->State.IsBusy);
}

TEST_F(MainWindow, TheTopLeftRectangleDragsTheWindow) {
    form->Show();
    const int left = form->Left(), top = form->Top();
    auto hitTest = [&](int x, int y) {
        // WM_NCHITTEST takes screen coordinates, so the offsets are added to the window's origin.
        return ::SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(left + x, top + y));
    };
    // The drag area runs from (0,0) to (416,87) inclusive, a 417 × 88 pixel rectangle; one pixel
    // right or below is client area.
    EXPECT_EQ(hitTest(0, 0), HTCAPTION);
    EXPECT_EQ(hitTest(416, 87), HTCAPTION);
    EXPECT_EQ(hitTest(417, 87), HTCLIENT);
    EXPECT_EQ(hitTest(416, 88), HTCLIENT);
    // The top buttons inside that band stay clickable as client area.
    EXPECT_EQ(hitTest(437, 15), HTCLIENT) << "the top buttons";
}

TEST_F(MainWindow, HoverLooksAndTheirPauseWhileBusy) {
    form->Show();
    // Point (250,398) lies over no button, so moving there clears any hover look that is not
    // paused.
    auto background = [&] { MouseMove(*form, 250, 398); };
    const Unit0::ImageButton* pairs[] = {&form->TopButton1, &form->TopButton2, &form->TopButton3,
                                         &form->Button1,    &form->Button2,    &form->Circle};
    const Unit0::ImageButton* previous = nullptr;
    // Moving onto a pair's A part hovers it and un-hovers the pair hovered before.
    for (const Unit0::ImageButton* pair : pairs) {
        MoveOnto(*pair->A);
        EXPECT_TRUE(pair->Hovered());
        if (previous) {
            EXPECT_FALSE(previous->Hovered()) << "one pair at a time";
        }
        previous = pair;
    }
    // The percentage label hovers the circle, yet its own colour stays yellow.
    MoveOnto(*form->InfoLabel3b);
    EXPECT_TRUE(form->Circle.Hovered());
    EXPECT_EQ(form->InfoLabel3b->FontColor(), RGB(255, 255, 0)) << "the percentage keeps its yellow";
    MoveOnto(*form->Button1.Caption);
    EXPECT_EQ(form->Button1.Caption->FontColor(), ui::clBlue);
    // The B part hovers its pair too, and the caption of the pair left behind turns back to black.
    MoveOnto(*form->Button2.B);
    EXPECT_EQ(form->Button2.Caption->FontColor(), ui::clBlue);
    EXPECT_EQ(form->Button1.Caption->FontColor(), ui::clBlack);

    // Busy: "Minimize" and the circle keep whatever look they have.
    form->State.IsBusy = true;
    // While busy, leaving "Minimize" keeps its hover, while "Close" still takes the hover look.
    background();
    EXPECT_TRUE(form->Button2.Hovered());
    MoveOnto(*form->Button1.A);
    EXPECT_TRUE(form->Button1.Hovered());
    EXPECT_TRUE(form->Button2.Hovered());
    form->State.IsBusy = false;
    background();
    EXPECT_FALSE(form->Button2.Hovered());
    EXPECT_EQ(form->Button2.Caption->FontColor(), ui::clBlack);
    // While busy, "Minimize" and the circle take no new hover look either.
    form->State.IsBusy = true;
    MoveOnto(*form->Button2.A);
    MoveOnto(*form->Circle.A);
    EXPECT_FALSE(form->Button2.Hovered());
    EXPECT_FALSE(form->Circle.Hovered());
    // The top buttons keep their hover looks while busy.
    MoveOnto(*form->TopButton2.A);
    EXPECT_TRUE(form->TopButton2.Hovered());
    background();
    EXPECT_FALSE(form->TopButton2.Hovered());
}

TEST_F(MainWindow, ManualTrimRunsItsBarToTheEndWhileEverythingWaits) {
    form->Show();
    std::vector<int> widths;
    std::vector<bool> busy;
    bool hourglass = false;
    // The hook runs on each loop run. It records the bar's width, or −1 while the bar is hidden,
    // together with the busy flag.
    ui::App().OnProcessMessages = [&] {
        widths.push_back(form->ProgressBar->Visible() ? form->ProgressBar->Width() : -1);
        busy.push_back(form->State.IsBusy);
        // The 50th record falls mid-trim. It checks the hourglass on the form and on child
        // controls, then tries a second trim and "Minimize", which both must wait.
        if (widths.size() == 50) {
            hourglass = form->GetCursor() == ui::Cursor::HourGlass &&
                        form->Circle.A->GetCursor() == ui::Cursor::HourGlass &&
                        form->TopButton3.B->GetCursor() == ui::Cursor::HourGlass &&
                        form->InfoLabel1a->GetCursor() == ui::Cursor::HourGlass;
            form->InfoLabel3bClick();
            form->Button2Click();
        }
    };
    ClickOn(*form->InfoLabel3b);
    ui::App().OnProcessMessages = nullptr;

    // 103 records: one loop run before the trim starts, one per step from 0 to 100, and one after
    // the bar is hidden.
    ASSERT_EQ(widths.size(), 103u) << "one loop run before, 101 steps, one after; no second trim";
    EXPECT_EQ(widths[0], 0);
    EXPECT_FALSE(busy[0]);
    for (int step = 0; step <= 100; ++step) {
        EXPECT_EQ(widths[step + 1], ProgressWidth(step)) << step;
        EXPECT_TRUE(busy[step + 1]) << step;
    }
    EXPECT_EQ(widths[102], -1) << "the bar is hidden before the last loop run";
    EXPECT_TRUE(hourglass);
    EXPECT_TRUE(form->Visible()) << "\"Minimize\" waited";
    EXPECT_FALSE(form->State.IsBusy);
    EXPECT_EQ(form->GetCursor(), ui::Cursor::Default);
    EXPECT_EQ(form->Circle.A->GetCursor(), ui::Cursor::HandPoint);
    EXPECT_EQ(form->Button2.Caption->GetCursor(), ui::Cursor::HandPoint);
}

TEST_F(MainWindow, MemDefragFillsAndFreesItsBlock) {
    // Lowering the class first lets the later check prove that MemDefrag leaves the process at
    // normal.
    SetPriorityOf(self, BELOW_NORMAL_PRIORITY_CLASS);
    PROCESS_MEMORY_COUNTERS before{};
    ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &before, sizeof before));
    // 50 % of a 128 MB machine: a 64 MB block, written to the last byte.
    form->State.MemStatus.TotalMB = 128;
    form->State.TargetFreePercent = 50;
    // Zeroing the time lets the later check see MemDefrag write it.
    form->State.LastProcess.Time = 0;
    std::vector<bool> busy;
    std::vector<ui::Cursor> cursors;
    ui::App().OnProcessMessages = [&] {
        busy.push_back(form->State.IsBusy);
        cursors.push_back(form->GetCursor());
    };
    form->MemDefrag(50);
    ui::App().OnProcessMessages = nullptr;

    PROCESS_MEMORY_COUNTERS after{};
    ASSERT_TRUE(::GetProcessMemoryInfo(::GetCurrentProcess(), &after, sizeof after));
    // Writing the 64 MB block to its last byte must raise the peak working set by at least 48 MB,
    // which leaves a margin below the block's size.
    EXPECT_GE(after.PeakWorkingSetSize, before.WorkingSetSize + 48 * 1048576);
    // Once the block is freed, the working set ends less than 32 MB above where it began.
    EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + 32 * 1048576) << "the block is freed";
    // Exactly two loop runs happen. The first sees the hourglass before the flag is set, and the
    // second sees the flag set with the cursor already back to default.
    EXPECT_EQ(busy, (std::vector<bool>{false, true}));
    EXPECT_EQ(cursors, (std::vector<ui::Cursor>{ui::Cursor::HourGlass, ui::Cursor::Default}));
    // The total is read from the system again, which replaces the faked 128.
    EXPECT_GT(form->State.MemStatus.TotalMB, 128u) << "read again";
    EXPECT_EQ(form->State.LastFreePercent, form->State.MemStatus.FreePercent);
    EXPECT_EQ(form->State.TargetFreePercent, NextTargetFreePercent(50, form->State.MemStatus.FreePercent));
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "always normal afterwards";
    EXPECT_LT(base::SecondsBetween(form->State.LastProcess.Time, base::TimeOfDayNow()), 5);
    EXPECT_FALSE(form->State.IsBusy);

    form->State.IsBusy = true;
    // While busy, MemDefrag leaves the zeroed time untouched.
    form->State.LastProcess.Time = 0;
    form->MemDefrag(50);
    EXPECT_EQ(form->State.LastProcess.Time, 0.0) << "nothing while busy";
}

TEST_F(MainWindow, BoosterRaisesTheForegroundProgramAndGivesItsClassBack) {
    ASSERT_TRUE(ShowInFront());
    SetPriorityOf(self, BELOW_NORMAL_PRIORITY_CLASS);
    // A blank record makes this process a new foreground program.
    form->State.LastProcess = TLastProcess{};
    // A load of 10 counts as low, so the new program is raised; the next test uses 90 for high
    // load.
    form->State.CpuUsage = 10;
    form->ProcessTimerEvent();
    EXPECT_EQ(form->State.LastProcess.ProcessID, self);
    EXPECT_EQ(form->State.LastProcess.PriorityClass, static_cast<uint32_t>(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(form->State.LastProcess.Raised) << "held until its class goes back";
    // The recorded file name must match this executable's path, ignoring case.
    EXPECT_TRUE(base::SameText(form->State.LastProcess.FName, ui::App().ExeName()))
        << form->State.LastProcess.FName;
    EXPECT_TRUE(base::EndsWith(form->InfoLabel2b->Caption(), L".exe")) << form->InfoLabel2b->Caption();
    EXPECT_EQ(form->InfoLabel2c->Caption(), L"Zentrova");
    EXPECT_FALSE(form->IconImage->Picture().Empty());

    // Another window of the same program only becomes the window seen.
    ToolForm* other = ui::MakeForm<ToolForm>();
    other->Show();
    Pump();
    ASSERT_EQ(::GetForegroundWindow(), other->Handle());
    form->ProcessTimerEvent();
    EXPECT_EQ(form->State.LastProcess.HWnd, other->Handle());
    EXPECT_EQ(form->State.LastProcess.PriorityClass, static_cast<uint32_t>(BELOW_NORMAL_PRIORITY_CLASS));
    other->Free();

    // The class goes back to below normal, and the Raised flag is cleared.
    form->ReturnLastPriority();
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(form->State.LastProcess.Raised);
}

TEST_F(MainWindow, AtHighLoadTheBoosterRecordsTheNewProgramWithoutRaisingIt) {
    SetPriorityOf(self, NORMAL_PRIORITY_CLASS);
    ScratchDir dir;
    // Starts helper programs from the scratch folder at the given class and returns handles to
    // them.
    shelltest::Sleepers sleepers(dir, L"zt_sleeper.exe");
    HANDLE before = sleepers.Start(IDLE_PRIORITY_CLASS);
    const DWORD beforeId = ::GetProcessId(before);

    TLastProcess& last = form->State.LastProcess;
    last = TLastProcess{};
    last.ProcessID = beforeId;
    // The helper stands in for the program raised before, from idle up to high.
    last.Raised = RaiseToHigh(beforeId, last.PriorityClass);
    form->InfoLabel2b->SetCaption(L"previous");
    // At a load of 90 the new foreground program is recorded but not raised.
    form->State.CpuUsage = 90;
    ASSERT_TRUE(ShowInFront());
    form->ProcessTimerEvent();
    EXPECT_EQ(::GetPriorityClass(before), static_cast<DWORD>(IDLE_PRIORITY_CLASS))
        << "the program before got its class back";
    EXPECT_EQ(last.ProcessID, self);
    EXPECT_FALSE(last.Raised);
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "not raised";
    // At high load the labels keep what they showed for the program before.
    EXPECT_EQ(form->InfoLabel2b->Caption(), L"previous");

    // A program that was not raised gets nothing back when the foreground moves on.
    SetPriorityOf(self, ABOVE_NORMAL_PRIORITY_CLASS);
    form->ReturnLastPriority();
    EXPECT_EQ(PriorityClassOf(self), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
    // The file of another program of the same bitness as this one can be read (under WoW64 too).
    EXPECT_TRUE(base::SameText(ProcessFilePath(beforeId), dir.Path() + L"zt_sleeper.exe"))
        << ProcessFilePath(beforeId);
}

// The system soon gives an ended program's id to another process. The booster holds the program it
// raised and gives the class back through that handle: to it while it runs, whatever its id names
// by then, and to nobody once it has ended.
TEST_F(MainWindow, TheClassGoesBackOnlyToTheProgramThatWasRaised) {
    ScratchDir dir;
    shelltest::Sleepers sleepers(dir, L"zt_sleeper.exe");
    HANDLE raised = sleepers.Start(IDLE_PRIORITY_CLASS);
    HANDLE heir = sleepers.Start(BELOW_NORMAL_PRIORITY_CLASS);
    const DWORD raisedId = ::GetProcessId(raised), heirId = ::GetProcessId(heir);
    // The real opener is saved; the replacement redirects any open of the raised program's id to
    // the heir, as when an ended program's id is reused.
    const auto realOpen = Processes::OpenProcessById;
    auto giveRaisedIdToHeir = [&] {
        Processes::OpenProcessById = [&](DWORD access, DWORD id) { return realOpen(access, id == raisedId ? heirId : id); };
    };
    TLastProcess& last = form->State.LastProcess;

    // The first round keeps the raised program running; the second ends it before its class is
    // given back.
    for (bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the raised program ended" : "the raised program runs");
        Processes::OpenProcessById = realOpen;
        last.ProcessID = raisedId;
        last.Raised = RaiseToHigh(raisedId, last.PriorityClass);
        ASSERT_TRUE(last.Raised);
        EXPECT_EQ(last.PriorityClass, static_cast<uint32_t>(IDLE_PRIORITY_CLASS));
        EXPECT_EQ(::GetPriorityClass(raised), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
        if (ended) shelltest::End(raised);
        giveRaisedIdToHeir();
        form->ReturnLastPriority();
        EXPECT_FALSE(last.Raised);
        // The heir keeps its own class in both rounds, so the class goes back through the held
        // handle and not by id.
        EXPECT_EQ(::GetPriorityClass(heir), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
        if (!ended) {
            // While it runs, the raised program gets its idle class back.
            EXPECT_EQ(::GetPriorityClass(raised), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
        }
    }

    // A process whose class cannot be read is not raised: there would be nothing to give back.
    Processes::OpenProcessById = [&](DWORD access, DWORD id) { return realOpen(access & ~PROCESS_QUERY_INFORMATION, id); };
    uint32_t previous = 0;
    EXPECT_FALSE(RaiseToHigh(heirId, previous));
    Processes::OpenProcessById = realOpen;
    // The heir's class is untouched by the refused raise.
    EXPECT_EQ(::GetPriorityClass(heir), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
}

TEST_F(MainWindow, TheDotCirclesEvenWhileBusy) {
    form->State.IsBusy = true;
    // One tick moves the angle by −20 and puts the dot at (401,111).
    form->ProcessTimerEvent();
    EXPECT_EQ(form->State.AnimationAngle, -20);
    EXPECT_EQ(form->Animation->Left(), 401);
    EXPECT_EQ(form->Animation->Top(), 111);
    // Ticks 2 to 17 make 17 ticks in all, so the angle is 17 × −20 = −340.
    for (int tick = 2; tick <= 17; ++tick) form->ProcessTimerEvent();
    EXPECT_EQ(form->State.AnimationAngle, -340);
    // The 18th tick wraps the angle to 0 instead of −360, and the dot returns to (416,114).
    form->ProcessTimerEvent();
    EXPECT_EQ(form->State.AnimationAngle, 0);
    EXPECT_EQ(form->Animation->Left(), 416);
    EXPECT_EQ(form->Animation->Top(), 114);
}

TEST_F(MainWindow, TheIconBringsAHiddenWindowBackAndCarriesTheMenu) {
    std::vector<std::wstring> captions;
    for (const auto& item : form->PopupMenu1.Items) captions.push_back(item.Caption);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Fix registry problems", L"Clean your system", L"-",
                                                   L"Undo manager", L"Options", L"-", L"Close"}));

    form->Show();
    form->Button2Click();
    EXPECT_FALSE(form->Visible());
    // Left is moved off centre to prove the icon click re-centres the window.
    form->SetLeft(3);
    form->TrayIcon.HandleCallback(WM_LBUTTONUP);
    EXPECT_TRUE(form->Visible());
    // The window is centred as a 500 × 410 window on the primary screen.
    EXPECT_EQ(form->Left(), (::GetSystemMetrics(SM_CXSCREEN) - 500) / 2);
    EXPECT_EQ(form->Top(), (::GetSystemMetrics(SM_CYSCREEN) - 410) / 2);

    // Only the menu and that click belong to the icon: the pointer over it leaves the program's
    // title as its tooltip.
    form->State.LastProcess.FName = L"C:\\Tools\\edit.exe";
    // Moving the pointer over the icon leaves the title as its tooltip even though a program name
    // is recorded.
    form->TrayIcon.HandleCallback(WM_MOUSEMOVE);
    EXPECT_EQ(form->TrayIcon.Hint(), L"Zentrova");
}

// Each command of the hub opens its own tool window modally, with the hub busy meanwhile.
TEST_F(MainWindow, EveryToolCommandOpensItsWindow) {
    const struct {
        const wchar_t* windowClass;
        std::function<void()> command;
    } commands[] = {
        {L"TForm1b", [this] { ClickOn(*form->InfoLabel1a); }},
        {L"TForm6a", [this] { ClickOn(*form->TopButton1.A); }},
        {L"TForm4", [this] { ClickOn(*form->TopButton3.A); }},
        {L"TForm4", [this] { form->PopupMenu1.Choose(L"Options"); }},
        {L"TForm2a", [this] { form->PopupMenu1.Choose(L"Fix registry problems"); }},
        {L"TForm3", [this] { form->PopupMenu1.Choose(L"Clean your system"); }},
        {L"TForm2d", [this] { form->PopupMenu1.Choose(L"Undo manager"); }},
    };
    form->Show();
    for (const auto& c : commands) {
        // The class name is narrowed character by character for the trace; this holds for the
        // ASCII names used here.
        SCOPED_TRACE(testing::Message() << std::string(c.windowClass, c.windowClass + wcslen(c.windowClass)));
        bool seen = false, busyMeanwhile = false;
        const std::wstring windowClass = c.windowClass;
        // Waits for a visible window of that class owned by this process, then posts WM_CLOSE to
        // it from inside the command's modal run.
        WhenReady(
            [windowClass] { return OwnWindowOfClass(windowClass, true) != nullptr; },
            [&] {
                seen = true;
                busyMeanwhile = form->State.IsBusy;
                ::PostMessageW(OwnWindowOfClass(windowClass, true), WM_CLOSE, 0, 0);
            });
        c.command();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(busyMeanwhile);
        EXPECT_FALSE(form->State.IsBusy);
        Pump();
        // With false the lookup must find no window of that class at all once the loop has run.
        EXPECT_EQ(OwnWindowOfClass(c.windowClass, false), nullptr) << "released once the loop ran";
    }
}
