// Times the junk cleaner's file scan (the walk with its message-loop steps, its size sums and its
// file list) against a bare FindFirstFileW walk of the same tree: 50,000 files in 2,000 folders
// planted under the temporary folder. Prints both times (best of a few runs each) and the ratio.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/Handle.h"
#include "junk/FileScan.h"
#include "junk/JunkState.h"
#include "ui/Application.h"

namespace {

// Each of these top folders holds its own files and SubFolders subfolders of FilesPerFolder files
// each.
constexpr int TopFolders = 20;
constexpr int SubFolders = 99;  // 20 + 20 * 99 = 2,000 folders
constexpr int FilesPerFolder = 25;

// Counts only files, never folders; main sets it to zero before each timed walk, so the printed
// count is that of the last round.
long long bareFiles = 0;

// The path must end in a backslash, since the pattern and each subfolder's path are joined to it
// directly; "." and ".." are skipped, or the walk would never end.
void BareWalk(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    base::UniqueFind search(::FindFirstFileW((path + L"*.*").c_str(), &entry));
    if (!search) return;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++bareFiles;
        else if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0)
            BareWalk(path + entry.cFileName + L"\\");
    } while (::FindNextFileW(search.Get(), &entry));
}

// CreateDirectoryW fails quietly on a folder that already exists, which is harmless here.
void PlantFiles(const std::wstring& folder) {
    ::CreateDirectoryW(folder.c_str(), nullptr);
    for (int f = 0; f < FilesPerFolder; ++f) {
        const std::wstring file = folder + L"f" + std::to_wstring(f) + L".tmp";
        base::UniqueFile h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        // Writes the first 1 + f % 4 bytes of "junk", so the sizes cycle 1 to 4 bytes (file 6 gets
        // 3).
        if (h) ::WriteFile(h.Get(), "junk", 1 + f % 4, &written, nullptr);
    }
}

// A sub of -1 names the top folder itself; top 3 with sub 5 gives root + "t3\s5\".
std::wstring FolderName(const std::wstring& parent, int top, int sub) {
    std::wstring folder = parent + L"t" + std::to_wstring(top) + L"\\";
    return sub < 0 ? folder : folder + L"s" + std::to_wstring(sub) + L"\\";
}

// RemoveDirectoryW removes only empty folders, so files go first, then subfolders, then each top
// folder, then the root.
void RemovePlanted(const std::wstring& root) {
    for (int top = 0; top < TopFolders; ++top) {
        for (int sub = -1; sub < SubFolders; ++sub) {
            const std::wstring folder = FolderName(root, top, sub);
            for (int f = 0; f < FilesPerFolder; ++f) ::DeleteFileW((folder + L"f" + std::to_wstring(f) + L".tmp").c_str());
        }
        for (int sub = 0; sub < SubFolders; ++sub) ::RemoveDirectoryW(FolderName(root, top, sub).c_str());
        ::RemoveDirectoryW(FolderName(root, top, -1).c_str());
    }
    ::RemoveDirectoryW(root.c_str());
}

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // Ends in a backslash, as BareWalk and FolderName need.
    const std::wstring root = std::wstring(temp) + L"zentrova_bench_junk\\";
    RemovePlanted(root);
    ::CreateDirectoryW(root.c_str(), nullptr);
    // 20 * (99 + 1) = 2,000 folders, times 25 = 50,000 files.
    std::printf("planting %d files in %d folders...\n", TopFolders * (SubFolders + 1) * FilesPerFolder,
                TopFolders * (SubFolders + 1));
    for (int top = 0; top < TopFolders; ++top)
        for (int sub = -1; sub < SubFolders; ++sub) PlantFiles(FolderName(root, top, sub));

    // Alternating rounds, so both walks meet the same state of the caches; the best of each counts.
    const int rounds = 7;
    long long loopRuns = 0;
    // Counts each message-loop step the scan takes; loopRuns is zeroed before each scan, so the
    // printed figure is one scan's.
    ui::App().OnProcessMessages = [&] { ++loopRuns; };
    // Starting this high lets the first round's time always win the minimum.
    double bare = 1e300, scan = 1e300;
    Unit3::JunkState junk;
    for (int round = 0; round < rounds; ++round) {
        bareFiles = 0;
        bare = std::min(bare, Milliseconds([&] { BareWalk(root); }));
        // A fresh state each round keeps the file list and size sum from growing across rounds.
        junk = Unit3::JunkState{};
        junk.Busy = true;
        loopRuns = 0;
        scan = std::min(scan, Milliseconds([&] { Unit3::ScanDir(junk, root); }));
    }
    std::printf("files: bare walk %lld, cleaner's scan %d (%lld KB)\n", bareFiles, junk.FileList.Count(),
                static_cast<long long>(junk.TotalSize));
    std::printf("message loop runs in one scan: %lld\n", loopRuns);
    std::printf("bare FindFirstFileW walk: %.1f ms\n", bare);
    std::printf("cleaner's file scan:      %.1f ms\n", scan);
    std::printf("ratio: %.2f (target: at most 1.50)\n", scan / bare);
    RemovePlanted(root);
    // The exit code is 0 only when the last scan listed as many files as the bare walk found.
    return junk.FileList.Count() == bareFiles ? 0 : 1;
}
