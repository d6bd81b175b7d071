/*
 * Checks StringList's whole-line matching and its saving and loading of ANSI and UTF-16 files,
 * then the text, path, time-of-day and rounding helpers beside it. The file tests write into a
 * ScratchDir and compare the raw bytes on disk, so they pin down the exact file format, not just a
 * round trip.
 */
#include <gtest/gtest.h>

#include "base/StringList.h"
#include "base/Text.h"
#include "support/TestSupport.h"

using base::StringList;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

// Replaces any earlier file so each load case sees only its own bytes; on failure ASSERT_NE
// returns only from this helper, and the calling test carries on.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

}  // namespace

// The second lookup differs only in the case of letters, including a non-ASCII one, so case
// folding reaches beyond ASCII; the two misses show that the whole line must match as it stands.
TEST(StringList, IndexOfComparesWholeLinesWithoutCase) {
    StringList list;
    list.Add(L"[HKLM]\\SOFTWARE\\App");
    list.Add(L"[HKCU]\\Software\\\u00C4pfel");
    EXPECT_EQ(list.IndexOf(L"[hklm]\\software\\app"), 0);
    EXPECT_EQ(list.IndexOf(L"[HKCU]\\SOFTWARE\\\u00E4PFEL"), 1);
    EXPECT_EQ(list.IndexOf(L"[HKLM]\\SOFTWARE\\App "), -1) << "a trailing blank is not trimmed";
    EXPECT_EQ(list.IndexOf(L"[HKLM]\\SOFTWARE"), -1) << "no partial match";
}

// Every line, the last and the empty one included, ends in CR LF; a character outside the ANSI
// code page is written as a question mark, so saving it this way loses it.
TEST(StringList, SavesAnsiWithCrLfAfterEveryLineAndQuestionMarksOutsideTheCodePage) {
    ScratchDir dir;
    StringList list;
    list.Add(L"first");
    list.Add(L"");
    list.Add(L"snow \u2603 man");
    ASSERT_TRUE(list.SaveToFile(dir.Path() + L"a.txt"));
    EXPECT_EQ(ReadFileBytes(dir.Path() + L"a.txt"), std::string("first\r\n\r\nsnow ? man\r\n"));
}

TEST(StringList, SavesUtf16WithByteOrderMark) {
    ScratchDir dir;
    StringList list;
    list.Add(L"a\u2603");
    ASSERT_TRUE(list.SaveToFile(dir.Path() + L"u.reg", StringList::Encoding::Utf16));
    // The length is given because the expected bytes contain zeros, which would end a plain
    // literal early: two mark bytes plus four two-byte units (the two characters, CR and LF) make
    // 10.
    EXPECT_EQ(ReadFileBytes(dir.Path() + L"u.reg"), std::string("\xFF\xFE" "a\0\x03\x26\r\0\n\0", 10));
    StringList back;
    // No encoding is passed: the byte order mark alone makes the load read UTF-16.
    ASSERT_TRUE(back.LoadFromFile(dir.Path() + L"u.reg"));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0], L"a\u2603");
}

TEST(StringList, LoadsByByteOrderMark) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    // A final line break is optional, and a lone LF or CR also ends a line; an empty file gives no
    // lines, while a single CR LF gives one empty line.
    const Case cases[] = {
        {"ANSI with CR LF", "one\r\ntwo\r\n", {L"one", L"two"}},
        {"ANSI, LF and CR, no final break", "one\ntwo\rthree", {L"one", L"two", L"three"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", {L"caf\u00E9"}},
        {"UTF-16 LE", std::string("\xFF\xFE" "h\0i\0\r\0\n\0\x03\x26", 12), {L"hi", L"\u2603"}},
        {"UTF-16 BE", std::string("\xFE\xFF\0h\0i\0\r\0\n\x26\x03", 12), {L"hi", L"\u2603"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {L""}},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.Path() + L"in.txt", c.bytes);
        StringList list;
        // The stale line shows that loading replaces the list instead of appending to it.
        list.Add(L"stale");
        ASSERT_TRUE(list.LoadFromFile(dir.Path() + L"in.txt"));
        EXPECT_EQ(list.Lines(), c.lines);
    }
}

TEST(StringList, LoadingAMissingFileFailsAndLeavesTheListEmpty) {
    ScratchDir dir;
    StringList list;
    list.Add(L"stale");
    // Even a failed load clears the list, so old lines are never taken for the file's content.
    EXPECT_FALSE(list.LoadFromFile(dir.Path() + L"missing.txt"));
    EXPECT_EQ(list.Count(), 0);
}

// Equal signs and leading or trailing blanks come back unchanged after an ANSI save and load.
TEST(StringList, AnsiRoundTripKeepsEveryLine) {
    ScratchDir dir;
    StringList list;
    list.Add(L"[HKCU]\\Software\\A=B=C");
    list.Add(L"  blanks kept  ");
    list.Add(L"last");
    ASSERT_TRUE(list.SaveToFile(dir.Path() + L"r.txt"));
    StringList back;
    ASSERT_TRUE(back.LoadFromFile(dir.Path() + L"r.txt"));
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST(Text, TrimUpperAndFileNameParts) {
    EXPECT_EQ(base::Trim(L" \t C:\\A B\\x.exe \r\n"), L"C:\\A B\\x.exe");
    EXPECT_EQ(base::Trim(L"   "), L"");
    // Only ASCII letters change case; the other two letters stay as written.
    EXPECT_EQ(base::UpperAscii(L"/uninstall \u00e4\u0131"), L"/UNINSTALL \u00e4\u0131");
    EXPECT_EQ(base::LowerAscii(L"<DEFAULT>\u00C4"), L"<default>\u00C4");
    EXPECT_EQ(base::ExtractFileName(L"C:\\Windows\\notepad.exe"), L"notepad.exe");
    // A drive-relative name with no backslash still splits after the colon.
    EXPECT_EQ(base::ExtractFileName(L"C:foo.exe"), L"foo.exe");
    EXPECT_EQ(base::ExtractFileDir(L"C:\\Program Files\\Zentrova\\zentrova.exe"), L"C:\\Program Files\\Zentrova");
    // At a drive root the backslash is kept, so the directory is the root itself.
    EXPECT_EQ(base::ExtractFileDir(L"C:\\zentrova.exe"), L"C:\\");
    EXPECT_EQ(base::IncludeTrailingBackslash(L"C:\\A"), L"C:\\A\\");
    EXPECT_EQ(base::IncludeTrailingBackslash(L"C:\\A\\"), L"C:\\A\\");
    // Positions are one-based, and 0 means no match: the first ":\" starts at character 5, and a
    // search from character 6 finds the next one at 10.
    EXPECT_EQ(base::Pos(L":\\", L"xx C:\\a D:\\b"), 5u);
    EXPECT_EQ(base::Pos(L":\\", L"xx C:\\a D:\\b", 6), 10u);
    EXPECT_EQ(base::Pos(L"z", L"abc"), 0u);
}

TEST(Text, SecondsBetweenTimesOfDay) {
    // Times are fractions of a day, so one second is 1/86400; the result is whole seconds,
    // truncated (9.9 gives 9) and the same in either order.
    const double second = 1.0 / 86400.0;
    EXPECT_EQ(base::SecondsBetween(0.5, 0.5 + 10 * second), 10);
    EXPECT_EQ(base::SecondsBetween(0.5 + 10 * second, 0.5), 10);
    EXPECT_EQ(base::SecondsBetween(0.5, 0.5 + 9.9 * second), 9);
    // A stamp shortly before midnight and a tick shortly after lie nearly a day apart.
    EXPECT_GT(base::SecondsBetween(1.0 - 2 * second, 3 * second), 86000);
    // The current time of day lies in [0, 1), the same scale as the stamps above.
    double now = base::TimeOfDayNow();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 1.0);
}

TEST(Text, RoundHalfEven) {
    // Exact halves go to the even neighbour (50.5 to 50, 51.5 to 52, 2.5 to 2); 1.25 * 3 is 3.75,
    // not a half, so it rounds to 4.
    EXPECT_EQ(base::RoundHalfEven(50.5), 50);
    EXPECT_EQ(base::RoundHalfEven(51.5), 52);
    EXPECT_EQ(base::RoundHalfEven(2.5), 2);
    EXPECT_EQ(base::RoundHalfEven(-0.4), 0);
    EXPECT_EQ(base::RoundHalfEven(1.25 * 3), 4);
}
