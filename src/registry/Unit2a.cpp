/*
 * Drives the registry cleaner window: the constructor lays out seven rows of labels and three
 * skinned buttons and wires their handlers, and CreateForm fixes the data folder and gathers the
 * search paths once. A click on Scan resets the rows, starts the fix script, loads the exclusions
 * and runs RunPhases, which calls the scan routines in order. Between them, Check pumps the
 * message loop so that a second click can clear State.Busy and stop the scan. EndScan totals the
 * counters and sets ScanDone, which Fix and the row links then read; Fix ends with ShowForm, so
 * every fix needs a new scan.
 */
#include "registry/Unit2a.h"

#include <shlobj.h>

#include "base/ScopeExit.h"
#include "base/Text.h"
#include "registry/ClassScans.h"
#include "registry/ComScans.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "registry/MediaScans.h"
#include "registry/ProgramScans.h"
#include "registry/StartupScans.h"
#include "shared/PathTests.h"
#include "shared/Unit0.h"
#include "shared/Unit2b.h"
#include "shared/Unit2c.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "ui/Application.h"

namespace Unit2a {

using namespace Unit0;

TForm2a* Form2a = nullptr;

// Indexed by row - 1; BeginPhase, EndPhase and DetailsClick all take the same 1-based row numbers.
const std::array<const wchar_t*, RowCount> RowCaptions = {
    L"Programs locations", L"Common libraries", L"Extensions handlers", L"Registered programs",
    L"Com/ActiveX",        L"Startup/Uninstall", L"Fonts/Helps/Sounds",
};

// Shown by DetailsClick until a scan has finished, one per row in the order of RowCaptions.
const std::array<const wchar_t*, RowCount> RowExplanations = {
    L"Searching of obsolete paths still stored in Windows registry.",
    L"Many programs uses common libraries. If these libraries does not exist this relation is incorrect.",
    L"Windows proposes some programs when you open unknown file. Some of these programs may be incorrect.",
    L"Paths of registered programs in Windows may be incorrect. \"Zentrova\" can solve this problem.",
    L"Com/ActiveX section provides work of many programs.",
    L"In startup/uninstall section programs which don't exist may be placed. Their links may be removed.",
    L"Font/Help/Sound file links exists only in registry. These links may be removed.",
};

namespace {

// What every count label shows before a scan and at its start; ShowForm puts it back.
const wchar_t* const NoItemsText = L"0 items found";
const wchar_t* const WhatIsThisText = L"What is this?";
// Also the message Fix shows when no scan has finished yet.
const wchar_t* const PressScanText = L"Please click \"Scan\" button.";

// The per-user data folder ("" when the shell names no application-data folder). It is not
// created here, and there is no fallback to the program folder.
std::wstring UserDataFolder() {
    wchar_t buffer[MAX_PATH] = {};
    // On failure the result is "", so CreateForm falls back to the main window's DataDir.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer))) return std::wstring();
    const std::wstring folder = base::FromBuffer(buffer, MAX_PATH);
    // The result ends in a backslash, so callers append file names directly, as Scan does with
    // State.DataDir + L"Exclusions.txt".
    return folder.empty() ? folder : base::IncludeTrailingBackslash(folder) + L"Zentrova\\";
}

// A check of the scan: one message-loop step, then whether the scan goes on.
bool Check(const CleanerState& state) {
    // The message-loop step lets a Stop click run Button1Click and clear State.Busy while the scan
    // holds this thread; a false result makes RunPhases return at once.
    MessageLoopStep();
    return state.Busy;
}

}  // namespace

// Maps a 1-based row to its counter; rows 6 and 7 add several counters, e.g. 2 startup + 3
// uninstall + 0 installer-folder entries show as 5 in row 6. Any row outside 1..7 gives 0.
int RowItemCount(const CleanerState& state, int row) {
    switch (row) {
        case 1:
            return state.ProgramPathCount;
        case 2:
            return state.SharedDllCount;
        case 3:
            return state.ExtensionCount;
        case 4:
            return state.RegProgramCount;
        case 5:
            return state.ComCount;
        case 6:
            return state.StartupCount + state.UninstallCount + state.InstallerFolderCount;
        case 7:
            return state.HelpSoundCount + state.FontSoundCount;
        default: return 0;
    }
}

TForm2a::TForm2a() : ui::Form(L"TForm2a", 399, 461) {
    SetCaption(L" Fix registry problems");
    Position = ui::FormPosition::DesktopCenter;
    DefaultFont = MakeFont(L"Arial", 12, true, CaptionGrey);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(32, 64, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Fix registry problems");
    const ui::Font underlined = MakeFont(L"Arial", 12, true, CaptionGrey, true);
    for (int i = 0; i < RowCount; ++i) {
        // Rows sit 32 pixels apart from top 96: row 1 at 96, row 7 at 96 + 32 * 6 = 288, which
        // leaves the status line at 328 clear.
        const int top = 96 + 32 * i;
        RowCaption[i] = Add<ui::Label>(32, top, 0, 0);
        RowCaption[i]->SetFont(underlined);
        RowCaption[i]->SetCaption(RowCaptions[i]);
        RowCountLabel[i] = Add<ui::Label>(160, top, 120, 15);
        RowCountLabel[i]->SetAutoSize(false);
        RowCountLabel[i]->TextAlignment = ui::Alignment::Center;
        RowCountLabel[i]->SetCaption(NoItemsText);
        RowLink[i] = Add<ui::Label>(296, top, 80, 15);
        RowLink[i]->SetAutoSize(false);
        RowLink[i]->SetFont(underlined);
        RowLink[i]->TextAlignment = ui::Alignment::Center;
        RowLink[i]->SetCaption(WhatIsThisText);
        RowLink[i]->SetCursor(ui::Cursor::HandPoint);
        // The row is captured by value as i + 1, so the link at RowLink[0] opens row 1.
        RowLink[i]->OnClick = Unit5a::Command([this, row = i + 1] { DetailsClick(row); });
    }
    InfoLabel = Add<ui::Label>(32, 328, 340, 15);
    InfoLabel->SetAutoSize(false);
    InfoLabel->TextAlignment = ui::Alignment::Center;
    InfoLabel->SetFont(MakeFont(L"Arial", 12, true, CaptionGrey));
    InfoLabel->SetCaption(PressScanText);
    const ui::Font buttonFont = MakeFont(L"Verdana", 12, true);
    using Unit5a::Command;
    Button1 = Skin.AddImageButton(32, 362, L"Scan", 48, 369, buttonFont, Command([this] { Button1Click(); }),
                                  [this] { Button1MouseMove(); });
    Button1.Caption->SetAutoSize(false);
    Button1.Caption->SetBounds(48, 369, 70, 14);
    Button1.Caption->TextAlignment = ui::Alignment::Center;
    Button2 = Skin.AddImageButton(152, 362, L"Fix", 192, 369, buttonFont, Command([this] { Button2Click(); }),
                                  [this] { Button2MouseMove(); });
    Button3 = Skin.AddImageButton(272, 362, L"Close", 306, 369, buttonFont, Command([this] { Button3Click(); }),
                                  [this] { Button3MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    OnDestroy = [this] { DestroyForm(); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

void TForm2a::CreateForm() {
    Skin.Load(L"Form2");
    ProgramDir = base::ExtractFileDir(ui::App().ExeName());
    // Without a per-user folder the data folder is the one the main window chose, rather than a
    // folder relative to whatever the current folder is.
    const std::wstring userData = UserDataFolder();
    State.DataDir = userData.empty() ? DataDir : userData;
    // The lists are cleared here and again on destroy, so a window created anew starts with none.
    State.FoundList.Clear();
    State.FixList.Clear();
    State.ExclusionList.Clear();
    State.Env.PathList.Clear();
    // Fills the Windows, system and Program Files folders, the Wow64 flag, the PATH folders and
    // the fixed drives once per window; the scans read them through State.Env.
    GetSearchPaths(State.Env);
}

// Returns the window to its look before a scan; Scan and the end of a fix call it too, and
// clearing FoundList, ScanDone and Busy here is what makes Fix ask for a new scan.
void TForm2a::ShowForm() {
    for (int i = 0; i < RowCount; ++i) {
        RowCountLabel[i]->SetCaption(NoItemsText);
        RowLink[i]->SetCaption(WhatIsThisText);
    }
    InfoLabel->SetCaption(PressScanText);
    State.FoundList.Clear();
    State.ScanDone = false;
    State.Busy = false;
}

void TForm2a::CloseForm(ui::CloseAction& action) {
    // The scan and the fix run on this thread with the message loop pumped, so a close request can
    // arrive while either is under way and is refused.
    if (State.Busy) action = ui::CloseAction::None;
}

void TForm2a::DestroyForm() {
    State.FoundList.Clear();
    State.FixList.Clear();
    State.ExclusionList.Clear();
    State.Env.PathList.Clear();
}

void TForm2a::Button1Click() {
    // The same button starts a scan and, while Busy, offers to stop it; clearing Busy makes the
    // next Check in RunPhases return false.
    if (State.Busy) {
        if (Unit5b::AskConfirmation(L"Are you sure you want to cancel scanning?")) State.Busy = false;
        return;
    }
    Scan();
}

void TForm2a::Scan() {
    // A scan that fails halfway leaves the window idle, with nothing to fix until the next scan.
    base::ScopeExit idle([this] {
        // ScanDone is true only after EndScan ran, so a normal end keeps its counts on screen.
        if (State.ScanDone) return;
        EndScan();
        ShowForm();
    });
    // Clears the found items and ScanDone of any earlier scan before this one starts.
    ShowForm();
    InfoLabel->SetCaption(L"Scanning. Please wait...");
    Button1.Caption->SetCaption(L"Stop");
    for (ui::Label* link : RowLink) link->SetEnabled(false);
    Button2.Caption->SetFontColor(BusyCaptionColor);
    Button3.Caption->SetFontColor(BusyCaptionColor);
    // Counters start from zero so that EndPhase shows only this scan's counts.
    ZeroCounters(State);
    StartFixScript(State);
    State.ExclusionList.Clear();
    const std::wstring exclusions = State.DataDir + L"Exclusions.txt";
    // A missing exclusions file leaves the exclusion list empty.
    if (FileExists(exclusions)) State.ExclusionList.LoadFromFile(exclusions);
    // Busy is set only now, so Stop and the close guard take effect from the phases on.
    State.Busy = true;
    {
        // The answers object lives only for the phases; its scope ends before EndScan.
        AnswersForScan answers(State.Answers);
        RunPhases();
    }
    // Runs whether the phases finished or were stopped: a stopped scan still shows the counts
    // found so far and offers Details.
    EndScan();
}

// Rows are 1-based, hence row - 1.
void TForm2a::BeginPhase(int row) { RowCaption[row - 1]->SetFontColor(RunningRowColor); }

void TForm2a::EndPhase(int row) {
    RowCaption[row - 1]->SetFontColor(CaptionGrey);
    // The count text reads, for example, "12 items found", taken from RowItemCount when the phase
    // ends.
    RowCountLabel[row - 1]->SetCaption(base::IntToStr(RowItemCount(State, row)) + L" items found");
}

bool TForm2a::RunPhases() {
    // Every finished row gets EndPhase before the Check that follows, so a stop leaves those rows
    // with their counts; row 4 has no Check after it, so a stop there is seen only inside phase 5.
    const std::wstring uninstallKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

    BeginPhase(1);
    ScanAppPaths(State);
    if (!Check(State)) return false;
    ScanCompatStore(State);
    EndPhase(1);
    if (!Check(State)) return false;

    BeginPhase(2);
    ScanSharedDlls(State);
    EndPhase(2);
    if (!Check(State)) return false;

    BeginPhase(3);
    ScanFileExts(State);
    EndPhase(3);
    if (!Check(State)) return false;

    BeginPhase(4);
    ScanClassesRoot(State);
    EndPhase(4);

    BeginPhase(5);
    ScanClsid(State);
    if (!Check(State)) return false;
    ScanInterfaces(State);
    if (!Check(State)) return false;
    ScanTypeLibs(State);
    if (!Check(State)) return false;
    ScanApplications(State);
    EndPhase(5);
    if (!Check(State)) return false;

    BeginPhase(6);
    ScanRun(State, HKEY_CURRENT_USER);
    ScanRun(State, HKEY_LOCAL_MACHINE);
    ScanStartupReg(State);
    if (!Check(State)) return false;
    ScanUninstall(State, HKEY_LOCAL_MACHINE, uninstallKey);
    ScanUninstall(State, HKEY_CURRENT_USER, uninstallKey);
    // The 32-bit view of the uninstall key is scanned only when the Program Files folder showed
    // the Wow64 layout.
    if (State.Env.IsWow64)
        ScanUninstall(State, HKEY_LOCAL_MACHINE,
                      L"\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    if (!Check(State)) return false;
    ScanInstallerFolders(State);
    // EndPhase(6) comes after these checks, so a stop here leaves row 6's count at the reset text.
    if (!Check(State)) return false;
    EndPhase(6);

    BeginPhase(7);
    ScanHtmlHelp(State);
    if (!Check(State)) return false;
    ScanFonts(State);
    ScanSounds(State);
    EndPhase(7);
    return true;
}

void TForm2a::EndScan() {
    Button1.Caption->SetCaption(L"Scan");
    Button2.Caption->SetFontColor(ui::clBlack);
    Button3.Caption->SetFontColor(ui::clBlack);
    for (ui::Label* caption : RowCaption) caption->SetFontColor(CaptionGrey);
    for (ui::Label* link : RowLink) {
        link->SetCaption(L"Details");
        link->SetEnabled(true);
    }
    // TotalCount is the sum of all counters; a total of 0 picks the no-problems line.
    State.TotalCount = SumOfCounters(State);
    InfoLabel->SetCaption(State.TotalCount > 0 ? L"That to fix these items please click \"Fix\" button."
                                               : L"No problems found in your system!");
    // From here the row links read "Details", and DetailsClick shows found items instead of
    // explanations.
    State.ScanDone = true;
    State.Busy = false;
}

void TForm2a::Button2Click() {
    // Does nothing while busy, asks for a scan when none has finished, and with no counted items
    // shows the no-problems message without calling the fix.
    if (State.Busy) return;
    if (!State.ScanDone) {
        Unit5a::ShowInformation(PressScanText);
        return;
    }
    if (SumOfCounters(State) == 0) {
        Unit5a::ShowInformation(L"No problems found in your system!");
        return;
    }
    InfoLabel->SetCaption(L"Fixing. Please wait...");
    // However the fix ends, the window is idle again and a new fix needs a new scan.
    base::ScopeExit idle([this] { ShowForm(); });
    // Busy keeps the window from closing and the Fix and Close buttons from highlighting while
    // FixFoundItems runs; the guard's ShowForm clears it again.
    State.Busy = true;
    const std::wstring result = FixFoundItems(State);
    InfoLabel->SetCaption(result);
    Unit5a::ShowInformation(result);
}

void TForm2a::Button3Click() { Close(); }

void TForm2a::DetailsClick(int row) {
    // Any row with items shows the whole FoundList, and a row counting 0 shows an empty list with
    // the no-items message; before a scan has finished, the link explains the row by its caption.
    if (State.ScanDone) {
        // Static, so the list handed on stays valid past this call.
        static const base::StringList nothing;
        Unit2b::ShowDetailsWindow(RowItemCount(State, row) > 0 ? State.FoundList : nothing,
                                  L"No items found in this section.");
    } else {
        Unit2c::ShowCategoryHint(RowCaption[row - 1]->Caption(), RowExplanations[row - 1]);
    }
}

void TForm2a::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm2a::Button1MouseMove() { Skin.Hover(Button1); }

void TForm2a::Button2MouseMove() {
    // While a scan or fix runs, the Fix and Close buttons keep their busy colour and do not
    // highlight.
    if (!State.Busy) Skin.Hover(Button2);
}

void TForm2a::Button3MouseMove() {
    if (!State.Busy) Skin.Hover(Button3);
}

void TForm2a::WndImageMouseMove() {
    // Scan/Stop always returns to its normal look; the other two do so only when idle.
    ShowNormal(Button1);
    if (State.Busy) return;
    ShowNormal(Button2);
    ShowNormal(Button3);
}

}  // namespace Unit2a
