/*
 * The "Options" window builds three option boxes and two skinned buttons. Each time it is shown,
 * it fills the boxes from the stored settings. On "Save" it writes all three back: autostart as
 * the program path under RunKey, and the other two as booleans under SettingsKey. The window hides
 * and closes only when every write succeeded; otherwise it stays open with the user's choices.
 * Form4 points at it from construction to destruction.
 */
#include "shell/Unit4.h"

#include "shared/RegUnit.h"
#include "shared/Unit5a.h"
#include "ui/Application.h"

namespace Unit4 {

using namespace Unit0;
using namespace RegUnit;

TForm4* Form4 = nullptr;

namespace {

// Each box sends its key presses to the form's FormKeyDown, so Escape closes the window even while
// a box has the focus.
ui::CheckBox* AddOptionBox(TForm4& form, int top, const std::wstring& caption, int tabOrder) {
    ui::CheckBox* box = form.Add<ui::CheckBox>(48, top, 220, 15);
    box->SetFont(MakeFont(L"Arial", 12, false, 0x666633));
    box->Color = 0xCDEEFA;
    box->SetCaption(caption);
    box->TabOrder = tabOrder;
    box->OnKeyDown = [&form](WORD& key) { form.FormKeyDown(key); };
    return box;
}

}  // namespace

TForm4::TForm4() : ui::Form(L"TForm4", 300, 200) {
    Form4 = this;
    SetCaption(L"Options");
    Position = ui::FormPosition::DesktopCenter;
    DefaultFont = MakeFont(L"Arial", 13, true);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(24, 40, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Options");
    // The boxes sit 18 pixels apart (64, 82, 100), and their tab order follows that top-to-bottom
    // order.
    CheckBox1 = AddOptionBox(*this, 64, L" Add Zentrova to startup list", 0);
    CheckBox2 = AddOptionBox(*this, 82, L" Run minimized (in system tray)", 1);
    CheckBox3 = AddOptionBox(*this, 100, L" Disable memory management", 2);
    const ui::Font caption = MakeFont(L"Verdana", 12, true);
    Button1 = Skin.AddImageButton(40, 122, L"Save", 72, 129, caption, [this] { Button1Click(); },
                                  [this] { Button1MouseMove(); });
    Button2 = Skin.AddImageButton(152, 122, L"Close", 184, 129, caption, [this] { Button2Click(); },
                                  [this] { Button2MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

// Only clears Form4 while it still points here, so destroying an older window leaves a newer one's
// pointer intact.
TForm4::~TForm4() {
    if (Form4 == this) Form4 = nullptr;
}

void TForm4::CreateForm() { Skin.Load(L"Form5"); }

void TForm4::ShowForm() {
    // The boxes are read again on every show, so choices left unsaved on an earlier visit are
    // dropped.
    CheckBox1->SetChecked(RegValueExists(HKEY_CURRENT_USER, RunKey, AutostartValue));
    CheckBox2->SetChecked(RegReadBool(HKEY_CURRENT_USER, SettingsKey, ShowMinimizedValue));
    CheckBox3->SetChecked(RegReadBool(HKEY_CURRENT_USER, SettingsKey, DisableMemoryManagementValue));
}

void TForm4::Button1Click() {
    bool saved = true;
    if (CheckBox1->Checked()) {
        saved = RegWriteString(HKEY_CURRENT_USER, RunKey, AutostartValue, ui::App().ExeName());
    } else {
        if (RegValueExists(HKEY_CURRENT_USER, RunKey, AutostartValue))
            RegRemoveValue(HKEY_CURRENT_USER, RunKey, AutostartValue);
        // RegValueExists answers false in a key the user may not change, so whether the value is
        // gone is read afterwards.
        saved = !ValuePresent(HKEY_CURRENT_USER, RunKey, AutostartValue);
    }
    // The write comes before "&& saved" so that it runs even after an earlier step failed. With
    // saved first, the && would skip the write.
    saved = RegWriteBool(HKEY_CURRENT_USER, SettingsKey, ShowMinimizedValue, CheckBox2->Checked()) && saved;
    saved = RegWriteBool(HKEY_CURRENT_USER, SettingsKey, DisableMemoryManagementValue, CheckBox3->Checked()) && saved;
    if (!saved) {
        // The window stays open with the user's choices, to be tried again or dropped.
        Unit5a::ShowInformation(L"Options could not be saved!");
        return;
    }
    // The window is hidden before the message appears, and it is closed only after the message
    // returns.
    Hide();
    Unit5a::ShowInformation(L"Options saved!");
    Close();
}

void TForm4::Button2Click() { Close(); }

void TForm4::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm4::Button1MouseMove() { Skin.Hover(Button1); }

void TForm4::Button2MouseMove() { Skin.Hover(Button2); }

void TForm4::WndImageMouseMove() { Skin.ShowAllNormal(); }

}  // namespace Unit4
