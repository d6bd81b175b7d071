/*
 * Manages the undo scripts in the data folder: listing the .reg files, loading one for display,
 * handing one to the registry editor, deleting one, and emptying or opening the folder. Every path
 * is DataDir joined directly to a name, and DataDirIsProgramDir compares DataDir against a folder
 * with a trailing backslash. WalkDataDir is the single enumeration loop, shared by listing and
 * cleaning, and it keeps UndoBusy set while it pumps messages. OpenFolderInShell is a variable, so
 * another opener can be assigned; OpenUndoFolder skips it when it is empty.
 */
#include "registry/UndoFiles.h"

#include <shellapi.h>

#include "base/Handle.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "shared/Unit0.h"

namespace Unit2d {

std::function<void(HWND, const std::wstring&)> OpenFolderInShell = [](HWND owner, const std::wstring& folder) {
    ::ShellExecuteW(owner, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
};

namespace {

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && base::SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Calls visit for every entry a search of DataDir with the pattern finds, in the file system's
// order, with one message-loop step before each; UndoBusy is set meanwhile.
template <class Visit>
void WalkDataDir(UndoState& state, const std::wstring& pattern, Visit visit) {
    WIN32_FIND_DATAW data;
    base::UniqueFind find(::FindFirstFileW((Unit0::DataDir + pattern).c_str(), &data));
    // When nothing matches or the folder is missing, this returns before UndoBusy is set.
    if (!find) return;
    state.UndoBusy = true;
    do {
        // One message-loop step runs before each entry, the first included, so the window keeps
        // responding during a long listing.
        Unit2a::MessageLoopStep();
        visit(data);
    } while (::FindNextFileW(find.Get(), &data));
    state.UndoBusy = false;
}

}  // namespace

void ListUndoFiles(UndoState& state, base::StringList& names) {
    names.Clear();
    if (!Unit2a::DirectoryExists(Unit0::DataDir)) return;
    // The pattern also matches short names ("x.regx" is "X~1.REG"): the long name decides.
    WalkDataDir(state, L"*.reg", [&](const WIN32_FIND_DATAW& data) {
        // The suffix test ignores case, so "x.REG" is listed too.
        if (EndsWithNoCase(data.cFileName, L".reg")) names.Add(data.cFileName);
    });
}

base::StringList UndoFileLines(const std::wstring& name) {
    base::StringList lines;
    // A missing DataDir gives an empty list, whereas a missing file gives the single
    // FileNotFoundLine.
    if (!Unit2a::DirectoryExists(Unit0::DataDir)) return lines;
    const std::wstring path = Unit0::DataDir + name;
    if (!Unit2a::FileExists(path))
        lines.Add(FileNotFoundLine);
    else if (!lines.LoadFromFile(path))
        lines.Add(FileUnreadableLine);
    return lines;
}

ApplyResult ApplyUndoFile(const std::wstring& name) {
    // A fresh search environment is filled on each call, and the editor is started from its WinDir
    // and IsWow64.
    Unit2a::SearchEnvironment env;
    Unit2a::GetSystemFolders(env);
    const std::wstring path = Unit0::DataDir + name;
    if (!Unit2a::FileExists(path)) return {ApplyStatus::FileNotFound, 0};
    // The path is quoted as one argument because DataDir may contain blanks.
    const Unit2a::EditorRun run = Unit2a::StartRegistryEditor(env.WinDir, env.IsWow64, Unit2a::QuoteArgument(path));
    if (!run.Started) return {ApplyStatus::EditorNotStarted, run.StartError};
    // EditorRun reports only that the editor started; no result of the import is read back here.
    return {ApplyStatus::EditorRun, 0};
}

std::wstring ApplyFailureText(DWORD error) {
    return L"Undo file not applied: " + Unit2a::EditorStartFailure(error) + L".";
}

void DeleteUndoFile(const std::wstring& name) {
    const std::wstring path = Unit0::DataDir + name;
    // The result of DeleteFileW is not returned, so the caller learns nothing of a failed
    // deletion.
    if (Unit2a::FileExists(path)) ::DeleteFileW(path.c_str());
}

bool UndoFolderHasEntries() {
    if (!Unit2a::DirectoryExists(Unit0::DataDir)) return false;
    WIN32_FIND_DATAW data;
    base::UniqueFind find(::FindFirstFileW((Unit0::DataDir + L"*.*").c_str(), &data));
    // True as soon as the search finds a first entry of any kind, folders included.
    return find.Valid();
}

// DataDir carries a trailing backslash, so one is added to ProgramDir before the case-insensitive
// comparison.
bool DataDirIsProgramDir() { return base::SameText(Unit0::DataDir, Unit0::ProgramDir + L"\\"); }

bool IsProgramDataFile(const std::wstring& name) {
    if (base::SameText(name, Unit2a::FixFileName) || base::SameText(name, Unit2a::ExclusionsFileName) ||
        base::SameText(name, L"Details.txt"))
        return true;
    const std::wstring prefix = Unit2a::UndoFilePrefix;
    // An undo file needs more than the prefix: the prefix alone followed by ".reg" fails the
    // length test only when nothing precedes ".reg". "x.reg" without the prefix is not the
    // program's.
    if (name.size() > prefix.size() && base::SameText(name.substr(0, prefix.size()), prefix) &&
        EndsWithNoCase(name, L".reg"))
        return true;
    // Names of digits only, such as "123", also count; an empty name is excluded first because
    // find_first_not_of on it returns npos.
    return !name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos;
}

void CleanUndoFolder(UndoState& state) {
    if (!Unit2a::DirectoryExists(Unit0::DataDir)) return;
    // In the program folder only what the program wrote there may go, never its own files.
    const bool programFolder = DataDirIsProgramDir();
    WalkDataDir(state, L"*.*", [&](const WIN32_FIND_DATAW& data) {
        // Subfolders are never deleted. Outside the program folder every file in DataDir goes,
        // whoever wrote it.
        if (IsFolder(data) || (programFolder && !IsProgramDataFile(data.cFileName))) return;
        ::DeleteFileW((Unit0::DataDir + data.cFileName).c_str());
    });
}

bool OpenUndoFolder(HWND owner) {
    if (!Unit2a::DirectoryExists(Unit0::DataDir)) return false;
    // Returns true whenever the folder exists, even when no opener is set.
    if (OpenFolderInShell) OpenFolderInShell(owner, Unit0::DataDir);
    return true;
}

}  // namespace Unit2d
