// The "About" window: its links hand their exact text to the shell, and it closes three ways.
#include <gtest/gtest.h>

#include "shell/Unit6a.h"
#include "support/UiDriver.h"

using namespace testsupport;
using Unit6a::TForm6a;

namespace {

// Swaps the shell-open hook for a recorder in SetUp, so no link leaves the process, and puts the
// real ShellOpen back in TearDown.
class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Each call appends its target in click order, and openedFrom keeps only the window of the
        // latest call.
        Unit6a::OpenWithShell = [this](HWND window, const std::wstring& target) {
            opened.push_back(target);
            openedFrom = window;
        };
        form = ui::MakeForm<TForm6a>();
    }
    void TearDown() override {
        // The form is freed before the hook is restored, and the check after it expects freeing to
        // clear the Unit6a::Form6a global.
        form->Free();
        Unit6a::OpenWithShell = Unit6a::ShellOpen;
        EXPECT_EQ(Unit6a::Form6a, nullptr);
        // Every action registered with WhenReady must have run by now; ClearActions then keeps
        // leftovers out of the next test.
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
    }

    TForm6a* form = nullptr;
    std::vector<std::wstring> opened;
    HWND openedFrom = nullptr;
};

}  // namespace

TEST_F(AboutWindow, LinksHandTheirExactTextToTheShell) {
    form->Show();
    ClickOn(*form->SupportLabel2);
    ClickOn(*form->HomePageLabel2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], L"mailto:support@kestrilon.example?subject=Zentrova support");
    EXPECT_EQ(opened[1], L"https://kestrilon.example/");
    EXPECT_EQ(openedFrom, form->Handle());
    EXPECT_TRUE(form->Visible());

    EXPECT_EQ(form->SupportLabel2->Caption(), L"support@kestrilon.example");
    EXPECT_EQ(form->HomePageLabel2->Caption(), L"https://kestrilon.example/");
    EXPECT_EQ(form->SupportLabel2->Hint, L"Send letter to support");
    EXPECT_EQ(form->HomePageLabel2->Hint, L"Visit to homepage");
    EXPECT_EQ(form->VersionLabel->Caption(), L"Version: 3.0");
    EXPECT_EQ(form->LogoImage->Picture().Width(), 100);
    EXPECT_EQ(form->LogoImage->Picture().Height(), 100);
    EXPECT_EQ(PixelOf(*form, 1, 1), RGB(112, 140, 144));
    // GetEnvironmentVariableW with no buffer returns nonzero only when the variable exists,
    // whatever its value, and then the window stays up four seconds to be looked at.
    if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
}

TEST_F(AboutWindow, EscTheButtonAndItsCaptionClose) {
    // The closers are tried in turn, and each runs from inside ShowModal once the window is
    // visible.
    const std::function<void()> closers[] = {
        [this] { PressKey(form->Handle(), VK_ESCAPE); },
        [this] { ClickOn(*form->Button1.A); },
        [this] { ClickOn(*form->Button1.Caption); },
    };
    for (const auto& close : closers) {
        WhenReady([this] { return form->Visible(); }, close);
        form->ShowModal();
        EXPECT_FALSE(form->Visible());
    }
    // None of the three ways of closing reaches the shell hook.
    EXPECT_TRUE(opened.empty());
}
