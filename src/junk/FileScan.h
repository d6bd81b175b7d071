// The file half of the junk-file cleaner: the walk that lists the files of a folder and all its
// subfolders with their sizes, the scan's file phase over every folder of the list and its row
// text, and the clean's file phase that deletes the listed files (never a folder).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "junk/JunkState.h"

namespace Unit3 {

// Adds the files of path (a folder of the list, ending with a backslash) and of all its
// subfolders, depth first in the order the file system lists them, to FileList, and their sizes
// to TotalSize; records each walked folder in WalkedFolders. A folder that cannot be listed adds
// nothing, and so does one that is itself a link or junction or that resolves to a drive's root:
// anyone who may create the folder could point it at files of others. Stops at the next entry
// once Busy is clear.
void ScanDir(JunkState& state, const std::wstring& path);
// Whether the walk enters the folder of this entry of path: not "." or "..", a path (without its
// trailing backslash) of fewer than 256 characters, and no link or junction, which could lead
// anywhere outside the folder being cleaned.
bool ShouldEnterFolder(const std::wstring& path, const WIN32_FIND_DATAW& entry);
// The path the system resolves a folder to ("\\?\C:\..."), opened as itself; "" when it cannot
// be opened or named, or when it is a link or junction.
std::wstring ResolvedFolder(const std::wstring& path);
// Whether a resolved path names the root of a drive or of a network share.
bool IsDriveRoot(const std::wstring& resolvedPath);
// A file's size in KB, rounded to the nearest whole number, a half going to the even neighbour.
int64_t SizeInKilobytes(uint64_t bytes);

// The scan's file phase: ScanDir over every folder of FolderList while Busy is set. Returns the row
// text: the count of files, " files (", the size in MB, " MB)"; also after a stop.
std::wstring ScanFilePhase(JunkState& state);
// Megabytes of a size in KB with two decimals, at least three characters, and the decimal
// separator of the user's locale (or the one given).
std::wstring FormatMegabytes(int64_t kilobytes);
std::wstring FormatMegabytes(int64_t kilobytes, const std::wstring& decimalSeparator);
std::wstring FilesFoundText(int count, int64_t kilobytes);

// The clean's file phase: deletes every file of FileList that is still where the scan saw it while
// Busy is set. Returns how many were deleted.
int CleanFilePhase(JunkState& state);
// Deletes a line of FileList when it still names a file (not a folder, opened as itself, never
// through a link) that resolves into the folder the scan walked, under the same name; the test and
// the deletion go through one handle. Whether it was deleted.
bool DeleteScannedFile(const JunkState& state, const std::wstring& file);
// The row text after a clean: the count and " files cleaned".
std::wstring FilesCleanedText(int count);

}  // namespace Unit3
