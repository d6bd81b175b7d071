/*
 * Tests a Win32 UI toolkit through a hidden test form and the helpers from support/UiDriver.h,
 * which pump messages, click, move the mouse, press keys and read pixels. The Toolkit fixture
 * gives each test a fresh form in SetUp and frees it in TearDown. Modal tests queue WhenReady
 * actions before ShowModal: each action runs from inside the modal loop once its condition holds,
 * and the assertions follow after ShowModal returns. The ShortenPath tests use a fake measure of
 * 10 pixels per code unit, so every expected string can be checked by counting characters.
 */
#include <gtest/gtest.h>

#include "support/UiDriver.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "ui/WinControls.h"

using namespace testsupport;

namespace {

class TestForm : public ui::Form {
public:
    // The class name and caption are what FindWindowW looks up later, and 200 by 100 becomes the
    // client size. Color is the background that the pixel tests expect where no picture covers the
    // form.
    TestForm() : ui::Form(L"TZentrovaToolkitTest", 200, 100) {
        SetCaption(L"Toolkit test");
        Color = RGB(10, 20, 30);
    }
};

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override { form = ui::MakeForm<TestForm>(); }
    void TearDown() override {
        // Runs before Free, while the form still exists.
        ClearActions();
        if (form) form->Free();
    }
    TestForm* form = nullptr;
};

// Fills the whole picture with one colour at the image's size, then calls PictureChanged because
// the picture was edited in place through Picture().
void Solid(ui::Image* image, COLORREF color) {
    image->Picture().Create(image->Width(), image->Height(), color);
    image->PictureChanged();
}

}  // namespace

TEST_F(Toolkit, TheWindowIsFoundByClassAndTitleEvenHidden) {
    // FindWindowW also matches windows that were never shown, and the form has not been shown yet.
    EXPECT_EQ(::FindWindowW(L"TZentrovaToolkitTest", L"Toolkit test"), form->Handle());
    EXPECT_FALSE(form->Visible());
    RECT client;
    ::GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
}

TEST_F(Toolkit, ModalLoopDisablesOtherWindowsAndTheCloseEventMayRefuse) {
    TestForm* other = ui::MakeForm<TestForm>();
    other->Show();
    int closeAttempts = 0;
    form->OnClose = [&](ui::CloseAction& action) {
        // Refuses only the first close, so the second close, sent as WM_CLOSE, goes through and
        // ShowModal returns mrCancel.
        if (++closeAttempts == 1) action = ui::CloseAction::None;
    };
    bool otherDisabled = false, stillOpenAfterRefusal = false;
    WhenReady([&] { return form->Visible(); },
              [&] {
                  otherDisabled = !::IsWindowEnabled(other->Handle());
                  form->Close();
              });
    WhenReady([&] { return closeAttempts == 1; },
              [&] {
                  stillOpenAfterRefusal = form->Visible();
                  ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
              });
    EXPECT_EQ(form->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(otherDisabled);
    EXPECT_TRUE(stillOpenAfterRefusal);
    EXPECT_EQ(closeAttempts, 2);
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(::IsWindowEnabled(other->Handle()));
    other->Free();
}

TEST_F(Toolkit, ReleasedFormsAreDestroyedWhenTheLoopRuns) {
    bool destroyed = false;
    TestForm* released = ui::MakeForm<TestForm>();
    HWND hwnd = released->Handle();
    released->OnDestroy = [&] { destroyed = true; };
    // Release only marks the form. The window still exists until Pump lets the loop destroy it.
    released->Release();
    EXPECT_TRUE(::IsWindow(hwnd));
    Pump();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(Toolkit, GraphicControlsAreHitTestedTopmostFirst) {
    auto* back = form->Add<ui::Image>(0, 0, 200, 100);
    Solid(back, RGB(0, 0, 255));
    auto* front = form->Add<ui::Image>(20, 20, 50, 30);
    Solid(front, RGB(255, 0, 0));
    auto* label = form->Add<ui::Label>(150, 10, 0, 0);
    label->SetCaption(L"link");
    std::vector<std::string> clicks;
    back->OnClick = [&] { clicks.push_back("back"); };
    front->OnClick = [&] { clicks.push_back("front"); };
    label->OnClick = [&] { clicks.push_back("label"); };
    int movedX = -1, movedY = -1;
    front->OnMouseMove = [&](int x, int y) { movedX = x, movedY = y; };

    form->Show();
    // (25,25) lies inside both images and should reach the front one. (5,5) is covered only by the
    // back image.
    ClickAt(*form, 25, 25);
    ClickAt(*form, 5, 5);
    ClickOn(*label);
    MouseMove(*form, 30, 27);
    // Coordinates are local to the control: 30 - 20 = 10 and 27 - 20 = 7.
    EXPECT_EQ(movedX, 10);
    EXPECT_EQ(movedY, 7);
    front->Hide();
    ClickAt(*form, 25, 25);
    label->SetEnabled(false);
    ClickOn(*label);
    // The two last "back" entries come from the hidden front image and from the disabled label. In
    // both cases the click falls to the back image, which spans the whole form.
    EXPECT_EQ(clicks, (std::vector<std::string>{"front", "back", "label", "back", "back"}));

    // Painting follows the same order.
    front->Show();
    EXPECT_EQ(PixelOf(*form, 25, 25), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(*form, 5, 5), RGB(0, 0, 255));
    form->Hide();
}

TEST_F(Toolkit, ImagesBlendAlphaAndLeaveTheKeyOfTransparentPictures) {
    auto* image = form->Add<ui::Image>(0, 0, 4, 4);
    ui::Bitmap picture;
    picture.Create(4, 4, RGB(0, 255, 0));
    ui::Canvas canvas(picture);
    canvas.BrushColor = RGB(200, 0, 0);
    // Covers the two left columns of all four rows. The two right columns stay green.
    canvas.FillRect(RECT{0, 0, 2, 4});  // the bottom-left pixel is red: the key
    image->AssignPicture(picture);
    image->Transparent = true;
    // (0,3) has the key colour, so the form's RGB(10,20,30) shows through it. (3,3) keeps its
    // green.
    EXPECT_EQ(PixelOf(*form, 0, 3), RGB(10, 20, 30)) << "the key colour lets the form show";
    EXPECT_EQ(PixelOf(*form, 3, 3), RGB(0, 255, 0));

    // A 32-bit picture with half alpha over the form's colour.
    std::string bmp(54 + 4, '\0');
    bmp[0] = 'B', bmp[1] = 'M';
    // Writes a 32-bit value in native little-endian order, which matches the BMP file layout.
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&bmp[at], &v, 4); };
    // Header fields for a BMP: the file size, pixel data at offset 54, a 40-byte info header,
    // width and height of 1, one plane and 32 bits per pixel. After the header comes the single
    // 4-byte pixel.
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 32;
    bmp[54] = static_cast<char>(255), bmp[55] = 0, bmp[56] = 0, bmp[57] = static_cast<char>(128);  // blue, alpha 128
    ui::Bitmap half;
    ASSERT_TRUE(half.LoadFromBmp(bmp));
    EXPECT_TRUE(half.HasAlpha());
    image->AssignPicture(half);
    COLORREF blended = PixelOf(*form, 0, 0);
    // Half alpha blends halfway from the form's blue of 30 towards 255, giving 30 + 112 = 142. Red
    // blends from 10 towards 0, giving 5. The tolerance of 3 allows for rounding.
    EXPECT_NEAR(GetBValue(blended), 30 + (255 - 30) / 2, 3);
    EXPECT_NEAR(GetRValue(blended), 10 / 2, 3);
}

TEST_F(Toolkit, LabelsFollowTheirTextUnlessFixed) {
    auto* autoLabel = form->Add<ui::Label>(0, 0, 0, 0);
    autoLabel->SetCaption(L"Worked programs:");
    const int wide = autoLabel->Width();
    EXPECT_GT(wide, 30);
    autoLabel->SetCaption(L"W");
    EXPECT_LT(autoLabel->Width(), wide);
    EXPECT_GT(autoLabel->Height(), 5);
    auto* fixedLabel = form->Add<ui::Label>(0, 50, 120, 15);
    // Auto-size is turned off before the caption changes, so the long text leaves the size at 120
    // by 15.
    fixedLabel->SetAutoSize(false);
    fixedLabel->SetCaption(L"a much longer text than the label is wide");
    EXPECT_EQ(fixedLabel->Width(), 120);
    EXPECT_EQ(fixedLabel->Height(), 15);
}

TEST_F(Toolkit, TimersTickThroughTheMessageLoop) {
    ui::Timer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    PumpFor(200);
    EXPECT_GE(ticks, 2);
    timer.SetEnabled(false);
    int stopped = ticks;
    PumpFor(100);
    EXPECT_EQ(ticks, stopped);
}

TEST_F(Toolkit, TheApplicationHookSeesMessagesAlsoInsideModalLoops) {
    const UINT probe = ::RegisterWindowMessageW(L"ZentrovaToolkitProbe");
    int seen = 0;
    ui::App().OnMessage = [&](MSG& msg, bool&) {
        if (msg.message == probe && msg.wParam == 7) ++seen;
    };
    ::PostMessageW(form->Handle(), probe, 7, 0);
    Pump();
    WhenReady([&] { return form->Visible(); }, [&] { ::PostMessageW(nullptr, probe, 7, 0); });
    WhenReady([&] { return seen == 2; }, [&] { form->Close(); });
    form->ShowModal();
    ui::App().OnMessage = nullptr;
    EXPECT_EQ(seen, 2);
}

TEST_F(Toolkit, GridKeepsCellsAndSelection) {
    auto* grid = form->Add<ui::StringGrid>(0, 0, 180, 90);
    grid->SetRowCount(3);
    grid->SetCell(0, 0, L"a.exe");
    grid->SetCell(1, 0, L"Normal");
    grid->SetCell(0, 2, L"c.exe");
    grid->SetColWidth(0, 100);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(1, 0), L"Normal");
    // A cell that was never set reads back as empty.
    EXPECT_EQ(grid->Cell(0, 1), L"");
    EXPECT_EQ(grid->ColWidth(0), 100);
    EXPECT_EQ(grid->Row(), 0);
    grid->SetRow(2);
    EXPECT_EQ(grid->Row(), 2);
    // Checks that the native list view selection follows Row, not just a stored index.
    EXPECT_EQ(ListView_GetNextItem(grid->Handle(), -1, LVNI_SELECTED), 2);
    grid->SetRowCount(2);
    // Row 2 no longer exists once only two rows remain, so the selection becomes row 1.
    EXPECT_EQ(grid->Row(), 1) << "a selection past the end moves to the last row";
    wchar_t text[32] = {};
    ListView_GetItemText(grid->Handle(), 0, 0, text, 32);
    EXPECT_STREQ(text, L"a.exe");
}

TEST_F(Toolkit, MemoComboAndCheckBoxHoldTheirContent) {
    auto* memo = form->Add<ui::Memo>(0, 0, 100, 50);
    memo->Add(L"first");
    memo->Add(L"second");
    // Lines are joined with CRLF and there is no trailing line break.
    EXPECT_EQ(memo->WindowText(), L"first\r\nsecond");
    base::StringList lines;
    lines.Add(L"only");
    memo->SetLines(lines);
    EXPECT_EQ(memo->WindowText(), L"only");
    EXPECT_EQ(memo->Lines().Count(), 1);

    auto* combo = form->Add<ui::ComboBox>(0, 60, 100, 22);
    combo->AddItem(L"one.reg");
    combo->AddItem(L"two.reg");
    int changes = 0;
    combo->OnChange = [&] { ++changes; };
    // Setting the index from code leaves changes at 0. Only the CBN_SELCHANGE notification sent to
    // the form below counts, which is why changes ends at 1.
    combo->SetItemIndex(0);
    EXPECT_EQ(combo->Text(), L"one.reg");
    ::SendMessageW(combo->Handle(), CB_SETCURSEL, 1, 0);
    ::SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(combo->Id(), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo->Handle()));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), L"two.reg");

    auto* box = form->Add<ui::CheckBox>(110, 0, 80, 17);
    box->SetCaption(L"Include");
    int clicks = 0;
    box->OnClick = [&] { ++clicks; };
    ::SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    // BM_CLICK works like a user click: it toggles the box on and fires OnClick once.
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    box->SetChecked(false);
    EXPECT_FALSE(box->Checked());

    WORD pressed = 0;
    memo->OnKeyDown = [&](WORD& key) { pressed = key; };
    PressKey(memo->Handle(), VK_ESCAPE);
    EXPECT_EQ(pressed, VK_ESCAPE);
}

TEST_F(Toolkit, PopupMenuRunsTheChosenItem) {
    ui::PopupMenu menu;
    std::vector<std::wstring> chosen;
    menu.Add(L"Fix registry problems", [&] { chosen.push_back(L"fix"); });
    menu.Add(L"-");
    menu.Add(L"Close", [&] { chosen.push_back(L"close"); });
    EXPECT_TRUE(menu.Choose(L"Close"));
    // "-" adds a separator without an action. An unknown caption returns false and runs nothing.
    EXPECT_FALSE(menu.Choose(L"Missing"));
    EXPECT_EQ(chosen, (std::vector<std::wstring>{L"close"}));
    ui::TrayIcon tray;
    int leftClicks = 0;
    tray.OnClick = [&] { ++leftClicks; };
    // Calls the callback handler directly with a left button release, so no shell icon needs to be
    // shown.
    tray.HandleCallback(WM_LBUTTONUP);
    EXPECT_EQ(leftClicks, 1);
}

// A close asked in the middle of long work, while the close event refuses it, stays refused: it
// does not take effect once the work returns to the modal loop.
TEST_F(Toolkit, ACloseRefusedDuringWorkStaysRefused) {
    bool busy = false;
    form->OnClose = [&](ui::CloseAction& action) {
        if (busy) action = ui::CloseAction::None;
    };
    bool openAfterWork = false;
    WhenReady([&] { return form->Visible(); },
              [&] {
                  busy = true;
                  ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
                  // Five pumps inside the action let the posted WM_CLOSE arrive while busy is
                  // true, so OnClose refuses it.
                  for (int i = 0; i < 5; ++i) Pump();
                  busy = false;
                  openAfterWork = true;
              });
    bool stillOpen = false;
    WhenReady([&] { return openAfterWork; }, [&] {
        stillOpen = form->Visible();
        form->Close();
    });
    form->ShowModal();
    EXPECT_TRUE(stillOpen);
    // Both queued actions must have run, so the modal loop kept running after the refused close.
    EXPECT_TRUE(AllActionsRan());
    EXPECT_FALSE(form->Visible());
}

// The path shortened to a width, with every character 10 pixels wide: the root and the last part
// stay, the folders between go first to last behind "...\", then the last part is cut.
TEST(ShortenPath, DropsLeadingFoldersThenCutsTheName) {
    // Width is 10 times the count of UTF-16 code units, so one emoji, a surrogate pair, measures
    // 20. For example, "C:\...\Beta\Gamma\app.exe" is 25 units, 250 pixels, and fits within 260.
    const ui::TextWidthOf tenEach = [](const std::wstring& text) { return static_cast<int>(text.size()) * 10; };
    // With 130 pixels, "C:\...\" (7 units) plus one emoji (2) plus "..." (3) takes 120. A second
    // emoji would need 140. Cutting at 13 units would split a pair, which the last case forbids.
    const std::wstring smile = L"\U0001F600";
    const struct {
        std::wstring path;
        int width;
        std::wstring shown;
    } cases[] = {
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 270, L"C:\\Alpha\\Beta\\Gamma\\app.exe"},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 260, L"C:\\...\\Beta\\Gamma\\app.exe"},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 240, L"C:\\...\\Gamma\\app.exe"},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 190, L"C:\\...\\app.exe"},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 130, L"C:\\...\\app..."},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 100, L"C:\\...\\..."},
        {L"C:\\Alpha\\Beta\\Gamma\\app.exe", 50, L"C:\\...\\..."},
        // A folder path keeps its last folder with the backslash.
        {L"C:\\Users\\me\\Temp\\", 150, L"C:\\...\\me\\Temp\\"},
        {L"C:\\Users\\me\\Temp\\", 120, L"C:\\...\\Temp\\"},
        {L"\\\\srv\\share\\folder\\f.txt", 230, L"\\\\srv\\share\\...\\f.txt"},
        {L"dir\\sub\\file.txt", 150, L"...\\file.txt"},
        {L"C:\\app.exe", 90, L"C:\\app..."},
        {L"readme.txt", 80, L"readm..."},
        {L"", 0, L""},
        // Never between the halves of a surrogate pair.
        {L"C:\\dir\\" + smile + smile + smile + smile, 130, L"C:\\...\\" + smile + L"..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ShortenPath(c.path, c.width, tenEach), c.shown)
            << testing::PrintToString(c.path) << " at " << c.width;
}

TEST(ShortenPath, MeasuresWithTheFont) {
    ui::Font font;
    font.Name = L"Arial";
    font.Size = 11;
    const std::wstring path = L"C:\\Program Files\\Some Vendor\\Some Product\\Version 2\\product.exe";
    // A real font gives widths that are not fixed, so only the prefix, the file name and the
    // measured width are checked. At 2000 pixels the whole path fits unchanged.
    const std::wstring shown = ui::MinimizePath(path, font, 150);
    EXPECT_EQ(shown.substr(0, 7), L"C:\\...\\") << testing::PrintToString(shown);
    EXPECT_EQ(shown.substr(shown.size() - 12), L"\\product.exe") << testing::PrintToString(shown);
    EXPECT_LE(ui::MeasureText(shown, font).cx, 150);
    EXPECT_EQ(ui::MinimizePath(path, font, 2000), path);
}

// The end of a modal loop leaves nothing behind on the window it returns to: that window is
// enabled again, no window keeps the mouse capture, and a click right away reaches its control.
// (Under Wine on a display without a window manager, a click in the first two seconds can still
// be lost: Wine holds the closed window on the screen while it waits for the missing manager.)
TEST_F(Toolkit, AClickRightAfterAModalWindowClosesReachesTheWindowBelow) {
    TestForm* below = ui::MakeForm<TestForm>();
    auto* button = below->Add<ui::Label>(10, 10, 0, 0);
    button->SetCaption(L"Close");
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    auto* closer = form->Add<ui::Label>(10, 10, 0, 0);
    closer->SetCaption(L"Close");
    closer->OnClick = [this] { form->Close(); };
    below->Show();
    // The click on the modal form's label closes it from inside the modal loop. Only after
    // ShowModal returns do the checks test the mouse capture and whether the window below is
    // enabled.
    WhenReady([this] { return form->Visible(); }, [closer] { ClickOn(*closer); });
    form->ShowModal();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(below->Handle()));
    ClickOn(*button);
    EXPECT_EQ(clicks, 1);
    below->Free();
}
