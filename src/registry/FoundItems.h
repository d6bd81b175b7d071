// The registry cleaner's findings: its state (the busy flag, the found items, the fix script, the
// exclusions, the ten category counters, the search environment and the data folder), the text
// forms of a found item and of the fix-script blocks, the report step every scan routine ends
// with, and the loop every scan routine walks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/StringList.h"
#include "registry/RegScript.h"
#include "shared/PathTests.h"

namespace Unit2a {

// ---- The working state of the registry cleaner window: one value, owned by the window and handed
// to the routines that work on it (tests build their own).
struct CleanerState {
    bool Busy = false;               // a scan or a fix runs; a confirmed Stop clears it
    bool ScanDone = false;           // the lists and counters hold the result of the last scan
    base::StringList FoundList;      // found items, in the order of reporting
    base::StringList FixList;        // the fix script
    base::StringList ExclusionList;  // items not to report (whole line, any letter case)
    base::StringList UndoList;       // the undo file being built; filled by the backup, emptied after it
    SearchEnvironment Env;           // the window's search environment
    FileAnswers Answers;             // the file system's answers, remembered while a scan runs
    // The cleaner's own data folder (with a trailing backslash): the user's, falling back to the
    // program folder when it cannot be created.
    std::wstring DataDir;

    int ProgramPathCount = 0;  // row 1 "Programs locations"
    int SharedDllCount = 0;    // row 2 "Common libraries"
    int ExtensionCount = 0;    // row 3 "Extensions handlers"
    int RegProgramCount = 0;   // row 4 "Registered programs"
    int ComCount = 0;          // row 5 "Com/ActiveX"
    int StartupCount = 0;      // row 6, with the next two
    int UninstallCount = 0;
    int InstallerFolderCount = 0;
    int HelpSoundCount = 0;  // row 7, with the next one
    int FontSoundCount = 0;
    int TotalCount = 0;  // the tally of CountRegValues during a scan; the sum after it
};

void ZeroCounters(CleanerState& state);
int SumOfCounters(const CleanerState& state);

// Empties FixList and puts the header line and the empty line into it.
void StartFixScript(CleanerState& state);

// ---- Roots of the items: "[HKLM]", "[HKCU]", "[HKCR]" (RootName gives the script's names).
std::wstring RootTag(HKEY root);

// ---- Found items. The key path begins with a backslash ("\SOFTWARE\...").
std::wstring KeyItem(HKEY root, const std::wstring& keyPath);
std::wstring ValueItem(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);

// A found item read back: the tag gives the root, the rest splits at its first "=".
struct ParsedItem {
    bool Valid = false;          // the tag is one of the three
    HKEY Root = nullptr;
    std::wstring Tag;            // "[HKLM]" ...
    std::wstring RootName;       // "HKEY_LOCAL_MACHINE" ...
    std::wstring KeyPath;        // with a leading backslash put in front when it lacks one
    bool IsValue = false;        // the item had an "="
    std::wstring ValueName;      // the text after the first "="
};
ParsedItem ParseFoundItem(const std::wstring& item);

// ---- The report step.
// Whether the entry can be named exactly in an item and a script: no "=" in the key path (an item
// is split at its first "="), and no CR, LF or NUL in the key path or the value name.
bool IsReportable(const std::wstring& keyPath, const std::wstring& valueName = std::wstring());
// Whether ExclusionList holds the item (whole line, any letter case).
bool IsExcluded(const CleanerState& state, const std::wstring& item);
// Counter (one of state's) plus 1, the item to FoundList, the block and an empty line to FixList.
void AppendFinding(CleanerState& state, int& counter, const std::wstring& item, const std::vector<std::wstring>& block);

// ---- The loop of a scan routine: for each name of the list, one message-loop step; a clear
// Busy passes the name over (the loop still steps through every remaining name); names shorter
// than minLength are skipped.
template <class Body>
void ForEachName(const CleanerState& state, const base::StringList& names, Body body, size_t minLength = 1);

void MessageLoopStep();

template <class Body>
void ForEachName(const CleanerState& state, const base::StringList& names, Body body, size_t minLength) {
    for (int i = 0; i < names.Count(); ++i) {
        MessageLoopStep();
        if (!state.Busy) continue;
        const std::wstring& name = names[i];
        if (name.size() < minLength) continue;
        body(name);
    }
}

}  // namespace Unit2a
