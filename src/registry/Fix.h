// The registry cleaner's fix: the undo file written before anything is removed (every found value,
// and every found key walked with its subtree, read as stored), the import of the fix script, the
// exclusions rebuilt from the entries that survived, and the registry editor started hidden.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "registry/NameSpelling.h"

namespace Unit2a {

struct CleanerState;

inline const wchar_t* const FixFileName = L"Zentrova.reg";
inline const wchar_t* const ExclusionsFileName = L"Exclusions.txt";
inline const wchar_t* const UndoFilePrefix = L"Zentrova_Undo_";

inline const wchar_t* const AllFixedText = L"All items have been successfully fixed.";
inline const wchar_t* const FixCancelledText = L"Fix cancelled: nothing was removed.";

// "Zentrova_Undo_" day_month_year_hour_minute_second ".reg", every number without leading zeros.
// A later copy of the same second (copy 2, 3, ...) is named as the file manager names copies:
// "Zentrova_Undo_5_3_2019_14_7_9 (2).reg".
std::wstring UndoFileName(const SYSTEMTIME& time, int copy = 1);

// Creates the cleaner's data folder (state.DataDir) with every missing parent; when that fails the
// cleaner's files go into the program folder from then on (state.DataDir becomes ProgramDir + "\").
void MakeSureOfDataDir(CleanerState& state);

// The process start of the registry editor: CreateProcessW with no security attributes, no
// inherited handles, the program's own environment and current folder. Tests put a start here
// that fails, to play an editor that cannot be started (as when the system answers error 740,
// elevation required).
using EditorProcessStart = std::function<BOOL(const wchar_t* application, wchar_t* commandLine, DWORD flags,
                                              STARTUPINFOW& startup, PROCESS_INFORMATION& info)>;
extern EditorProcessStart CreateEditorProcess;

// How a run of the registry editor went.
struct EditorRun {
    bool Started = false;   // the process started
    DWORD StartError = 0;   // the system's error code when it did not
    bool Finished = false;  // it ended within the wait
};

// Starts winDir + "regedit.exe" hidden with the arguments (a blank is put in front) and waits for
// it up to 10 seconds. With isWow64 the file-system redirection is off just around the start, so a
// 32-bit program starts the 64-bit editor, which works in the registry view the scans read.
EditorRun StartRegistryEditor(const std::wstring& winDir, bool isWow64, const std::wstring& params);
// The registry cleaner's editor: the one of its search environment.
EditorRun RunRegedit(const CleanerState& state, const std::wstring& params);
// Why the editor did not start, in words for the user: "the registry editor did not start
// (error N)", or that it needs administrator rights for error 740.
std::wstring EditorStartFailure(DWORD error);
// The text between double quotes, escaped so that the usual command-line rules read it back as
// one argument (a key name may hold a double quote).
std::wstring QuoteArgument(const std::wstring& text);

// What kept a fix from removing anything, or one found entry out of it.
enum class FixFault {
    None,
    Stopped,           // the user confirmed Stop during the backup
    EditorNotStarted,  // the registry editor could not be started
    UndoFileNotSaved,
    FixFileNotSaved,
    // Why one found entry is left out of the fix (the others are still fixed):
    EntryNotRead,     // the key or value, or a key or value below it, could not be read
    NameNotWritable,  // the key holds a name no script line can hold (a line break, a NUL)
    LinkBelow,        // the key, or a key below it, is a registry link: removing it would reach
                      // the key it points to, and no script can make a link again
};
struct FixStatus {
    FixFault Fault = FixFault::None;
    DWORD Error = 0;  // the system's error code, where the fault has one
};
// The one line the window shows for a fix that removed nothing, saying why.
std::wstring FixFailureText(const FixStatus& status);
// The one line the window shows after an import: everything gone, or how many of the found items
// went; items whose check a Stop passed over are named and never counted as fixed, and so are the
// entries left out of the fix (one reason per found item, None for those fixed; they survive, so
// survivors counts them too).
std::wstring FixResultText(int totalCount, int survivors, int unchecked,
                           const std::vector<FixFault>& leftOut = std::vector<FixFault>());

// The backup names keys and values as the registry spells them (spelling reads each key's names
// once for the whole backup). root is a root name ("HKEY_CURRENT_USER" ...).
// HKEY_CLASSES_ROOT is the merged view of the user's classes (HKEY_CURRENT_USER\Software\Classes)
// and the machine's (HKEY_LOCAL_MACHINE\Software\Classes), and a key written through it lands in
// the machine's: an entry of the classes root is backed up from each hive that holds it, under the
// hive's own name, so the undo puts it back where it was.
// Appends the key line, the value's lines and an empty line to state.UndoList (no value line when
// the value is gone); nothing when the key is gone (of the classes root: a block for each hive
// that holds the value). A fault when the key or the value exists and cannot be read: the value
// cannot be removed safely. On a fault, what the call appended stays: the caller drops it.
FixStatus BackupValue(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key,
                      const std::wstring& name);
// Appends the key with its whole subtree to state.UndoList: for the key and each key below it, in
// the order the registry lists them, its key line, a value line (or lines) for every value with
// its type and bytes as stored, and an empty line. Nothing when the key does not exist. A fault
// when any key or value of the subtree cannot be read, a name cannot be written into the script,
// or the key or a key below it is a registry link: the key cannot be removed safely.
FixStatus BackupKey(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key);

// What the backup of a fix made: the undo file ("" when none was saved) and, for each found item
// in FoundList order, why it is left out of the fix (None when it was backed up, or had nothing
// to back up).
struct UndoBackup {
    std::wstring File;
    std::vector<FixFault> LeftOut;
};
// Backs up every found item into UndoList and saves it as a new undo file: an existing file of the
// name is never replaced, the save takes the next free copy name. A found entry that cannot be
// backed up whole is left out (its lines dropped) and the others go on. A fault when the fix must
// not run at all (stopped, or no undo file could be saved); then no undo file is left behind.
FixStatus CreateUndoFile(CleanerState& state, UndoBackup& backup);

// The fix script without the blocks of the found items left out: FixList itself when none is;
// otherwise FixList holds (after the header) one block per found item, each ended by an empty
// line, in FoundList order, and when the blocks and the items do not pair up nothing is left to
// remove.
base::StringList FixScriptWithout(const CleanerState& state, const std::vector<FixFault>& leftOut);

// Rebuilds ExclusionList from the found items still present and saves it as "Exclusions.txt"
// (UTF-16 with a byte-order mark; an existing file stays untouched when none is left). The items
// left out of the fix (by FoundList position; none when leftOut is empty) are survivors without a
// test: the fix never touched them. Returns the number of items a Stop kept from being checked.
int UpdateExclusions(CleanerState& state, const std::vector<FixFault>& leftOut = std::vector<FixFault>());

// The fix after the window has set Busy: undo file, fix file, import, exclusions; clears Busy and
// returns the text the window shows. A fix that could not run removes nothing, counts nothing as
// fixed and leaves "Exclusions.txt" as it was.
std::wstring FixFoundItems(CleanerState& state);

}  // namespace Unit2a
