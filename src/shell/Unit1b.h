// The "Worked programs" window: the running processes with their priority, rebuilt every second,
// and the commands that raise, lower or end every process of the selected file name.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shared/SkinnedWindow.h"
#include "shell/Processes.h"
#include "ui/Timer.h"
#include "ui/WinControls.h"

namespace Unit1b {

// File names (upper case) of the system's own programs: hidden unless asked for, never ended.
constexpr int SystemProcessCount = 14;
extern const wchar_t* const SystemProcesses[SystemProcessCount];

// Whether the file name, in any letter case, is one of SystemProcesses.
bool IsSystemProcess(const std::wstring& fileName);
// Whether a running process is one of the system's programs: its name is one of SystemProcesses,
// or the system marks it critical. They are hidden unless asked for and never ended.
bool IsSystemProgram(const Processes::ProcessEntry& entry);
// The text of the priority column: "Normal", "High" or "Real"; empty for every other class and
// for 0 (a process whose class could not be read).
std::wstring PriorityText(DWORD priorityClass);
// The row to select once the list was rebuilt with these file names: a row of the program that
// was selected (of several processes of its name, the one nearest its old row); when no process
// of that name is left, the old row while the list still has it; otherwise -1, the selection
// stays where the grid put it.
int RowAfterRebuild(const std::vector<std::wstring>& names, const std::wstring& selectedName, int selectedRow);

class TForm1b : public ui::Form {
public:
    TForm1b();
    ~TForm1b() override;

    Unit0::SkinnedWindow Skin{*this, 56};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::StringGrid* InfoList = nullptr;
    ui::Label* Button1Label = nullptr;  // "Set high priority"
    ui::Label* Button2Label = nullptr;  // "Set low priority"
    ui::Label* Button3Label = nullptr;  // "Unload program"
    ui::CheckBox* CheckBox1 = nullptr;  // "Include system programs"
    Unit0::ImageButton Button4;         // "Close"
    ui::Timer Timer;
    // Set while the list is being rebuilt; the commands and closing wait for it to clear.
    bool ListBusy = false;

    void CreateForm();
    void ShowForm();
    void CloseForm(ui::CloseAction& action);
    void FormKeyDown(WORD& key);
    void GetProcessList();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button4MouseMove();
    void WndImageMouseMove();
};

// The window while it exists (set when it is constructed, cleared when it is destroyed).
extern TForm1b* Form1b;

}  // namespace Unit1b
