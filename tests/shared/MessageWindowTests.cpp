/*
 * Drives the shared confirmation window (Form5b) and information window (Form5a), which SetUp
 * makes and which stay alive between shows. It checks the answers given by clicks, Esc, WM_CLOSE
 * and Alt+F4, the hover look of the two-part buttons, the draggable top strip, the window's
 * position and skin outline, and a message given while another is open. Because the forms are not
 * released, each test reads Answer, Visible and the label captions after the show returns. A
 * nested message is told apart from the shared window by its handle, since both have the same
 * window class.
 */
#include <gtest/gtest.h>

#include "base/Handle.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "support/MessageWindows.h"
#include "support/UiDriver.h"

using namespace testsupport;
using Unit5a::Form5a;
using Unit5b::Form5b;

namespace {

// The shown window of a nested message: one of the class other than the shared one.
template <class T>
T* NestedWindow(const T* shared) {
    // Returns null while no nested message shows, so callers can poll it as a WhenReady condition.
    HWND found = OwnWindowOfClass(shared->ClassName(), true, shared->Handle());
    return found ? static_cast<T*>(ui::Form::FromHandle(found)) : nullptr;
}

class MessageWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Creates the shared Form5a and Form5b that every test here uses.
        MakeMessageWindows();
    }
    void TearDown() override {
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
    }
};

}  // namespace

TEST_F(MessageWindows, YesAnswersOneAndEveryOtherWayLeavesTwo) {
    WhenReady(ConfirmationShown, [] { ClickOn(*Form5b->Button1.A); });
    EXPECT_TRUE(Unit5b::AskConfirmation(L"Are you sure you want to unload the program?"));
    // An Answer of 1 means "Yes". The window is hidden again but keeps the label text it was shown
    // with.
    EXPECT_EQ(Form5b->Answer, 1);
    EXPECT_FALSE(Form5b->Visible());
    EXPECT_EQ(Form5b->InfoLabel->Caption(), L"Are you sure you want to unload the program?");

    // Covers every way of leaving the window other than "Yes": the "No" caption, Esc, WM_CLOSE and
    // Alt+F4.
    const std::function<void()> others[] = {
        [] { ClickOn(*Form5b->Button2.Caption); },
        [] { PressKey(Form5b->Handle(), VK_ESCAPE); },
        [] { ::SendMessageW(Form5b->Handle(), WM_CLOSE, 0, 0); },
        [] { PressAltF4(Form5b->Handle()); },
    };
    for (const auto& answer : others) {
        // Showing the window again resets the answer of the "Yes" before.
        Form5b->Answer = 1;
        WhenReady(ConfirmationShown, answer);
        EXPECT_FALSE(Unit5b::AskConfirmation(L"Again?"));
        EXPECT_EQ(Form5b->Answer, 2);
    }
}

TEST_F(MessageWindows, InformationShowsTheTextUntilOk) {
    std::wstring shown;
    WhenReady(InformationShown, [&] {
        shown = Form5a->InfoLabel->Caption();
        ClickOn(*Form5a->Button1.Caption);
    });
    Unit5a::ShowInformation(L"Options saved!");
    EXPECT_EQ(shown, L"Options saved!");
    EXPECT_FALSE(Form5a->Visible());
    WhenReady(InformationShown, [] { PressKey(Form5a->Handle(), VK_ESCAPE); });
    Unit5a::ShowInformation(L"Help file not found!");
    EXPECT_FALSE(Form5a->Visible());
}

TEST_F(MessageWindows, AtMostOneButtonShowsItsHoverLook) {
    // The window is shown modeless, so the test can send mouse moves and read the result without a
    // nested message loop.
    Form5b->Show();
    auto& yes = Form5b->Button1;
    auto& no = Form5b->Button2;
    // Each button has a normal image A and a hover image B. Hovering hides A, shows B and turns
    // the caption blue.
    MoveOnto(*yes.A);
    EXPECT_TRUE(yes.B->Visible());
    EXPECT_FALSE(yes.A->Visible());
    EXPECT_EQ(yes.Caption->FontColor(), ui::clBlue);
    // Straight from "Yes" onto "No": "Yes" returns to normal first.
    MoveOnto(*no.B);
    EXPECT_FALSE(yes.B->Visible());
    EXPECT_TRUE(yes.A->Visible());
    EXPECT_EQ(yes.Caption->FontColor(), ui::clBlack);
    EXPECT_TRUE(no.B->Visible());
    EXPECT_EQ(no.Caption->FontColor(), ui::clBlue);
    MoveOnto(*no.Caption);
    EXPECT_TRUE(no.B->Visible()) << "the caption belongs to the button";
    // The point 10,190 on the form is off both buttons, so "No" returns to its normal look.
    MouseMove(*Form5b, 10, 190);
    EXPECT_TRUE(no.A->Visible());
    EXPECT_EQ(no.Caption->FontColor(), ui::clBlack);
    Form5b->Hide();
}

TEST_F(MessageWindows, TopStripDragsTheWindow) {
    Form5a->Show();
    const int top = Form5a->Top(), left = Form5a->Left();
    auto hitTest = [&](int dy) {
        // WM_NCHITTEST takes screen coordinates. left + 150 is the middle of the 300-wide window,
        // and dy counts down from its top edge.
        return ::SendMessageW(Form5a->Handle(), WM_NCHITTEST, 0, MAKELPARAM(left + 150, top + dy));
    };
    EXPECT_EQ(hitTest(0), HTCAPTION);
    EXPECT_EQ(hitTest(39), HTCAPTION);
    // Rows 0 to 39 are the drag strip, so the strip is 40 pixels tall.
    EXPECT_EQ(hitTest(40), HTCLIENT);
    Form5a->Hide();
}

TEST_F(MessageWindows, TheWindowsStandOnTheDesktopCentreWithTheirSkin) {
    Form5a->Show();
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The 300×200 window is centred in the work area. For example, a 1920×1040 work area at 0,0
    // gives Left 810 and Top 420.
    EXPECT_EQ(Form5a->Left(), work.left + (work.right - work.left - 300) / 2);
    EXPECT_EQ(Form5a->Top(), work.top + (work.bottom - work.top - 200) / 2);
    EXPECT_EQ(PixelOf(*Form5a, 1, 1), RGB(112, 140, 144)) << "the skin's key colour at pixel 1,1";
    // The empty region receives a copy of the window's outline. GetWindowRgn returns ERROR when no
    // outline is set.
    base::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(::GetWindowRgn(Form5a->Handle(), region.Get()), ERROR) << "the outline is set";
    // The corner pixel 0,0 is cut away, while the centre 150,100 is inside the outline.
    EXPECT_FALSE(::PtInRegion(region.Get(), 0, 0));
    EXPECT_TRUE(::PtInRegion(region.Get(), 150, 100));
    if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
    Form5a->Hide();
}

// A question or message given while the shared window still shows an earlier one (the close
// question stays open while the notification-area menu opens a tool window that asks) is shown
// and answered on its own; the earlier one keeps its text and its answer.
TEST_F(MessageWindows, AMessageGivenWhileAnotherIsOpenIsShownOnItsOwn) {
    const std::wstring first = L"Are you sure you want to unload the program?";
    bool nestedAnswer = false, firstKept = false;
    std::wstring nestedShown;
    // This action runs while the first question is up. It queues a second action for the nested
    // window, then asks a question that blocks until that action clicks "Yes".
    WhenReady(ConfirmationShown, [&] {
        WhenReady([] { return NestedWindow(Form5b) != nullptr; },
                  [&] {
                      Unit5b::TForm5b* nested = NestedWindow(Form5b);
                      nestedShown = nested->InfoLabel->Caption();
                      ClickOn(*nested->Button1.Caption);
                  });
        nestedAnswer = Unit5b::AskConfirmation(L"Are you sure you want to cancel scanning?");
        // Answer is still 2, the value a show starts with, so the nested "Yes" did not reach the
        // first question.
        firstKept = Form5b->Visible() && Form5b->InfoLabel->Caption() == first && Form5b->Answer == 2;
        ClickOn(*Form5b->Button2.Caption);
    });
    EXPECT_FALSE(Unit5b::AskConfirmation(first)) << "\"Yes\" on the nested question does not answer the first";
    EXPECT_EQ(nestedShown, L"Are you sure you want to cancel scanning?");
    EXPECT_TRUE(nestedAnswer);
    EXPECT_TRUE(firstKept);
    // The nested window is gone once it has been answered.
    EXPECT_EQ(NestedWindow(Form5b), nullptr);

    std::wstring firstAfter;
    WhenReady(InformationShown, [&] {
        WhenReady([] { return NestedWindow(Form5a) != nullptr; },
                  [&] {
                      nestedShown = NestedWindow(Form5a)->InfoLabel->Caption();
                      PressKey(NestedWindow(Form5a)->Handle(), VK_ESCAPE);
                  });
        Unit5a::ShowInformation(L"Options saved!");
        // After the nested message closes with Esc, the shared window still shows its own text.
        firstAfter = Form5a->Visible() ? Form5a->InfoLabel->Caption() : L"";
        ClickOn(*Form5a->Button1.Caption);
    });
    Unit5a::ShowInformation(L"Help file not found!");
    EXPECT_EQ(nestedShown, L"Options saved!");
    EXPECT_EQ(firstAfter, L"Help file not found!");
}
