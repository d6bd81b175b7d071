#include "junk/FileScan.h"

#include <cstdio>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"
#include "junk/JunkState.h"
#include "registry/PathTests.h"

namespace Unit3 {

std::function<void(const std::wstring& folder)> ShowScanFolder;

namespace {

// The folder the status line shows, so it is set again only when the scan moves on.
std::wstring shownFolder;

bool StepStillBusy() {
    MessageLoopStep();
    return Busy;
}

// The path the system resolves an open file or folder to; "" when it cannot be opened or named.
std::wstring FinalPath(const std::wstring& path, bool folder) {
    base::UniqueFile handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr));
    if (!handle) return std::wstring();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::GetFinalPathNameByHandleW(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED);
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.assign(n + 1, L'\0');
    }
}

// Whether deleting the path removes the entry listed in its folder and nothing else. Windows
// deletes a link itself (it carries the reparse-point attribute); Wine shows a link of the host as
// a plain file and deletes its target, which may lie anywhere, so such a file is left alone: it
// is the one whose resolved path is not its folder's resolved path plus its name.
bool DeletesOnlyItself(const std::wstring& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    const std::wstring folder = FinalPath(base::ExtractFileDir(file), true);
    const std::wstring resolved = FinalPath(file, false);
    return !folder.empty() && !resolved.empty() &&
           base::SameText(resolved, base::IncludeTrailingBackslash(folder) + base::ExtractFileName(file));
}

void ShowFolder(const std::wstring& folder) {
    if (!ShowScanFolder || folder == shownFolder) return;
    shownFolder = folder;
    ShowScanFolder(folder);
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

void ScanDir(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    base::UniqueFind search(::FindFirstFileW((path + L"*.*").c_str(), &entry));
    if (!search) return;
    do {
        if (!StepStillBusy()) return;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (!StepStillBusy()) return;
            ShowFolder(path);
            TotalSize += SizeInKilobytes((static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
            FileList.Add(path + entry.cFileName);
        } else if (ShouldEnterFolder(path, entry)) {
            ScanDir(path + entry.cFileName + L"\\");
        }
    } while (::FindNextFileW(search.Get(), &entry));
}

std::wstring ScanFilePhase() {
    ResetMessageLoopStep();
    shownFolder.clear();
    for (const auto& folder : FolderList)
        if (StepStillBusy()) ScanDir(folder);
    return FilesFoundText(FileList.Count(), TotalSize);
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

int CleanFilePhase() {
    ResetMessageLoopStep();
    int deleted = 0;
    // By index, with the line copied: a Stop followed at once by a new scan runs that scan inside a
    // step of this loop, and the scan empties the list.
    for (int i = 0; i < FileList.Count(); ++i) {
        if (!StepStillBusy() || i >= FileList.Count()) continue;
        const std::wstring file = FileList[i];
        if (Unit2a::FileExists(file) && DeletesOnlyItself(file) && ::DeleteFileW(file.c_str())) ++deleted;
    }
    return deleted;
}

std::wstring FilesCleanedText(int count) { return base::IntToStr(count) + L" files cleaned"; }

}  // namespace Unit3
