// The "Details" and "Hint" windows, opened as the cleaner windows open them and driven as a user
// would: the list, "View in notepad" through the data folder's "Details.txt", Esc and "Ok".
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Text.h"
#include "shared/Unit0.h"
#include "shared/Unit2b.h"
#include "shared/Unit2c.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"

using namespace testsupport;
using Unit2b::Form2b;
using Unit2c::Form2c;

namespace {

// Each test checks the pointer first, because Form2b is null once the window is released after its
// modal show.
bool DetailsShown() { return Form2b && Form2b->Visible(); }
bool HintShown() { return Form2c && Form2c->Visible(); }

// Keeps the order of the literals, so the expected list text and file bytes follow it line by
// line.
base::StringList Lines(std::initializer_list<const wchar_t*> lines) {
    base::StringList list;
    for (const wchar_t* line : lines) list.Add(line);
    return list;
}

class DetailsWindows : public ::testing::Test {
protected:
    // Points the data folder at a scratch folder and replaces OpenDocument, so no outside program
    // is started. Each call records its owner and path and reads the file's bytes right away,
    // because closing the window deletes the file.
    void SetUp() override {
        savedDataDir_ = Unit0::DataDir;
        Unit0::DataDir = dir_.Path();
        Unit2b::OpenDocument = [this](HWND owner, const std::wstring& path) {
            opened_.emplace_back(owner, path);
            // What the text program would see at the moment it is asked to open the file.
            openedBytes_.push_back(ReadFileBytes(path));
        };
    }
    // Fails the test if a queued action never ran, drops any leftover actions, pumps pending
    // messages, and only then puts back the data folder.
    void TearDown() override {
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
        Pump();
        Unit0::DataDir = savedDataDir_;
    }

    ScratchDir dir_;
    std::wstring savedDataDir_;
    // Has one entry per OpenDocument call; the entry at the same index of openedBytes_ holds the
    // file as it was at that call.
    std::vector<std::pair<HWND, std::wstring>> opened_;
    std::vector<std::string> openedBytes_;
};

}  // namespace

TEST_F(DetailsWindows, ListsEveryLineAndEscInTheListCloses) {
    const base::StringList items = Lines({L"[HKLM]\\SOFTWARE\\A", L"[HKCU]\\Software\\Run=x\\y"});
    bool listFocused = false;
    std::wstring shownText;
    WhenReady(DetailsShown, [&] {
        // With ZENTROVA_LOOK set, the window stays up four seconds so a person can look at it.
        if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
        // The focus and the text are captured inside the action, because Form2b is released before
        // ShowDetailsWindow returns.
        listFocused = FocusedUnlessDeactivated(*Form2b->InfoList);
        shownText = Form2b->InfoList->WindowText();
        // Esc goes to the list control itself, which is why the focus check above matters.
        PressKey(Form2b->InfoList->Handle(), VK_ESCAPE);
    });
    Unit2b::ShowDetailsWindow(items, L"No items found in this section.");
    EXPECT_TRUE(AllActionsRan());
    // The two lines are joined with CR LF and have no line break after the last one.
    EXPECT_EQ(shownText, L"[HKLM]\\SOFTWARE\\A\r\n[HKCU]\\Software\\Run=x\\y");
    EXPECT_TRUE(listFocused) << "the list has the focus, so Esc reaches it first";
    EXPECT_EQ(Form2b, nullptr) << "released after its modal show";
}

TEST_F(DetailsWindows, AnEmptyListShowsTheCallersMessageInstead) {
    std::wstring message;
    bool detailsVisible = true;
    AnswerInformation([&](const std::wstring& text) {
        message = text;
        detailsVisible = DetailsShown();
    });
    // An empty list brings up the caller's message through the information window instead of the
    // details window.
    Unit2b::ShowDetailsWindow(base::StringList(), L"No items found in this section.");
    EXPECT_EQ(message, L"No items found in this section.");
    EXPECT_FALSE(detailsVisible);
}

TEST_F(DetailsWindows, ViewInNotepadWritesDetailsTxtAndClosingDeletesIt) {
    const std::wstring file = dir_.Path() + L"Details.txt";
    // A stale file from an earlier run is replaced, not appended to.
    dir_.MakeFile(L"Details.txt", 50);
    HWND window = nullptr;
    bool existedWhileOpen = false;
    WhenReady(DetailsShown, [&] {
        window = Form2b->Handle();
        EXPECT_EQ(Unit2b::DetailsFile, file);
        // "View in notepad" is clicked twice. Each click writes the file and hands it to
        // OpenDocument again.
        ClickOn(*Form2b->Label1);
        ClickOn(*Form2b->Label1);
        existedWhileOpen = FileExists(file);
        // Clicking the "Ok" caption closes the window, which deletes Details.txt.
        ClickOn(*Form2b->Button1.Caption);
    });
    // The é in the second line checks that the file is written as ANSI text, not UTF-16.
    Unit2b::ShowDetailsWindow(Lines({L"[HKLM]\\SOFTWARE\\A", L"C:\\x\\caf\u00e9.txt"}), L"none");
    ASSERT_EQ(opened_.size(), 2u) << "each click hands the file to the shell again";
    for (size_t i = 0; i < opened_.size(); ++i) {
        EXPECT_EQ(opened_[i].first, window);
        EXPECT_EQ(opened_[i].second, file);
        EXPECT_EQ(openedBytes_[i], base::ToAnsi(L"[HKLM]\\SOFTWARE\\A\r\nC:\\x\\caf\u00e9.txt\r\n"))
            << "ANSI text, CR LF after each line";
    }
    EXPECT_TRUE(existedWhileOpen);
    EXPECT_FALSE(FileExists(file)) << "closing the window deletes the file";
}

TEST_F(DetailsWindows, NothingOpensWhenTheFileCannotBeWritten) {
    // This data folder does not exist, so Details.txt cannot be written and OpenDocument must not
    // be called.
    Unit0::DataDir = dir_.Path() + L"missing\\";
    WhenReady(DetailsShown, [&] {
        ClickOn(*Form2b->Label1);
        PressKey(Form2b->Handle(), VK_ESCAPE);
    });
    Unit2b::ShowDetailsWindow(Lines({L"x"}), L"none");
    EXPECT_TRUE(opened_.empty());
}

TEST_F(DetailsWindows, HintShowsTheTitleAndTheExplanation) {
    std::wstring title, text;
    WhenReady(HintShown, [&] {
        if (::GetEnvironmentVariableW(L"ZENTROVA_LOOK", nullptr, 0)) PumpFor(4000);
        title = Form2c->ActionLabel->Caption();
        text = Form2c->InfoLabel->Caption();
        ClickOn(*Form2c->Button1.A);
    });
    Unit2c::ShowCategoryHint(L"Startup/Uninstall",
                             L"In startup/uninstall section programs which don't exist may be placed. Their links may "
                             L"be removed.");
    EXPECT_EQ(title, L"Startup/Uninstall");
    EXPECT_EQ(text, L"In startup/uninstall section programs which don't exist may be placed. Their links may be removed.");
    // The hint window is released after its show, just as the details window is.
    EXPECT_EQ(Form2c, nullptr);

    // The second show is closed with Esc, and AllActionsRan confirms that the action was reached.
    WhenReady(HintShown, [] { PressKey(Form2c->Handle(), VK_ESCAPE); });
    Unit2c::ShowCategoryHint(L"Title", L"Text");
    EXPECT_TRUE(AllActionsRan());
}
