/*
 * The junk cleaner's window lays out its rows of labels and three skinned buttons and drives the
 * scan and the clean over its JunkState. Scan runs the file phase and then the value phase, and
 * Clean runs the two clean phases in the same order; each phase ends at its next step once a
 * confirmed Stop clears Busy. Busy and ScanDone give the four window states that decide what each
 * click and hover does. CommandRunning keeps a new command from starting while a stopped one still
 * unwinds, and a ScopeExit restores the idle look however a command ends.
 */
#include "junk/Unit3.h"

#include "base/ScopeExit.h"
#include "base/Text.h"
#include "junk/FileScan.h"
#include "junk/RegValues.h"
#include "junk/TempFolders.h"
#include "shared/Unit2b.h"
#include "shared/Unit2c.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "ui/Application.h"

namespace Unit3 {

using namespace Unit0;

// DestroyForm resets this only while it still points to the window being destroyed.
TForm3* Form3 = nullptr;

namespace {

const wchar_t* const StopQuestion = L"Are you sure you want to cancel scanning?";
const wchar_t* const ClickScan = L"Please click \"Scan\" button.";
const wchar_t* const WhatIsThis = L"What is this?";
const wchar_t* const FilesHint =
    L"There are temporary files and Temporary Internet files stored on your PC. These files may be removed.";
const wchar_t* const ValuesHint =
    L"Some programs stores temporary values in Windows registry. These links may be removed.";

ui::Label* AddLabel(ui::Form& form, int left, int top, int width, int height, const std::wstring& caption,
                    bool centred) {
    ui::Label* label = form.Add<ui::Label>(left, top, width, height);
    if (centred) {
        label->SetAutoSize(false);
        label->TextAlignment = ui::Alignment::Center;
    }
    label->SetCaption(caption);
    return label;
}

// The caption of a button as the window lays it out: a fixed box with the text centred in it.
void CentreCaption(const ImageButton& button, int width, int height) {
    button.Caption->SetAutoSize(false);
    button.Caption->SetBounds(button.Caption->Left(), button.Caption->Top(), width, height);
    button.Caption->TextAlignment = ui::Alignment::Center;
}

}  // namespace

WindowState State(const JunkState& state) {
    // Busy together with ScanDone means a clean: Scan clears ScanDone through ShowForm before it
    // sets Busy, and Clean sets Busy without clearing ScanDone.
    if (state.Busy) return state.ScanDone ? WindowState::Cleaning : WindowState::Scanning;
    return state.ScanDone ? WindowState::Scanned : WindowState::Idle;
}

TForm3::TForm3() : ui::Form(L"TForm3", 398, 300) {
    SetCaption(L"Clean your system");
    Position = ui::FormPosition::MainFormCenter;
    DefaultFont = MakeFont(L"Arial", 11, false, CaptionGrey);

    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = AddLabel(*this, 32, 48, 161, 18, L"Clean your system", false);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));

    const ui::Font rowCaption = MakeFont(L"Arial", 12, true, CaptionGrey, true);
    Label1a = AddLabel(*this, 32, 96, 88, 15, L"Temporary files", false);
    Label1b = AddLabel(*this, 160, 96, 120, 15, L"0 files found", true);
    Label1c = AddLabel(*this, 296, 96, 80, 15, WhatIsThis, true);
    Label2a = AddLabel(*this, 32, 128, 101, 15, L"Temporary values", false);
    Label2b = AddLabel(*this, 160, 128, 120, 15, L"0 items found", true);
    Label2c = AddLabel(*this, 296, 128, 80, 15, WhatIsThis, true);
    for (ui::Label* label : {Label1a, Label1c, Label2a, Label2c}) label->SetFont(rowCaption);
    // Both links share LabelClick, which tells them apart by the label pointer.
    for (ui::Label* link : {Label1c, Label2c}) {
        link->SetCursor(ui::Cursor::HandPoint);
        link->OnClick = Unit5a::Command([this, link] { LabelClick(link); });
    }
    InfoLabel = AddLabel(*this, 32, 181, 340, 15, ClickScan, true);
    InfoLabel->SetFont(MakeFont(L"Arial", 12, true, CaptionGrey));

    const ui::Font buttonCaption = MakeFont(L"Verdana", 12, true);
    using Unit5a::Command;
    Button1 = Skin.AddImageButton(30, 226, L"Scan", 46, 233, buttonCaption, Command([this] { Button1Click(); }),
                                  [this] { Button1MouseMove(); });
    Button2 = Skin.AddImageButton(152, 226, L"Clean", 168, 233, buttonCaption, Command([this] { Button2Click(); }),
                                  [this] { Button2MouseMove(); });
    Button3 = Skin.AddImageButton(272, 226, L"Close", 306, 233, buttonCaption, Command([this] { Button3Click(); }),
                                  [this] { Button3MouseMove(); });
    // Only Scan and Clean get a fixed, centred box, because ShowWorking switches their text to
    // "Stop" and back.
    CentreCaption(Button1, 70, 14);
    CentreCaption(Button2, 70, 14);

    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    OnDestroy = [this] { DestroyForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    OnNCHitTest = [this](LRESULT& result, int, int y) { WMNCHitTest(result, y); };
}

void TForm3::CreateForm() {
    Skin.Load(L"Form4");
    // FolderList is emptied first because GetTempFolders appends to it. The folders and the
    // environment are built once for each creation, while ShowForm resets only the findings.
    Junk.FolderList.Clear();
    Junk.Env.PathList.Clear();
    ClearFindings(Junk);
    Junk.ShowScanFolder = [this](const std::wstring& folder) {
        InfoLabel->SetCaption(ui::MinimizePath(folder, InfoLabel->GetFont(), InfoLabel->Width()));
    };
    GetTempFolders(Junk);
}

void TForm3::ShowForm() {
    ClearFindings(Junk);
    Label1b->SetCaption(L"0 files found");
    Label1c->SetCaption(WhatIsThis);
    Label2b->SetCaption(L"0 items found");
    Label2c->SetCaption(WhatIsThis);
    InfoLabel->SetCaption(ClickScan);
    Junk.ScanDone = false;
    // Busy is cleared here and Scan sets it again afterwards, so State reads Scanning only once
    // ShowWorking has run.
    Junk.Busy = false;
}

void TForm3::CloseForm(ui::CloseAction& action) {
    // The window stays open while Busy is set; a confirmed Stop clears Busy first.
    if (Junk.Busy) action = ui::CloseAction::None;
}

void TForm3::DestroyForm() {
    Junk.FolderList.Clear();
    Junk.Env.PathList.Clear();
    ClearFindings(Junk);
    Junk.ShowScanFolder = nullptr;
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm3::WMNCHitTest(LRESULT& result, int screenY) { DragStrip(*this, result, screenY, 40); }

void TForm3::Button1Click() {
    if (Junk.Busy) {
        // Also while cleaning, where this button still reads "Scan".
        if (Unit5b::AskConfirmation(StopQuestion)) Junk.Busy = false;
        return;
    }
    // After a stop, Busy is clear, but the stopped command may still be on the stack, running this
    // click inside its message loop. A Scan started now would nest inside it.
    if (!Junk.CommandRunning) Scan();
}

void TForm3::Button2Click() {
    // After a finished scan that found items, a click runs Clean. During a scan the click does
    // nothing, and during a clean this button is the Stop button.
    switch (State(Junk)) {
        case WindowState::Scanning: return;
        case WindowState::Cleaning:
            if (Unit5b::AskConfirmation(StopQuestion)) Junk.Busy = false;
            return;
        case WindowState::Idle:
            if (!Junk.CommandRunning) Unit5a::ShowInformation(ClickScan);
            return;
        case WindowState::Scanned:
            if (Junk.CommandRunning) return;
            if (Junk.FileList.Empty() && Junk.ValueList.Empty())
                Unit5a::ShowInformation(L"No problems found in your system!");
            else Clean();
            return;
    }
}

void TForm3::Button3Click() { Close(); }

void TForm3::Scan() {
    Junk.CommandRunning = true;
    // However the scan ends, the window is idle again; one that failed halfway leaves no result.
    base::ScopeExit idle([this] { EndCommand(); });
    // ShowForm empties the lists, zeroes the rows and clears ScanDone, so each scan starts from
    // nothing.
    ShowForm();
    ShowWorking(Button1);
    Junk.Busy = true;

    Label1a->SetFontColor(ui::clPurple);
    const std::wstring filesFound = ScanFilePhase(Junk);
    Label1a->SetFontColor(CaptionGrey);
    Label1b->SetCaption(filesFound);

    // Lets a Stop pressed during the last steps of the file phase take effect before the value
    // phase starts; the values row is then left as it was.
    ui::App().ProcessMessages();
    if (Junk.Busy) {
        Label2a->SetFontColor(ui::clPurple);
        // A stop before the machine's walk leaves the row at "0 items found".
        if (ScanValuePhase(Junk)) {
            Label2a->SetFontColor(CaptionGrey);
            Label2b->SetCaption(base::IntToStr(Junk.ValueList.Count()) + L" items found");
        }
    }

    // Both lists count here, including the partial lists left by a stop.
    InfoLabel->SetCaption(Junk.FileList.Empty() && Junk.ValueList.Empty()
                              ? L"No temporary files and values found in your system."
                              : L"To clean these items please click \"Clean\" button.");
    // A stopped scan counts as a scan: its partial lists are what Details shows and Clean removes.
    Junk.ScanDone = true;
}

void TForm3::Clean() {
    Junk.CommandRunning = true;
    // However the clean ends, the window is idle again, and a new clean needs a new scan.
    base::ScopeExit idle([this] {
        // ScanDone is cleared before EndCommand, so the links return to "What is this?" and not
        // "Details".
        Junk.ScanDone = false;
        EndCommand();
    });
    ShowWorking(Button2);
    Junk.Busy = true;

    Label1a->SetFontColor(ui::clPurple);
    const int deleted = CleanFilePhase(Junk);
    Label1a->SetFontColor(CaptionGrey);
    Label1b->SetCaption(FilesCleanedText(deleted));

    int removed = 0;
    // The same gap as in Scan: a stop near the end of the file phase skips the value phase, and
    // the values row keeps its text.
    ui::App().ProcessMessages();
    if (Junk.Busy) {
        Label2a->SetFontColor(ui::clPurple);
        removed = CleanValuePhase(Junk);
        Label2a->SetFontColor(CaptionGrey);
        Label2b->SetCaption(base::IntToStr(removed) + L" items cleaned");
    }

    // EndCommand repeats this idle look when the ScopeExit runs, which happens after the
    // information box below is closed.
    ShowIdleLook(WhatIsThis);
    InfoLabel->SetCaption(ClickScan);
    // The lists keep their lines.
    Unit5a::ShowInformation(base::IntToStr(deleted + removed) + L" items have been successfully cleaned!");
}

void TForm3::ShowWorking(const ImageButton& running) {
    running.Caption->SetCaption(L"Stop");
    Label1c->SetEnabled(false);
    Label2c->SetEnabled(false);
    for (const ImageButton* other : {&Button1, &Button2, &Button3})
        if (other->Caption != running.Caption) other->Caption->SetFontColor(ui::clGray);
}

void TForm3::ShowIdleLook(const wchar_t* linkCaption) {
    Button1.Caption->SetCaption(L"Scan");
    Button2.Caption->SetCaption(L"Clean");
    // The greyed captions turn black; one under the pointer keeps its blue.
    for (const ImageButton* button : {&Button1, &Button2, &Button3})
        if (!button->Hovered()) button->Caption->SetFontColor(ui::clBlack);
    Label1a->SetFontColor(CaptionGrey);
    Label2a->SetFontColor(CaptionGrey);
    for (ui::Label* link : {Label1c, Label2c}) {
        link->SetCaption(linkCaption);
        link->SetEnabled(true);
    }
}

void TForm3::EndCommand() {
    // ScanDone is set only at the end of a scan that reaches its last line, so a scan that fails
    // halfway leaves the links at "What is this?".
    ShowIdleLook(Junk.ScanDone ? L"Details" : WhatIsThis);
    Junk.Busy = false;
    Junk.CommandRunning = false;
}

void TForm3::LabelClick(ui::Label* sender) {
    const bool files = sender == Label1c;
    // Before any scan a link explains its row; after a scan it lists that row's lines, which may
    // be none.
    if (!Junk.ScanDone) {
        Unit2c::ShowCategoryHint((files ? Label1a : Label2a)->Caption(), files ? FilesHint : ValuesHint);
        return;
    }
    if (files) Unit2b::ShowDetailsWindow(Junk.FileList, L"No files found.");
    else Unit2b::ShowDetailsWindow(Junk.ValueList, L"No items found.");
}

void TForm3::Button1MouseMove() {
    // While cleaning, Button2 is the Stop button, so Button1 is not lit. While scanning it is the
    // other way round, and Close is never lit while Busy is set.
    if (State(Junk) != WindowState::Cleaning) Skin.Hover(Button1);
}

void TForm3::Button2MouseMove() {
    if (State(Junk) != WindowState::Scanning) Skin.Hover(Button2);
}

void TForm3::Button3MouseMove() {
    if (!Junk.Busy) Skin.Hover(Button3);
}

void TForm3::WndImageMouseMove() {
    // Moving over the window's image unlights Button1 at all times, but unlights the other two
    // buttons only when nothing runs.
    ShowNormal(Button1);
    if (Junk.Busy) return;
    ShowNormal(Button2);
    ShowNormal(Button3);
}

}  // namespace Unit3
