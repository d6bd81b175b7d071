// The registry cleaner's findings: its state (the busy flag, the found items, the fix script, the
// exclusions, the ten category counters), the text forms of a found item and of the fix-script
// blocks, the report step every scan routine ends with, and the loop every scan routine walks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/StringList.h"
#include "shared/PathTests.h"

namespace Unit2a {

// ---- State of the registry cleaner window (kept here so the routines can be tested alone).
extern bool Busy;       // a scan or a fix runs; a confirmed Stop clears it
extern bool ScanDone;   // the lists and counters hold the result of the last scan
extern base::StringList FoundList;      // found items, in the order of reporting
extern base::StringList FixList;        // the fix script
extern base::StringList ExclusionList;  // items not to report (whole line, any letter case)
extern SearchEnvironment Env;           // the registry cleaner window's search environment

extern int ProgramPathCount;      // row 1 "Programs locations"
extern int SharedDllCount;        // row 2 "Common libraries"
extern int ExtensionCount;        // row 3 "Extensions handlers"
extern int RegProgramCount;       // row 4 "Registered programs"
extern int ComCount;              // row 5 "Com/ActiveX"
extern int StartupCount;          // row 6, with the next two
extern int UninstallCount;
extern int InstallerFolderCount;
extern int HelpSoundCount;        // row 7, with the next one
extern int FontSoundCount;
extern int TotalCount;            // the tally of CountRegValues during a scan; the sum after it

void ZeroCounters();
int SumOfCounters();

// The script's first two lines.
inline const wchar_t* const ScriptHeader = L"Windows Registry Editor Version 5.00";
// Empties FixList and puts the header line and the empty line into it.
void StartFixScript();

// ---- Roots: "[HKLM]"/"HKEY_LOCAL_MACHINE", "[HKCU]"/"HKEY_CURRENT_USER", "[HKCR]"/"HKEY_CLASSES_ROOT".
std::wstring RootTag(HKEY root);
std::wstring RootName(HKEY root);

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

// ---- Fix-script blocks (without the closing empty line, which AppendFinding adds).
// The name as the registry editor reads it inside double quotes: backslashes doubled, then every
// double quote preceded by a backslash.
std::wstring EscapeScriptText(const std::wstring& text);
// [-ROOT\key]
std::vector<std::wstring> KeyDeletionBlock(HKEY root, const std::wstring& keyPath);
// [ROOT\key] and "name"=-
std::vector<std::wstring> ValueDeletionBlock(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
// [ROOT\key] and @=-
std::vector<std::wstring> DefaultValueDeletionBlock(HKEY root, const std::wstring& keyPath);

// ---- Value lines: one value as the registry editor reads it back with its type and bytes
// unchanged (the undo file writes them).
// - REG_SZ: "name"="text", escaped, when its bytes are exactly a text without line breaks or NULs
//   and one terminating NUL; otherwise hex(1): with the bytes as stored.
// - REG_DWORD of four bytes: "name"=dword: and eight upper-case hexadecimal digits.
// - REG_BINARY: "name"=hex: and the bytes (none for an empty value).
// - every other type, and a REG_DWORD of another size: "name"=hex(N): with N the type in
//   lower-case hexadecimal (hex(2) for REG_EXPAND_SZ, hex(7) REG_MULTI_SZ, hex(b) REG_QWORD,
//   hex(0) REG_NONE) and the bytes as stored.
// Bytes are two upper-case hexadecimal digits each, separated by ","; long data is wrapped as the
// editor writes it: a line ends with "," and "\" once it reaches 77 characters, and the next
// line begins with two blanks.
std::vector<std::wstring> ScriptValueLines(const std::wstring& name, DWORD type, const std::vector<BYTE>& data);

// ---- The report step.
// Whether the entry can be named exactly in an item and a script: no "=" in the key path (an item
// is split at its first "="), and no CR, LF or NUL in the key path or the value name.
bool IsReportable(const std::wstring& keyPath, const std::wstring& valueName = std::wstring());
// Whether ExclusionList holds the item (whole line, any letter case).
bool IsExcluded(const std::wstring& item);
// Counter plus 1, the item to FoundList, the block and an empty line to FixList.
void AppendFinding(int& counter, const std::wstring& item, const std::vector<std::wstring>& block);

// ---- The loop of a scan routine: for each name of the list, one message-loop step; a clear
// Busy passes the name over (the loop still steps through every remaining name); names shorter
// than minLength are skipped.
template <class Body>
void ForEachName(const base::StringList& names, Body body, size_t minLength = 1);

void MessageLoopStep();

template <class Body>
void ForEachName(const base::StringList& names, Body body, size_t minLength) {
    for (int i = 0; i < names.Count(); ++i) {
        MessageLoopStep();
        if (!Busy) continue;
        const std::wstring& name = names[i];
        if (name.size() < minLength) continue;
        body(name);
    }
}

}  // namespace Unit2a
