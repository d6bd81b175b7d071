/*
 * Runs the undo manager window: the constructor lays out the file list, the text box, two folder
 * links and the Apply, Delete and Close buttons, and registers the window in Form2d. ShowForm
 * fills the list from the undo folder and shows the first file's text, or disables the file
 * controls when there is none. Apply, Delete and the folder links call the routines of
 * UndoFiles.h, and Delete and Clean refill the list by calling ShowForm again. State.UndoBusy, set
 * by the listing and cleaning routines and cleared by scope guards here, blocks closing and makes
 * Apply and Delete do nothing.
 */
#include "registry/Unit2d.h"

#include "base/ScopeExit.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"

namespace Unit2d {

using namespace Unit0;

TForm2d* Form2d = nullptr;

TForm2d::TForm2d() : ui::Form(L"TForm2d", 399, 461) {
    Form2d = this;
    SetCaption(L"Details");
    Position = ui::FormPosition::DesktopCenter;
    DefaultFont = MakeFont(L"Arial", 11, true);

    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(32, 56, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Undo manager");
    Label1 = Add<ui::Label>(32, 88, 0, 0);
    Label1->SetCaption(L"Select undo file");

    FileBox = Add<ui::ComboBox>(128, 80, 201, 22);
    FileBox->TabOrder = 1;
    FileBox->OnChange = Unit5a::Command([this] { FileBoxChange(); });
    // Escape closes the window from the list and the text box as well as from the form itself.
    FileBox->OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    InfoList = Add<ui::Memo>(24, 112, 350, 220);
    InfoList->TabOrder = 0;
    InfoList->OnKeyDown = [this](WORD& key) { FormKeyDown(key); };

    const ui::Font link = MakeFont(L"Arial", 11, true, ui::clBlue, true);
    Label2 = Add<ui::Label>(32, 340, 0, 0);
    Label3 = Add<ui::Label>(136, 340, 0, 0);
    for (ui::Label* label : {Label2, Label3}) {
        label->SetFont(link);
        label->SetCursor(ui::Cursor::HandPoint);
    }
    Label2->SetCaption(L"Open undo folder");
    using Unit5a::Command;
    Label2->OnClick = Command([this] { Label2Click(); });
    Label3->SetCaption(L"Clean undo folder");
    Label3->OnClick = Command([this] { Label3Click(); });

    const ui::Font caption = MakeFont(L"Verdana", 12, true);
    Button1 = Skin.AddImageButton(30, 364, L"Apply", 60, 371, caption, Command([this] { Button1Click(); }),
                                  [this] { Button1MouseMove(); });
    Button2 = Skin.AddImageButton(152, 364, L"Delete", 180, 371, caption, Command([this] { Button2Click(); }),
                                  [this] { Button2MouseMove(); });
    Button3 = Skin.AddImageButton(272, 364, L"Close", 306, 371, caption, Command([this] { Button3Click(); }),
                                  [this] { Button3MouseMove(); });

    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

TForm2d::~TForm2d() {
    // Cleared only if it still points here, so that a newer window's registration is kept.
    if (Form2d == this) Form2d = nullptr;
}

void TForm2d::CreateForm() { Skin.Load(L"Form2"); }

void TForm2d::ShowForm() {
    // However the listing ends, the window closes and its commands work again.
    base::ScopeExit idle([this] { State.UndoBusy = false; });
    FileBox->Clear();
    InfoList->Clear();
    base::StringList names;
    // ListUndoFiles pumps the message loop for each name, so the close guard depends on UndoBusy
    // until the guard above clears it.
    ListUndoFiles(State, names);
    for (const auto& name : names) FileBox->AddItem(name);
    if (FileBox->Items().Count() > 0) {
        FileBox->SetItemIndex(0);
        // Fills the text box for the first file, which is now selected.
        FileBoxChange();
    } else {
        DisableFileControls();
    }
}

void TForm2d::DisableFileControls() {
    // Nothing enables them again while the window is open.
    FileBox->SetEnabled(false);
    // Each image button is two images and a caption, all disabled here; Close stays usable.
    for (const ImageButton* button : {&Button1, &Button2}) {
        button->A->SetEnabled(false);
        button->B->SetEnabled(false);
        button->Caption->SetEnabled(false);
    }
    Label2->SetEnabled(false);
    Label3->SetEnabled(false);
}

void TForm2d::CloseForm(ui::CloseAction& action) {
    if (State.UndoBusy) action = ui::CloseAction::None;
}

void TForm2d::FileBoxChange() {
    InfoList->Clear();
    // An empty list leaves the text box empty instead of loading a file named by the box's text.
    if (FileBox->Items().Empty()) return;
    InfoList->SetLines(UndoFileLines(FileBox->Text()));
}

void TForm2d::Label2Click() {
    // OpenUndoFolder returns false when the data folder is no existing folder.
    if (!OpenUndoFolder(Handle())) Unit5a::ShowInformation(L"Undo folder not found!");
}

void TForm2d::Label3Click() {
    // A missing or empty folder returns quietly, without asking for confirmation.
    if (!UndoFolderHasEntries()) return;
    if (!Unit5b::AskConfirmation(L"Are you sure you want to clean \"Undo\" folder?")) return;
    // Clears UndoBusy even if the cleaning throws; ShowForm's own guard clears it as well.
    base::ScopeExit idle([this] { State.UndoBusy = false; });
    CleanUndoFolder(State);
    // Refills the list from whatever remains, disabling the file controls when nothing does.
    ShowForm();
    Unit5a::ShowInformation(L"Undo folder has been successfully cleaned!");
}

void TForm2d::Button1Click() {
    if (State.UndoBusy) return;
    // The selected name goes as the box shows it; a started editor needs no message.
    const ApplyResult result = ApplyUndoFile(FileBox->Text());
    if (result.Status == ApplyStatus::FileNotFound)
        Unit5a::ShowInformation(L"File not found!");
    else if (result.Status == ApplyStatus::EditorNotStarted)
        Unit5a::ShowInformation(ApplyFailureText(result.Error));
}

void TForm2d::Button2Click() {
    if (State.UndoBusy) return;
    if (!Unit5b::AskConfirmation(L"Are you sure you want to delete this undo file?")) return;
    DeleteUndoFile(FileBox->Text());
    // Refilling drops the deleted name and shows the first remaining file.
    ShowForm();
    Unit5a::ShowInformation(L"Undo file has been deleted!");
}

void TForm2d::Button3Click() { Close(); }

void TForm2d::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm2d::Button1MouseMove() { Skin.Hover(Button1); }
void TForm2d::Button2MouseMove() { Skin.Hover(Button2); }
void TForm2d::Button3MouseMove() { Skin.Hover(Button3); }

// All buttons return to their normal look; nothing here depends on a busy state.
void TForm2d::WndImageMouseMove() { Skin.ShowAllNormal(); }

}  // namespace Unit2d
