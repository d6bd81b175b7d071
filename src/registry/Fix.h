// The registry cleaner's fix: the undo file written before anything is removed (values read
// directly, keys exported by the system registry editor), the import of the fix script, the
// exclusions rebuilt from the entries that survived, and the registry editor started hidden.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/StringList.h"

namespace Unit2a {

inline const wchar_t* const FixFileName = L"Zentrova.reg";
inline const wchar_t* const ExclusionsFileName = L"Exclusions.txt";
inline const wchar_t* const UndoFilePrefix = L"Zentrova_Undo_";

inline const wchar_t* const AllFixedText = L"All items have been successfully fixed.";
inline const wchar_t* const FixCancelledText = L"Fix cancelled: nothing was removed.";

// The undo file being built; filled by BackupValue and BackupKey, emptied when CreateUndoFile ends.
extern base::StringList UndoList;

// "Zentrova_Undo_" day_month_year_hour_minute_second ".reg", every number without leading zeros.
std::wstring UndoFileName(const SYSTEMTIME& time);
// Minute, second and millisecond run together: the name of a key's temporary export.
std::wstring TempExportName(const SYSTEMTIME& time);

// Creates the data folder with every missing parent; when that fails the program's files go into
// the program folder from then on (DataDir becomes ProgramDir + "\").
void MakeSureOfDataDir();

// Starts winDir + "regedit.exe" hidden with the arguments (a blank is put in front) and waits for
// it up to 10 seconds. With isWow64 the file-system redirection is off just around the start, so a
// 32-bit program starts the 64-bit editor, which works in the registry view the scans read.
// True when the editor started and ended within the wait.
bool StartRegistryEditor(const std::wstring& winDir, bool isWow64, const std::wstring& params);
// The registry cleaner's editor: the one of its search environment.
bool RunRegedit(const std::wstring& params);
// The text between double quotes, escaped so that the usual command-line rules read it back as
// one argument (a key name may hold a double quote).
std::wstring QuoteArgument(const std::wstring& text);

// The value line of the undo file for one value; "" for the types that get no line.
// Strings (also expandable ones) are written as plain strings, escaped; a string holding a line
// break is written in the hex(1) form, since a line break cannot stand inside a script line.
std::wstring UndoValueLine(const std::wstring& name, DWORD type, const std::vector<BYTE>& data);

// Appends the key line, the value's line (when its type has one) and an empty line to UndoList;
// nothing when the key does not open. root is a root name ("HKEY_CURRENT_USER" ...).
void BackupValue(const std::wstring& root, const std::wstring& key, const std::wstring& name);
// Appends the registry editor's export of the key with its subtree to UndoList. False when the key
// exists and no complete export of it came back: the key cannot be removed safely.
bool BackupKey(const std::wstring& root, const std::wstring& key);
// Backs up every found item into UndoList and saves it as the undo file. False when the backup is
// incomplete (stopped, a key's export failed, or the file could not be saved): then nothing may
// be removed, and no undo file is left behind.
bool CreateUndoFile();

// Rebuilds ExclusionList from the found items still present and saves it as "Exclusions.txt"
// (an existing file stays untouched when none is left).
void UpdateExclusions();

// The fix after the window has set Busy: undo file, fix file, import, exclusions; clears Busy and
// returns the text the window shows.
std::wstring FixFoundItems();

}  // namespace Unit2a
