// The undo manager's work on the data folder: listing the undo files, the text of one, putting one
// back into the registry with the registry editor, deleting one, and emptying the folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/StringList.h"

namespace Unit2d {

// The undo manager window's working state, owned by the window and handed to the routines that
// change it.
struct UndoState {
    // Set while the folder is listed or emptied; the window refuses to close meanwhile and Apply
    // and Delete do nothing.
    bool UndoBusy = false;
};

inline const wchar_t* const FileNotFoundLine = L"File not found";
inline const wchar_t* const FileUnreadableLine = L"File cannot be read";

// The names of the "*.reg" files of DataDir in the order the file system lists them, one
// message-loop step per name (state.UndoBusy set meanwhile); empty when the folder is missing.
void ListUndoFiles(UndoState& state, base::StringList& names);

// The lines of DataDir + name, decoded by the byte-order mark; "File not found" when the file is
// missing, "File cannot be read" when it cannot be loaded; no lines when DataDir is missing.
base::StringList UndoFileLines(const std::wstring& name);

enum class ApplyStatus { EditorRun, FileNotFound, EditorNotStarted };
struct ApplyResult {
    ApplyStatus Status = ApplyStatus::EditorRun;
    DWORD Error = 0;  // the system's error code when the editor did not start
};
// Hands DataDir + name to the registry editor (which asks before it imports) and waits for it up
// to 10 seconds.
ApplyResult ApplyUndoFile(const std::wstring& name);
// What the window says when the editor did not start: the undo file was not applied, and why.
std::wstring ApplyFailureText(DWORD error);

// Deletes DataDir + name when it exists.
void DeleteUndoFile(const std::wstring& name);

// Whether DataDir is an existing folder whose search finds any entry: only then is there
// something to clean.
bool UndoFolderHasEntries();
// Whether DataDir has fallen back to the program folder.
bool DataDirIsProgramDir();
// The files the program itself writes into its data folder: undo files, the fix file, the
// exclusions, the details list, and the temporary key exports of earlier versions of the fix (named
// by digits only).
bool IsProgramDataFile(const std::wstring& name);
// Deletes every file of DataDir, one message-loop step per entry (state.UndoBusy set meanwhile);
// folders stay. In the program folder only the program's own data files go.
void CleanUndoFolder(UndoState& state);

// Opens a folder in the file manager: the shell's default action on it. Tests put a recorder here,
// so that no file manager opens while they run.
extern std::function<void(HWND owner, const std::wstring& folder)> OpenFolderInShell;

// Opens DataDir in the file manager; false when it is no existing folder.
bool OpenUndoFolder(HWND owner);

}  // namespace Unit2d
