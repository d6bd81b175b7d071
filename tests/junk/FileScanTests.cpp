#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "JunkTestSupport.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "junk/FileScan.h"
#include "junk/JunkState.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

using namespace Unit3;
using junktest::JunkTest;
using testsupport::ScratchDir;

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring DecimalSeparator() {
    wchar_t separator[8] = {};
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    return separator;
}

// Whether the lines of FileList that begin with folder stand together, as a depth-first walk
// lists them.
bool ListedTogether(const JunkState& state, const std::wstring& folder) {
    int first = -1, last = -1, count = 0;
    for (int i = 0; i < state.FileList.Count(); ++i) {
        if (!base::StartsWith(state.FileList[i], folder)) continue;
        if (first < 0) first = i;
        last = i;
        ++count;
    }
    return count > 0 && last - first + 1 == count;
}

std::multiset<std::wstring> Listed(const JunkState& state) {
    return std::multiset<std::wstring>(state.FileList.begin(), state.FileList.end());
}

WIN32_FIND_DATAW Entry(const std::wstring& name, DWORD attributes) {
    WIN32_FIND_DATAW entry{};
    entry.dwFileAttributes = attributes;
    wcsncpy(entry.cFileName, name.c_str(), MAX_PATH - 1);
    return entry;
}

// A tree of files in nested folders: 512, 1,536 and 2,560 bytes (0, 2 and 2 KB), an empty file,
// a hidden system file and an empty folder.
struct PlantedTree {
    ScratchDir dir;
    std::wstring root = dir.Path();
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;

    explicit PlantedTree(const std::wstring& parent = std::wstring()) : dir(parent) {
        files.push_back(dir.MakeFile(L"a.tmp", 512));
        files.push_back(dir.MakeFile(L"sub\\b.tmp", 1536));
        files.push_back(dir.MakeFile(L"sub\\deeper\\c.tmp", 2560));
        files.push_back(dir.MakeFile(L"sub\\deeper\\empty.tmp", 0));
        files.push_back(dir.MakeFile(L"z.tmp", 100));
        ::SetFileAttributesW(files.back().c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        folders = {root + L"sub\\", root + L"sub\\deeper\\", dir.MakeDir(L"emptydir")};
    }
};

}  // namespace

TEST(FileScan, SizesRoundHalfToEvenPerFile) {
    const struct {
        uint64_t bytes;
        int64_t kb;
    } cases[] = {
        {0, 0},    {511, 0},  {512, 0},  {513, 1},   {1023, 1},   {1024, 1},
        {1536, 2}, {2560, 2}, {3584, 4}, {1535, 1}, {6442450944ull, 6291456},
    };
    for (const auto& c : cases) EXPECT_EQ(SizeInKilobytes(c.bytes), c.kb) << c.bytes;
}

TEST(FileScan, WhichFoldersTheWalkEnters) {
    const std::wstring path = L"C:\\Temp\\";
    EXPECT_FALSE(ShouldEnterFolder(path, Entry(L".", FILE_ATTRIBUTE_DIRECTORY)));
    EXPECT_FALSE(ShouldEnterFolder(path, Entry(L"..", FILE_ATTRIBUTE_DIRECTORY)));
    EXPECT_TRUE(ShouldEnterFolder(path, Entry(L"sub", FILE_ATTRIBUTE_DIRECTORY)));
    EXPECT_TRUE(ShouldEnterFolder(path, Entry(L"h", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                                        FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)));
    EXPECT_FALSE(ShouldEnterFolder(path, Entry(L"link", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        << "a junction or a link to a folder can lead outside the folder being cleaned";
    // The path of the folder without its backslash must stay below 256 characters.
    EXPECT_TRUE(ShouldEnterFolder(path, Entry(std::wstring(255 - path.size(), L'n'), FILE_ATTRIBUTE_DIRECTORY)));
    EXPECT_FALSE(ShouldEnterFolder(path, Entry(std::wstring(256 - path.size(), L'n'), FILE_ATTRIBUTE_DIRECTORY)));
}

TEST_F(JunkTest, ScanDirListsEveryFileDepthFirstWithItsSize) {
    PlantedTree tree;
    std::vector<std::wstring> shown;
    Junk.ShowScanFolder = [&](const std::wstring& folder) { shown.push_back(folder); };

    ScanDir(Junk, tree.root);

    EXPECT_EQ(Listed(Junk), std::multiset<std::wstring>(tree.files.begin(), tree.files.end()));
    EXPECT_EQ(Junk.TotalSize, 4) << "0 + 2 + 2 + 0 + 0 KB";
    EXPECT_TRUE(ListedTogether(Junk, tree.root + L"sub\\"));
    EXPECT_TRUE(ListedTogether(Junk, tree.root + L"sub\\deeper\\"));
    // The status line shows the folder of the files, each folder when the walk reaches its files.
    EXPECT_EQ(std::set<std::wstring>(shown.begin(), shown.end()),
              (std::set<std::wstring>{tree.root, tree.root + L"sub\\", tree.root + L"sub\\deeper\\"}));
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);

    Junk.FileList.Clear();
    ScanDir(Junk, tree.dir.Path() + L"missing\\");
    ScanDir(Junk, L"C:\\no<such>folder\\");
    EXPECT_EQ(Junk.FileList.Count(), 0);
}

TEST_F(JunkTest, APathWithoutBackslashMatchesNamesInItsParent) {
    PlantedTree tree;
    tree.dir.MakeFile(L"subject.tmp", 10);
    ScanDir(Junk, tree.root + L"sub");
    // "sub*.*" matches the folder "sub", which is entered as "...\subsub\" and yields nothing,
    // and the file "subject.tmp", listed as "...\subsubject.tmp".
    EXPECT_EQ(Listed(Junk), (std::multiset<std::wstring>{tree.root + L"subsubject.tmp"}));
}

TEST_F(JunkTest, FolderReachedTwiceIsListedTwiceAndCleanedOnce) {
    PlantedTree tree;
    Junk.FolderList.Add(tree.root);
    Junk.FolderList.Add(tree.root + L"missing\\");
    Junk.FolderList.Add(tree.root);

    const std::wstring separator = DecimalSeparator();
    EXPECT_EQ(ScanFilePhase(Junk), L"10 files (0" + separator + L"01 MB)");
    EXPECT_EQ(Junk.TotalSize, 8);
    for (const auto& file : tree.files) EXPECT_EQ(std::count(Junk.FileList.begin(), Junk.FileList.end(), file), 2);

    EXPECT_EQ(CleanFilePhase(Junk), 5) << "hidden and system files too";
    EXPECT_EQ(FilesCleanedText(5), L"5 files cleaned");
    for (const auto& file : tree.files) EXPECT_FALSE(testsupport::FileExists(file)) << Narrow(file);
    for (const auto& folder : tree.folders) EXPECT_TRUE(Unit2a::DirectoryExists(folder)) << Narrow(folder);
    EXPECT_EQ(Junk.FileList.Count(), 10) << "the clean leaves the list as it is";
    EXPECT_EQ(CleanFilePhase(Junk), 0) << "files already gone are not counted";
}

TEST_F(JunkTest, CleanPassesOverFilesItCannotDelete) {
    PlantedTree tree;
    Junk.FolderList.Add(tree.root);
    ScanFilePhase(Junk);
    // One file vanishes before the clean; one is held open without sharing.
    ASSERT_TRUE(::DeleteFileW(tree.files[0].c_str()));
    base::UniqueFile held(::CreateFileW(tree.files[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    EXPECT_EQ(CleanFilePhase(Junk), 3);
    held.Close();
    EXPECT_TRUE(testsupport::FileExists(tree.files[1]));
}

TEST_F(JunkTest, FoldersOfLongPathsArePassedOver) {
    ScratchDir dir;
    // Folders whose paths have 255 and 256 characters; only the first is entered.
    const std::wstring entered = dir.Path() + std::wstring(255 - dir.Path().size(), L'e');
    const std::wstring passed = dir.Path() + std::wstring(256 - dir.Path().size(), L'p');
    std::vector<std::wstring> made;
    for (const auto& folder : {entered, passed}) {
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << folder.size();
        const std::wstring file = L"\\\\?\\" + folder + L"\\f.tmp";
        base::UniqueFile h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(h.Valid());
        made.push_back(file);
    }
    ScanDir(Junk, dir.Path());
    EXPECT_EQ(Listed(Junk), (std::multiset<std::wstring>{entered + L"\\f.tmp"}));
    for (const auto& file : made) ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW((L"\\\\?\\" + entered).c_str());
    ::RemoveDirectoryW((L"\\\\?\\" + passed).c_str());
}

TEST_F(JunkTest, LinksToFoldersAreNotEnteredAndLinkedFilesNeverLoseTheirTargets) {
    ScratchDir outside;
    const std::wstring secret = outside.MakeFile(L"keep.dat", 10);
    const std::wstring secretFolderFile = outside.MakeFile(L"inner\\keep2.dat", 10);
    PlantedTree tree;
    const std::wstring linkedFile = tree.root + L"filelink.tmp";
    junktest::SymbolicLink folderLink(tree.root + L"sub\\linked", outside.Path() + L"inner", true);
    junktest::SymbolicLink fileLink(linkedFile, secret, false);
    if (!folderLink.Made() || !fileLink.Made()) GTEST_SKIP() << "no symbolic links on this system";

    Junk.FolderList.Add(tree.root);
    ScanFilePhase(Junk);
    for (const auto& file : Junk.FileList)
        EXPECT_FALSE(base::StartsWith(file, tree.root + L"sub\\linked\\")) << "entered the link: " << Narrow(file);
    EXPECT_EQ(std::count(Junk.FileList.begin(), Junk.FileList.end(), linkedFile), 1);

    // Windows deletes a link itself; a link of the host under Wine, which would take its target
    // with it, is left alone.
    const DWORD attributes = ::GetFileAttributesW(linkedFile.c_str());
    const bool deletesLinkItself = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_EQ(CleanFilePhase(Junk), deletesLinkItself ? 6 : 5);
    for (const auto& file : tree.files) EXPECT_FALSE(testsupport::FileExists(file)) << Narrow(file);
    EXPECT_EQ(testsupport::FileExists(linkedFile), !deletesLinkItself);
    EXPECT_TRUE(testsupport::FileExists(secret));
    EXPECT_TRUE(testsupport::FileExists(secretFolderFile));
}

TEST(FileScan, DriveAndShareRoots) {
    const struct {
        const wchar_t* path;
        bool root;
    } cases[] = {
        {L"\\\\?\\C:\\", true},
        {L"\\\\?\\C:", true},
        {L"C:\\", true},
        {L"\\\\?\\Volume{0d1f7a2e-0000-0000-0000-100000000000}\\", true},
        {L"\\\\?\\UNC\\server\\share", true},
        {L"\\\\?\\unc\\server\\share\\", true},
        {L"\\\\server\\share\\", true},
        {L"\\\\?\\C:\\Temp", false},
        {L"\\\\?\\C:\\Temp\\", false},
        {L"\\\\?\\UNC\\server\\share\\Temp", false},
        {L"\\\\?\\Volume{0d1f7a2e-0000-0000-0000-100000000000}\\Temp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDriveRoot(c.path), c.root) << Narrow(c.path);
}

// A folder of the list on a share (a profile redirected to the network) is walked and cleaned as
// one on a drive, through the same final-path checks. (Under Wine the final path of a share is the
// prefix's own folder for it, so the walk cannot tell the share's root here; the list never holds
// one.)
TEST_F(JunkTest, FoldersOnAShareAreScannedAndCleaned) {
    const std::wstring share = L"\\\\ztserver\\share\\";
    if (::GetFileAttributesW(share.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no share \\\\ztserver\\share (the test scripts make one in the prefix)";
    PlantedTree tree(share);
    Junk.FolderList.Add(tree.root);
    ScanFilePhase(Junk);
    EXPECT_EQ(Junk.FileList.Count(), static_cast<int>(tree.files.size()));
    for (const auto& file : Junk.FileList) EXPECT_TRUE(base::StartsWith(file, tree.root)) << Narrow(file);
    EXPECT_EQ(CleanFilePhase(Junk), static_cast<int>(tree.files.size()));
    for (const auto& file : tree.files) EXPECT_FALSE(testsupport::FileExists(file)) << Narrow(file);
    for (const auto& folder : tree.folders)
        EXPECT_NE(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(folder);
}

// Anyone who may create a folder of the list may make it a link to other people's files.
TEST_F(JunkTest, ListEntriesThatAreLinksOrDriveRootsAreNotWalked) {
    ScratchDir outside;
    const std::vector<std::wstring> mustSurvive = {outside.MakeFile(L"keep.dat", 10),
                                                   outside.MakeFile(L"inner\\keep2.dat", 10)};
    PlantedTree tree;
    junktest::SymbolicLink entryLink(tree.root + L"entry", outside.Path(), true);
    if (!entryLink.Made()) GTEST_SKIP() << "no symbolic links on this system";

    // Short names and letter case lead to the same folder and are no reason to leave it out.
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(::GetShortPathNameW(tree.root.c_str(), shortPath, MAX_PATH), 0u);
    const std::wstring shortEntry = base::UpperAscii(shortPath);
    Junk.FolderList.Add(tree.root + L"entry\\");
    Junk.FolderList.Add(shortEntry);

    ScanFilePhase(Junk);
    EXPECT_EQ(Junk.FileList.Count(), static_cast<int>(tree.files.size()));
    for (const auto& file : Junk.FileList) EXPECT_TRUE(base::StartsWith(file, shortEntry)) << Narrow(file);
    EXPECT_EQ(CleanFilePhase(Junk), static_cast<int>(tree.files.size()));
    for (const auto& file : tree.files) EXPECT_FALSE(testsupport::FileExists(file)) << Narrow(file);
    for (const auto& file : mustSurvive) EXPECT_TRUE(testsupport::FileExists(file)) << Narrow(file);

    // A drive's root is left out although it is no link; the scan alone shows it.
    Junk.FileList.Clear();
    ScanDir(Junk, L"C:\\");
    EXPECT_EQ(Junk.FileList.Count(), 0);
}

// The clean acts on what the scan saw where the scan saw it: a folder swapped for a link between
// the two sends no deletion into the link's target, and only what really went is counted.
TEST_F(JunkTest, FoldersSwappedForLinksAfterTheScanLoseNothing) {
    ScratchDir outside;
    const std::vector<std::wstring> mustSurvive = {outside.MakeFile(L"a.tmp", 10), outside.MakeFile(L"b.tmp", 10),
                                                   outside.MakeFile(L"sub\\b.tmp", 10)};
    ScratchDir dir;
    const std::wstring kept = dir.MakeFile(L"kept\\a.tmp", 10);
    dir.MakeFile(L"entry\\a.tmp", 10);
    dir.MakeFile(L"entry\\sub\\b.tmp", 10);
    const std::wstring sameLevel = dir.MakeFile(L"nested\\a.tmp", 10);
    dir.MakeFile(L"nested\\sub\\b.tmp", 10);
    for (const wchar_t* folder : {L"kept\\", L"entry\\", L"nested\\"}) Junk.FolderList.Add(dir.Path() + folder);
    ScanFilePhase(Junk);
    ASSERT_EQ(Junk.FileList.Count(), 5);

    // The whole entry of the list, and a subfolder of another one.
    const auto entrySwap = junktest::SwapForLink(dir.Path() + L"entry", outside.Path().substr(0, outside.Path().size() - 1));
    const auto subSwap = junktest::SwapForLink(dir.Path() + L"nested\\sub", outside.Path() + L"sub");
    if (!entrySwap || !subSwap) GTEST_SKIP() << "no symbolic links on this system";

    EXPECT_EQ(CleanFilePhase(Junk), 2);
    EXPECT_FALSE(testsupport::FileExists(kept));
    EXPECT_FALSE(testsupport::FileExists(sameLevel));
    for (const auto& file : mustSurvive) EXPECT_TRUE(testsupport::FileExists(file)) << Narrow(file);
    // What the scan saw was moved aside, not deleted through the links.
    EXPECT_TRUE(testsupport::FileExists(dir.Path() + L"entry.old\\a.tmp"));
    EXPECT_TRUE(testsupport::FileExists(dir.Path() + L"nested\\sub.old\\b.tmp"));
}

// Lines the scan did not walk are never deleted, whatever they name.
TEST_F(JunkTest, OnlyFilesOfWalkedFoldersAreDeleted) {
    PlantedTree tree;
    for (const auto& file : tree.files) Junk.FileList.Add(file);
    EXPECT_EQ(CleanFilePhase(Junk), 0);
    for (const auto& file : tree.files) EXPECT_TRUE(testsupport::FileExists(file)) << Narrow(file);
}

TEST_F(JunkTest, StopDuringTheScanAndTheClean) {
    ScratchDir dir;
    std::vector<std::wstring> files;
    for (int folder = 0; folder < 10; ++folder) {
        std::wstring nested;
        for (int level = 0; level <= folder % 4; ++level) nested += L"d" + std::to_wstring(folder) + L"\\";
        for (int i = 0; i < 30; ++i) files.push_back(dir.MakeFile(nested + L"f" + std::to_wstring(i) + L".tmp", 1024));
    }
    ScratchDir second;
    second.MakeFile(L"never.tmp", 10);
    Junk.FolderList.Add(dir.Path());
    Junk.FolderList.Add(second.Path());
    const DWORD handlesBefore = [] { DWORD n = 0; ::GetProcessHandleCount(::GetCurrentProcess(), &n); return n; }();

    StopWhen([this] { return Junk.FileList.Count() >= 100; });
    const std::wstring text = ScanFilePhase(Junk);

    const int found = Junk.FileList.Count();
    EXPECT_GE(found, 100);
    EXPECT_LT(found, 100 + StepsPerMessageLoop) << "the walk stops at its next entry";
    EXPECT_EQ(Junk.TotalSize, found);
    EXPECT_TRUE(base::StartsWith(text, base::IntToStr(found) + L" files (")) << Narrow(text);
    for (const auto& file : Junk.FileList) EXPECT_FALSE(base::StartsWith(file, second.Path())) << Narrow(file);
    DWORD handlesAfter = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
    EXPECT_EQ(handlesAfter, handlesBefore) << "every search of the unwound walk is closed";

    Junk.Busy = true;
    const std::wstring tenth = Junk.FileList[9];
    StopWhen([&] { return !testsupport::FileExists(tenth); });
    const int deleted = CleanFilePhase(Junk);
    EXPECT_GE(deleted, 10);
    EXPECT_LT(deleted, 10 + StepsPerMessageLoop);
    int gone = 0;
    for (const auto& file : files) gone += testsupport::FileExists(file) ? 0 : 1;
    EXPECT_EQ(gone, deleted);
}

TEST(FileScan, MegabytesWithTwoDecimals) {
    EXPECT_EQ(FormatMegabytes(1536, L"."), L"1.50");
    EXPECT_EQ(FormatMegabytes(0, L"."), L"0.00");
    EXPECT_EQ(FormatMegabytes(1536, L","), L"1,50");
    EXPECT_EQ(FormatMegabytes(6291456, L"."), L"6144.00");
    EXPECT_EQ(FormatMegabytes(1535, L"."), L"1.50");
    const std::wstring separator = DecimalSeparator();
    EXPECT_EQ(FilesFoundText(0, 0), L"0 files (0" + separator + L"00 MB)");
    EXPECT_EQ(FilesFoundText(3, 1536), L"3 files (1" + separator + L"50 MB)");
}

TEST_F(JunkTest, EmptyFolderListFindsNothing) {
    EXPECT_EQ(ScanFilePhase(Junk), L"0 files (0" + DecimalSeparator() + L"00 MB)");
    EXPECT_EQ(CleanFilePhase(Junk), 0);
}

// A Stop followed at once by a new Scan runs that scan inside a message-loop step of the clean;
// the scan empties the list the clean is walking.
TEST_F(JunkTest, CleanSurvivesANewScanInsideItsStep) {
    PlantedTree tree;
    for (int i = 0; i < 200; ++i) Junk.FileList.Add(tree.root + L"gone" + std::to_wstring(i) + L".tmp");
    for (const auto& file : tree.files) Junk.FileList.Add(file);
    int runs = 0;
    ui::App().OnProcessMessages = [&] {
        if (++runs < 2) return;
        Junk.FileList.Clear();
        Junk.FileList.Add(L"C:\\unrelated.tmp");
        Junk.Busy = false;
    };
    EXPECT_EQ(CleanFilePhase(Junk), 0);
    for (const auto& file : tree.files) EXPECT_TRUE(testsupport::FileExists(file)) << Narrow(file);
}
