// The "Options" window: what it shows comes from the registry, and only "Save" writes it back.
#include <gtest/gtest.h>

#include <vector>

#include "shared/RegUnit.h"
#include "shared/Unit5a.h"
#include "shell/Unit4.h"
#include "support/MessageWindows.h"
#include "support/TestSupport.h"
#include "support/UiDriver.h"
#include "ui/Application.h"

using namespace testsupport;
using RegUnit::AutostartValue;
using RegUnit::DisableMemoryManagementValue;
using RegUnit::RunKey;
using RegUnit::SettingsKey;
using RegUnit::ShowMinimizedValue;
using Unit4::TForm4;
using Unit5a::Form5a;

namespace {

// A value of the current user's registry as it was when the test started; put back at the end.
class SavedValue {
public:
    // Reads the value in two calls. The first passes no buffer and only learns the type and byte
    // size; the second fills a buffer of that size. existed_ becomes true only when the second
    // read succeeds, so an absent key, an absent value or a failed read are all treated as "no
    // value", which the destructor then removes. Both the key and the value are read in the 64-bit
    // registry view.
    SavedValue(const std::wstring& key, const std::wstring& name) : key_(key), name_(name) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        if (::RegQueryValueExW(handle, name.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.resize(size);
            existed_ = ::RegQueryValueExW(handle, name.c_str(), nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
        }
        ::RegCloseKey(handle);
    }
    // Puts the registry back as the test found it. A value that existed is rewritten with its
    // saved type and bytes, and one that did not is removed, so whatever the window saved during
    // the test is undone.
    ~SavedValue() {
        if (existed_) {
            WriteValue(HKEY_CURRENT_USER, key_, name_, type_, data_.data(), static_cast<DWORD>(data_.size()));
        } else {
            Remove();
        }
    }
    // SetUp calls this so that each test starts with all three options absent.
    void Remove() const { RegUnit::RegRemoveValue(HKEY_CURRENT_USER, key_, name_); }

private:
    std::wstring key_, name_;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
    // Decides, in the destructor, between restoring the saved bytes and removing the value.
    bool existed_ = false;
};

// The type and number of a value, or REG_NONE when there is none.
std::pair<DWORD, DWORD> Dword(const std::wstring& key, const std::wstring& name) {
    // Returns {REG_NONE, 0} when the key cannot be opened.
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return {REG_NONE, 0};
    // The size starts at four bytes, so a value longer than a DWORD fails the query and reads as
    // REG_NONE, like an absent one.
    DWORD type = REG_NONE, data = 0, size = sizeof data;
    if (::RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
        type = REG_NONE;
    ::RegCloseKey(handle);
    return {type, data};
}

class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The message form is made by the first test and reused by later ones; Save reads its
        // label and clicks its button.
        if (!Form5a) Form5a = ui::MakeForm<Unit5a::TForm5a>();
        // With all three values cleared, a test that plants nothing sees three unticked boxes.
        autostart.Remove();
        showMinimized.Remove();
        disableMemory.Remove();
    }
    // Form4 must be back to null, which shows that the options window was freed. Every queued
    // WhenReady action must have fired; ClearActions then drops any leftovers so they cannot fire
    // in the next test.
    void TearDown() override {
        EXPECT_EQ(Unit4::Form4, nullptr);
        EXPECT_TRUE(AllActionsRan());
        ClearActions();
    }

    // Opens the window as the main window does and lets the action work in it while it is shown.
    void Open(std::function<void(TForm4&)> action) {
        // MakeForm sets the global Form4 to the new form, as the next line checks.
        TForm4* form = ui::MakeForm<TForm4>();
        EXPECT_EQ(Unit4::Form4, form);
        // The action is queued to run once the form is visible, which happens inside ShowModal's
        // message loop. ShowModal returns only after the action, or something it triggers, closes
        // the window.
        WhenReady([form] { return form->Visible(); }, [form, action] { action(*form); });
        form->ShowModal();
        EXPECT_FALSE(form->Visible());
        // Pump runs the messages still pending after Release, so that TearDown's null check on
        // Form4 holds.
        form->Release();
        Pump();
    }
    // The boxes as the window shows them at opening.
    std::vector<bool> Shown() {
        std::vector<bool> boxes;
        Open([&](TForm4& form) {
            boxes = {form.CheckBox1->Checked(), form.CheckBox2->Checked(), form.CheckBox3->Checked()};
            // Closes with Button2, which writes nothing (see CloseAndEscWriteNothing), so reading
            // the boxes never changes the registry.
            form.Button2Click();
        });
        return boxes;
    }
    // Ticks the boxes as given and chooses "Save"; answers whether the window was hidden while
    // "Options saved!" showed.
    bool Save(const std::vector<bool>& boxes) {
        // The check of "Options saved!" is queued before the click on Save, because the click
        // shows that message and only the queued action dismisses it. hiddenDuringMessage records
        // the window's visibility at that moment.
        bool hiddenDuringMessage = false;
        Open([&](TForm4& form) {
            form.CheckBox1->SetChecked(boxes[0]);
            form.CheckBox2->SetChecked(boxes[1]);
            form.CheckBox3->SetChecked(boxes[2]);
            WhenReady(InformationShown, [&] {
                EXPECT_EQ(Form5a->InfoLabel->Caption(), L"Options saved!");
                hiddenDuringMessage = !form.Visible();
                ClickOn(*Form5a->Button1.A);
            });
            ClickOn(*form.Button1.Caption);
        });
        return hiddenDuringMessage;
    }

    // Fixture members are built before SetUp, so these capture the user's real values before SetUp
    // removes them, and restore them when the fixture is destroyed.
    SavedValue autostart{RunKey, AutostartValue};
    SavedValue showMinimized{SettingsKey, ShowMinimizedValue};
    SavedValue disableMemory{SettingsKey, DisableMemoryManagementValue};
};

}  // namespace

TEST_F(OptionsWindow, EachBoxRoundTripsThroughTheRegistry) {
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false})) << "missing values show unticked boxes";
    const std::vector<bool> cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
    };
    for (const auto& boxes : cases) {
        SCOPED_TRACE(testing::PrintToString(boxes));
        EXPECT_TRUE(Save(boxes)) << "the window is hidden before \"Options saved!\" shows";
        // A ticked autostart box stores the program's own path; an unticked one removes the value,
        // which then reads as an empty string.
        EXPECT_EQ(RegUnit::RegReadString(HKEY_CURRENT_USER, RunKey, AutostartValue),
                  boxes[0] ? ui::App().ExeName() : L"");
        EXPECT_EQ(ValueExists(HKEY_CURRENT_USER, RunKey, AutostartValue), boxes[0]);
        // The other two options are always written as REG_DWORD 0 or 1, even when unticked, unlike
        // autostart.
        EXPECT_EQ(Dword(SettingsKey, ShowMinimizedValue), std::make_pair(DWORD{REG_DWORD}, DWORD{boxes[1]}));
        EXPECT_EQ(Dword(SettingsKey, DisableMemoryManagementValue), std::make_pair(DWORD{REG_DWORD}, DWORD{boxes[2]}));
        EXPECT_EQ(Shown(), boxes);
    }
}

// Any data at all, even an empty string, ticks the autostart box, and saving rewrites the value
// with the current executable's path.
TEST_F(OptionsWindow, AnyAutostartDataShowsTickedAndSaveReplacesAStalePath) {
    WriteString(HKEY_CURRENT_USER, RunKey, AutostartValue, L"");
    EXPECT_TRUE(Shown()[0]);
    WriteString(HKEY_CURRENT_USER, RunKey, AutostartValue, L"C:\\Old place\\zentrova.exe");
    EXPECT_TRUE(Shown()[0]);
    Save({true, false, false});
    EXPECT_EQ(RegUnit::RegReadString(HKEY_CURRENT_USER, RunKey, AutostartValue), ui::App().ExeName());
}

TEST_F(OptionsWindow, CloseAndEscWriteNothing) {
    WriteString(HKEY_CURRENT_USER, RunKey, AutostartValue, L"C:\\Old place\\zentrova.exe");
    WriteDword(HKEY_CURRENT_USER, SettingsKey, ShowMinimizedValue, 1);
    // This watcher must never fire. ClearActions at the end drops it, so TearDown's AllActionsRan
    // check does not fail because it is still pending.
    bool informed = false;
    WhenReady(InformationShown, [&] { informed = true; });

    const std::function<void(TForm4&)> closers[] = {
        [](TForm4& form) { ClickOn(*form.Button2.A); },
        [](TForm4& form) { ClickOn(*form.Button2.Caption); },
        [](TForm4& form) { PressKey(form.Handle(), VK_ESCAPE); },
        [](TForm4& form) { PressKey(form.CheckBox3->Handle(), VK_ESCAPE); },
    };
    for (const auto& close : closers) {
        Open([&](TForm4& form) {
            EXPECT_TRUE(FocusedUnlessDeactivated(*form.CheckBox1)) << "the first box has the focus";
            form.CheckBox1->SetChecked(false);
            form.CheckBox2->SetChecked(false);
            form.CheckBox3->SetChecked(true);
            close(form);
        });
        // After each way of closing, the planted values still show: autostart ticked because the
        // path is present, show-minimized ticked by its 1, and the third box unticked because its
        // value is absent.
        EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    }
    EXPECT_EQ(RegUnit::RegReadString(HKEY_CURRENT_USER, RunKey, AutostartValue), L"C:\\Old place\\zentrova.exe");
    // REG_NONE here means the value was never created by any of the four closes.
    EXPECT_EQ(Dword(SettingsKey, DisableMemoryManagementValue).first, static_cast<DWORD>(REG_NONE));
    EXPECT_FALSE(informed);
    ClearActions();
}

// A save that cannot write every option (a key the user may not change) says so instead of
// "Options saved!" and leaves the window open with the choices. (The Run key is not locked here:
// other test programs plant values in it meanwhile.)
TEST_F(OptionsWindow, ASaveThatCannotWriteSaysSoAndStaysOpen) {
    // The key must exist before it can be made read-only.
    CreateKey(HKEY_CURRENT_USER, SettingsKey);
    ReadOnlyKey locked(HKEY_CURRENT_USER, SettingsKey);
    // Stops the test if the lock could not be applied, since the save would then succeed and the
    // rest would prove nothing.
    ASSERT_TRUE(locked.Enforced());
    std::wstring told;
    bool openAfterMessage = false;
    Open([&](TForm4& form) {
        form.CheckBox1->SetChecked(true);
        form.CheckBox2->SetChecked(true);
        // Queued before the click; it records the message text and answers it.
        AnswerInformation(told);
        ClickOn(*form.Button1.Caption);
        // Checked after the message was answered: the window is still shown, has no modal result
        // and keeps the user's choice.
        openAfterMessage = form.Visible() && form.ModalResult == ui::mrNone && form.CheckBox2->Checked();
        // Esc closes the window so that Open can return.
        PressKey(form.Handle(), VK_ESCAPE);
    });
    EXPECT_EQ(told, L"Options could not be saved!");
    EXPECT_TRUE(openAfterMessage);
    // The Run key is not locked, so the autostart value is written even though the settings key
    // refused.
    EXPECT_EQ(RegUnit::RegReadString(HKEY_CURRENT_USER, RunKey, AutostartValue), ui::App().ExeName())
        << "what could be written stays written";
}
