// The registry cleaner's scans of program locations (App Paths, the Compatibility Assistant's
// store), of shared libraries (SharedDLLs) and of the per-user file extensions, and the subtree
// value count that the extension scans share.
#pragma once

#include <windows.h>

#include <string>

#include "shared/RegKeyReader.h"

namespace Unit2a {

struct CleanerState;

// The keys the routines walk, spelled as their items and scripts spell them.
inline const wchar_t* const AppPathsKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline const wchar_t* const CompatStoreKey =
    L"\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Store";
inline const wchar_t* const SharedDllsKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
inline const wchar_t* const FileExtsKey = L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// Adds to TotalCount the number of values of the key and, while the tally is still 0, of the keys
// below it, depth first; the walk ends at the first value found. Runs one message-loop step per
// key visited and does nothing more once Busy is clear or TotalCount is above 0. Callers set
// TotalCount to 0 before the call.
void CountRegValues(CleanerState& state, HKEY root, const std::wstring& keyPath);
// The same for a key the caller holds open; the keys below it are opened from it.
void CountRegValues(CleanerState& state, const RegUnit::KeyReader& key);

// HKLM App Paths entries whose program is gone (ProgramPathCount).
void ScanAppPaths(CleanerState& state);
// HKCU Compatibility Assistant values for programs that are gone or on no fixed drive
// (ProgramPathCount).
void ScanCompatStore(CleanerState& state);
// HKLM SharedDLLs values for files that are gone (SharedDllCount).
void ScanSharedDlls(CleanerState& state);
// HKCU Explorer FileExts entries with nothing left in them (ExtensionCount).
void ScanFileExts(CleanerState& state);

}  // namespace Unit2a
