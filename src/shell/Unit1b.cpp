/*
 * The running-programs window: a grid of process file names with their priority class, rebuilt
 * once per second by its timer, and three links that act on every process sharing the selected
 * name. GetProcessList sets ListBusy while it rebuilds, and the commands and closing do nothing
 * meanwhile, since the message loop it runs can deliver them. System programs are hidden unless
 * the check box is ticked; a program counts as one when its upper-cased name is in SystemProcesses
 * or the system marks it critical. Unloading refuses system and critical names and this program's
 * own file name, and asks first.
 */
#include "shell/Unit1b.h"

#include <cstdlib>
#include <functional>

#include "base/Handle.h"
#include "base/ScopeExit.h"
#include "base/Text.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "shell/Processes.h"
#include "ui/Application.h"

namespace Unit1b {

using namespace Unit0;
using namespace Processes;

// IsSystemProcess compares an upper-cased file name exactly, so every entry must be written in
// upper case to ever match.
const wchar_t* const SystemProcesses[SystemProcessCount] = {
    L"SYSTEM",       L"SMSS.EXE",     L"CSRSS.EXE",    L"WINLOGON.EXE", L"SERVICES.EXE",
    L"LSASS.EXE",    L"SVCHOST.EXE",  L"ALG.EXE",      L"INETINFO.EXE", L"MDM.EXE",
    L"EXPLORER.EXE", L"WMIPRVSE.EXE", L"SPOOLSV.EXE",  L"[SYSTEM PROCESS]",
};

// Set by the constructor; the destructor clears it only while it still points at that window.
TForm1b* Form1b = nullptr;

namespace {

// The exit code ended programs get: a failure, since 259 would read as "still active" to every
// program that waits for theirs.
constexpr UINT UnloadExitCode = 1;
// One colour for the three command links and the Close button's caption.
constexpr COLORREF LinkColor = 0x666633;

// Gives every process of exactly this file name the priority class; those that cannot be opened
// for it are left as they are.
void SetPriorityByName(const std::wstring& name, DWORD priorityClass) {
    ForEachProcess([&](const ProcessEntry& entry) {
        if (entry.fileName == name) SetPriorityOf(entry.id, priorityClass);
    });
}

// Ends every process of exactly this file name except this program's own process, whatever
// name the system gives it, and except the processes the system cannot live without: those it
// marks critical, and those that cannot be opened to ask.
void TerminateByName(const std::wstring& name) {
    const DWORD self = ::GetCurrentProcessId();
    ForEachProcess([&](const ProcessEntry& entry) {
        // Only a definite "not critical" answer lets a process be ended; an unknown answer
        // (nullopt) skips it like a critical one.
        if (entry.fileName != name || entry.id == self || ProcessIsCritical(entry.id) != std::optional<bool>(false))
            return;
        // The handle closes at the end of each iteration, whether or not termination succeeded.
        base::UniqueKernel process(::OpenProcess(PROCESS_TERMINATE, TRUE, entry.id));
        if (process) ::TerminateProcess(process.Get(), UnloadExitCode);
    });
}

// Whether a running process of exactly this file name is marked critical by the system.
bool AnyCriticalByName(const std::wstring& name) {
    bool critical = false;
    ForEachProcess([&](const ProcessEntry& entry) {
        // Stops asking once one match is critical; here an unknown answer counts as not critical.
        if (!critical && entry.fileName == name) critical = ProcessIsCritical(entry.id) == true;
    });
    return critical;
}

ui::Label* AddCommandLink(ui::Form& form, int top, const std::wstring& caption, std::function<void()> onClick) {
    ui::Label* link = form.Add<ui::Label>(255, top, 110, 18);
    link->SetAutoSize(false);
    link->SetFont(MakeFont(L"Verdana", 11, true, LinkColor, true));
    link->TextAlignment = ui::Alignment::Center;
    link->SetCaption(caption);
    link->SetCursor(ui::Cursor::HandPoint);
    link->OnClick = Unit5a::Command(std::move(onClick));
    return link;
}

}  // namespace

bool IsSystemProgram(const ProcessEntry& entry) {
    // An unknown criticality answer does not make a program a system one, so such processes stay
    // listed without the check box.
    return IsSystemProcess(entry.fileName) || ProcessIsCritical(entry.id) == true;
}

bool IsSystemProcess(const std::wstring& fileName) {
    // Only ASCII letters are folded, so "explorer.exe" matches "EXPLORER.EXE".
    const std::wstring upper = base::UpperAscii(fileName);
    for (const wchar_t* name : SystemProcesses)
        if (upper == name) return true;
    return false;
}

std::wstring PriorityText(DWORD priorityClass) {
    switch (priorityClass) {
        case NORMAL_PRIORITY_CLASS: return L"Normal";
        case HIGH_PRIORITY_CLASS: return L"High";
        case REALTIME_PRIORITY_CLASS: return L"Real";
        // Any other class, such as idle or below normal, leaves the priority cell empty.
        default: return std::wstring();
    }
}

// Picks the row holding selectedName that lies nearest the old row; ties keep the earlier row
// because the test is strict. Example: names a,b,a,c with "a" at old row 3 gives rows 0 (distance
// 3) and 2 (distance 1), so 2. Without a match the old row stays if still in range, else -1.
int RowAfterRebuild(const std::vector<std::wstring>& names, const std::wstring& selectedName, int selectedRow) {
    int best = -1;
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        if (names[static_cast<size_t>(row)] != selectedName) continue;
        if (best < 0 || std::abs(row - selectedRow) < std::abs(best - selectedRow)) best = row;
    }
    if (best >= 0) return best;
    return selectedRow >= 0 && selectedRow < static_cast<int>(names.size()) ? selectedRow : -1;
}

TForm1b::TForm1b() : ui::Form(L"TForm1b", 399, 461) {
    Form1b = this;
    SetCaption(L"Worked programs");
    Position = ui::FormPosition::MainFormCenter;
    DefaultFont = MakeFont(L"Arial", 11, false);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(28, 56, 0, 0);
    ActionLabel->SetFont(MakeFont(L"MS Sans Serif", 16, true, CaptionGrey));
    ActionLabel->SetCaption(L"Worked programs");
    InfoList = Add<ui::StringGrid>(30, 84, 209, 293);
    InfoList->DefaultColWidth = 80;
    InfoList->DefaultRowHeight = 16;
    InfoList->TabOrder = 0;
    InfoList->OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    Button1Label = AddCommandLink(*this, 82, L"Set high priority", [this] { Button1Click(); });
    Button2Label = AddCommandLink(*this, 106, L"Set low priority", [this] { Button2Click(); });
    Button3Label = AddCommandLink(*this, 130, L"Unload program", [this] { Button3Click(); });
    CheckBox1 = Add<ui::CheckBox>(64, 384, 145, 17);
    CheckBox1->SetCaption(L"Include system programs");
    CheckBox1->Color = 0xCDEEFA;
    CheckBox1->TabOrder = 1;
    CheckBox1->OnClick = Unit5a::Command([this] { GetProcessList(); });
    Button4 = Skin.AddImageButton(264, 368, L"Close", 295, 376, MakeFont(L"Verdana", 11, true, LinkColor),
                                  Unit5a::Command([this] { Button4Click(); }), [this] { Button4MouseMove(); });
    // The list refreshes every 1000 ms while the window is shown.
    Timer.SetInterval(1000);
    Timer.OnTimer = [this] { GetProcessList(); };
    OnCreate = [this] { CreateForm(); };
    OnShow = [this] { ShowForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

TForm1b::~TForm1b() {
    if (Form1b == this) Form1b = nullptr;
}

void TForm1b::CreateForm() { Skin.Load(L"Form2"); }

void TForm1b::ShowForm() {
    // Each showing starts with system programs hidden and the busy flag cleared.
    CheckBox1->SetChecked(false);
    InfoList->SetColWidth(0, 100);
    ListBusy = false;
    GetProcessList();
    Timer.SetEnabled(true);
}

void TForm1b::CloseForm(ui::CloseAction& action) {
    // Refused because a close can arrive through the message loop that GetProcessList runs
    // mid-rebuild.
    if (ListBusy) {
        action = ui::CloseAction::None;
        return;
    }
    Timer.SetEnabled(false);
}

void TForm1b::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm1b::GetProcessList() {
    {
        ListBusy = true;
        // However the rebuild ends, the commands and closing work again afterwards.
        base::ScopeExit idle([this] {
            ListBusy = false;
            SetCursor(ui::Cursor::Default);
        });
        SetCursor(ui::Cursor::HourGlass);
        // Lets the hourglass appear and queued input arrive before the list is read.
        ui::App().ProcessMessages();
        // Taken after the loop ran, so that a row the user picked meanwhile counts. The selection
        // follows the program, not the row: rows move whenever a process above it starts or ends.
        const int selected = InfoList->Row();
        const std::wstring selectedName = InfoList->Cell(0, selected);

        const bool includeSystem = CheckBox1->Checked();
        std::vector<std::wstring> names;
        ForEachProcess([&](const ProcessEntry& entry) {
            if (!includeSystem && IsSystemProgram(entry)) return;
            const int row = static_cast<int>(names.size());
            // Rows are overwritten in place; rows left over from a longer previous list are
            // dropped by SetRowCount below.
            InfoList->SetCell(0, row, entry.fileName);
            InfoList->SetCell(1, row, PriorityText(PriorityClassOf(entry.id)));
            names.push_back(entry.fileName);
        });
        InfoList->SetRowCount(static_cast<int>(names.size()));
        const int row = RowAfterRebuild(names, selectedName, selected);
        if (row >= 0) InfoList->SetRow(row);
    }
    // Runs after ListBusy is cleared, so clicks queued during the rebuild are handled and not
    // ignored.
    ui::App().ProcessMessages();
}

void TForm1b::Button1Click() {
    if (ListBusy) return;
    // Every process with the selected name is changed, not just the one in that row; the list is
    // rebuilt to show the new classes.
    SetPriorityByName(InfoList->Cell(0, InfoList->Row()), HIGH_PRIORITY_CLASS);
    GetProcessList();
}

void TForm1b::Button2Click() {
    if (ListBusy) return;
    // "Set low priority" gives the normal class, not a below-normal one.
    SetPriorityByName(InfoList->Cell(0, InfoList->Row()), NORMAL_PRIORITY_CLASS);
    GetProcessList();
}

void TForm1b::Button3Click() {
    if (ListBusy) return;
    const std::wstring name = InfoList->Cell(0, InfoList->Row());
    // Checked by name, so one critical process protects every process of that name.
    if (IsSystemProcess(name) || AnyCriticalByName(name)) {
        Unit5a::ShowInformation(L"Unload impossible!");
        return;
    }
    // The program's own file name is refused silently, without the message shown above.
    if (base::SameText(name, base::ExtractFileName(ui::App().ExeName()))) return;
    if (!Unit5b::AskConfirmation(L"Are you sure you want to unload this program?")) return;
    TerminateByName(name);
    GetProcessList();
}

void TForm1b::Button4Click() { Close(); }

void TForm1b::Button4MouseMove() { Skin.Hover(Button4); }

void TForm1b::WndImageMouseMove() { Skin.ShowAllNormal(); }

}  // namespace Unit1b
