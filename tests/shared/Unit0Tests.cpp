// The shared routines of Unit0 that work on supplied figures and texts: the memory status from the
// system's bytes, the entry's switch from the command line, and the data folder.
#include <gtest/gtest.h>

#include "shared/Unit0.h"
#include "support/TestSupport.h"

using Unit0::MemoryStatus;

TEST(MemoryStatus, FiguresFromTheSystemBytes) {
    struct Case {
        uint64_t total, available;
        MemoryStatus expected;
    };
    const uint64_t MB = 1048576;
    const Case cases[] = {
        {1000 * MB, 250 * MB, {1000, 250, 750, 75, 25}},
        // Whole megabytes and percentages are cut, not rounded.
        {1000 * MB + MB - 1, 333 * MB + 5, {1000, 333, 667, 67, 33}},
        {24000 * MB, 23999 * MB, {24000, 23999, 1, 1, 99}},
        // A failed reading reports nothing: every figure 0, and no division by zero.
        {0, 0, {0, 0, 0, 0, 0}},
        {MB - 1, 5 * MB, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const MemoryStatus s = Unit0::MemoryStatusOf(c.total, c.available);
        EXPECT_EQ(s.TotalMB, c.expected.TotalMB);
        EXPECT_EQ(s.FreeMB, c.expected.FreeMB);
        EXPECT_EQ(s.UsedMB, c.expected.UsedMB);
        EXPECT_EQ(s.UsedPercent, c.expected.UsedPercent);
        EXPECT_EQ(s.FreePercent, c.expected.FreePercent);
    }
    MemoryStatus live;
    Unit0::GetMemoryStatus(live);
    EXPECT_GT(live.TotalMB, 0u);
    EXPECT_LE(live.FreeMB, live.TotalMB);
    EXPECT_LE(live.FreePercent, 100u);
    EXPECT_EQ(live.FreePercent + live.UsedPercent, 100u);
}

// A 32-bit layer that cuts the system's total to 32 bits reports less memory than is available
// (24 GB as 3.6 GB, 652 % free); the commit limit gives the lost part back.
TEST(MemoryStatus, TotalCutTo32BitsIsRepairedAndFreeNeverExceedsIt) {
    const uint64_t MB = 1048576, GB = 1024 * MB, Wrap = uint64_t{1} << 32;
    const uint64_t real = 6170538 * uint64_t{4096};  // 24103 MB
    struct Case {
        uint64_t total, available, commitLimit, expected;
    };
    const Case cases[] = {
        {real, 22749 * MB, real + 8192, real},              // a whole total stays
        {real % Wrap, 22749 * MB, real + 8192, real},       // cut total, no paging file
        {real % Wrap, 22749 * MB, real + 2 * GB, real},     // cut total, a paging file below 4 GB
        {3 * GB, 2 * GB, 16 * GB, 3 * GB},                  // consistent figures are never changed
        {1 * GB, 2 * GB, 1536 * MB, 1 * GB},                // the limit cannot explain it: as reported
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.available << " " << c.commitLimit);
        EXPECT_EQ(Unit0::PhysicalTotalOf(c.total, c.available, c.commitLimit), c.expected);
    }
    const MemoryStatus cut = Unit0::MemoryStatusOf(real % Wrap, 22749 * MB);
    EXPECT_EQ(cut.FreeMB, cut.TotalMB) << "free memory never exceeds the total";
    EXPECT_EQ(cut.FreePercent, 100u);
    EXPECT_EQ(cut.UsedPercent, 0u);
    const MemoryStatus repaired = Unit0::MemoryStatusOf(real, 22749 * MB);
    EXPECT_EQ(repaired.FreePercent, 94u);
}

TEST(ProgramEntry, StartParamIsTheTrimmedUpperCasedFirstParameter) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* param;
    };
    const Case cases[] = {
        {L"zentrova.exe", L""},
        {L"zentrova.exe /uninstall", L"/UNINSTALL"},
        {L"\"C:\\Program Files\\Zentrova\\zentrova.exe\" /UnInstall", L"/UNINSTALL"},
        {L"zentrova.exe \"  /uninstall \t\"", L"/UNINSTALL"},
        {L"zentrova.exe /uninstallx", L"/UNINSTALLX"},
        {L"zentrova.exe -uninstall", L"-UNINSTALL"},
        {L"zentrova.exe now /UNINSTALL", L"NOW"},
        // Only a to z change case: a dotless i stays as it is.
        {L"zentrova.exe /un\u0131nstall", L"/UN\u0131NSTALL"},
    };
    for (const Case& c : cases) EXPECT_EQ(Unit0::StartParamOf(c.commandLine), c.param) << c.commandLine;
}

TEST(DataFolder, TheUsersFolderOrTheProgramFolder) {
    auto works = [](const std::wstring&) { return true; };
    auto fails = [](const std::wstring&) { return false; };
    EXPECT_EQ(Unit0::DataDirFor(L"C:\\users\\u\\AppData\\Roaming", L"C:\\Apps\\Z", works),
              L"C:\\users\\u\\AppData\\Roaming\\Zentrova\\");
    EXPECT_EQ(Unit0::DataDirFor(L"D:\\", L"C:\\Apps\\Z", works), L"D:\\Zentrova\\");
    EXPECT_EQ(Unit0::DataDirFor(L"C:\\users\\u\\AppData\\Roaming", L"C:\\Apps\\Z", fails), L"C:\\Apps\\Z\\");
    // A program in a drive's root keeps its backslash, and one more follows.
    EXPECT_EQ(Unit0::DataDirFor(L"Q:\\locked", L"C:\\", fails), L"C:\\\\");
    EXPECT_EQ(Unit0::DataDirFor(L"", L"C:\\Apps\\Z", works), L"C:\\Apps\\Z\\") << "the shell named no folder";

    testsupport::ScratchDir scratch;
    const std::wstring nested = scratch.Path() + L"a\\b\\c\\";
    EXPECT_TRUE(Unit0::ForceDirectories(nested));
    EXPECT_NE(::GetFileAttributesW(nested.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(Unit0::ForceDirectories(nested)) << "an existing folder";
    const std::wstring file = scratch.MakeFile(L"plain.txt");
    EXPECT_FALSE(Unit0::ForceDirectories(file + L"\\below")) << "below a file nothing can be made";
}
