#include "junk/FileScan.h"

#include <cstdio>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"

namespace Unit3 {

namespace {

bool StepStillBusy(JunkState& state) {
    MessageLoopStep(state);
    return state.Busy;
}

// The status line is set again only when the scan moves on to another folder.
void ShowFolder(JunkState& state, const std::wstring& folder) {
    if (!state.ShowScanFolder || folder == state.ShownFolder) return;
    state.ShownFolder = folder;
    state.ShowScanFolder(folder);
}

// The path the system resolves an open handle to; "" when it cannot name it.
std::wstring FinalPathOf(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED);
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.assign(n + 1, L'\0');
    }
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder's path as the system tests the folder itself: with a trailing backslash, the path of
// a link names the folder it leads to. A drive's root keeps its backslash.
std::wstring FolderItself(const std::wstring& path) {
    size_t end = path.size();
    while (end > 3 && path[end - 1] == L'\\') --end;
    return path.substr(0, end);
}

// Lists the files of a folder that resolves to resolved and walks its subfolders.
void WalkFolder(JunkState& state, const std::wstring& path, const std::wstring& resolved) {
    WIN32_FIND_DATAW entry;
    base::UniqueFind search(::FindFirstFileW((path + L"*.*").c_str(), &entry));
    if (!search) return;
    state.WalkedFolders[path] = resolved;
    do {
        if (!StepStillBusy(state)) return;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (!StepStillBusy(state)) return;
            ShowFolder(state, path);
            state.TotalSize +=
                SizeInKilobytes((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
            state.FileList.Add(path + entry.cFileName);
        } else if (ShouldEnterFolder(path, entry)) {
            // Recorded where it lies, not where it may lead if it became a link since it was
            // listed: the clean then finds such a folder's files elsewhere and leaves them. (Asking
            // the system at every folder would make the walk three times as slow under Wine.)
            WalkFolder(state, path + entry.cFileName + L"\\", base::IncludeTrailingBackslash(resolved) + entry.cFileName);
        }
    } while (::FindNextFileW(search.Get(), &entry));
}

}  // namespace

int64_t SizeInKilobytes(uint64_t bytes) {
    uint64_t kb = bytes / 1024;
    const uint64_t rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && (kb & 1))) ++kb;
    return static_cast<int64_t>(kb);
}

bool ShouldEnterFolder(const std::wstring& path, const WIN32_FIND_DATAW& entry) {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") return false;
    if (path.size() + name.size() >= 256) return false;
    return !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring ResolvedFolder(const std::wstring& path) {
    // Opened as itself: with this flag Windows opens a link or junction, not its target. Wine opens
    // its links as their targets whatever the flags, and shows them only by the path's attributes.
    base::UniqueFile folder(::CreateFileW(FolderItself(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return std::wstring();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder.Get(), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return std::wstring();
    return FinalPathOf(folder.Get());
}

bool IsDriveRoot(const std::wstring& resolvedPath) {
    std::wstring rest = resolvedPath;
    size_t rootParts = 1;  // "C:" or "Volume{...}"
    if (base::StartsWith(rest, L"\\\\?\\")) rest.erase(0, 4);
    if (base::StartsWith(base::UpperAscii(rest), L"UNC\\")) {
        rest.erase(0, 4);
        rootParts = 2;  // server and share
    } else if (base::StartsWith(rest, L"\\\\")) {
        rest.erase(0, 2);
        rootParts = 2;
    }
    size_t parts = 0;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos) end = rest.size();
        if (end > start) ++parts;
        start = end + 1;
    }
    return parts <= rootParts;
}

void ScanDir(JunkState& state, const std::wstring& path) {
    // The folder itself must be no link (Wine shows its links by this attribute only).
    const DWORD attributes = ::GetFileAttributesW(FolderItself(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return;
    const std::wstring resolved = ResolvedFolder(path);
    if (resolved.empty() || IsDriveRoot(resolved)) return;
    WalkFolder(state, path, resolved);
}

std::wstring ScanFilePhase(JunkState& state) {
    ResetMessageLoopStep(state);
    state.ShownFolder.clear();
    for (const auto& folder : state.FolderList)
        if (StepStillBusy(state)) ScanDir(state, folder);
    return FilesFoundText(state.FileList.Count(), state.TotalSize);
}

std::wstring FormatMegabytes(int64_t kilobytes, const std::wstring& decimalSeparator) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%3.2f", static_cast<double>(kilobytes) / 1024.0);
    std::wstring result = text;
    const size_t point = result.find(L'.');
    if (point != std::wstring::npos) result.replace(point, 1, decimalSeparator);
    return result;
}

std::wstring FormatMegabytes(int64_t kilobytes) {
    wchar_t separator[8] = {};
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) <= 1) return FormatMegabytes(kilobytes, L".");
    return FormatMegabytes(kilobytes, separator);
}

std::wstring FilesFoundText(int count, int64_t kilobytes) {
    return base::IntToStr(count) + L" files (" + FormatMegabytes(kilobytes) + L" MB)";
}

bool DeleteScannedFile(const JunkState& state, const std::wstring& file) {
    const size_t slash = file.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    const auto folder = state.WalkedFolders.find(file.substr(0, slash + 1));
    if (folder == state.WalkedFolders.end()) return false;
    // The test and the deletion go through this one handle, so nothing can be swapped between them.
    base::UniqueFile handle(::CreateFileW(file.c_str(), DELETE | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A folder swapped for a link since the scan, or a file that is a link of Wine's (which would
    // take its target with it), resolves somewhere else.
    if (!base::SameText(FinalPathOf(handle.Get()),
                        base::IncludeTrailingBackslash(folder->second) + file.substr(slash + 1)))
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

int CleanFilePhase(JunkState& state) {
    ResetMessageLoopStep(state);
    int deleted = 0;
    // By index, with the line copied: a Stop followed at once by a new scan runs that scan inside a
    // step of this loop, and the scan empties the list.
    for (int i = 0; i < state.FileList.Count(); ++i) {
        if (!StepStillBusy(state) || i >= state.FileList.Count()) continue;
        const std::wstring file = state.FileList[i];
        if (DeleteScannedFile(state, file)) ++deleted;
    }
    return deleted;
}

std::wstring FilesCleanedText(int count) { return base::IntToStr(count) + L" files cleaned"; }

}  // namespace Unit3
