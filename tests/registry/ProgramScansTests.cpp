// The scans of program locations, shared libraries and per-user file extensions, and the subtree
// value count, against the registry and files of the test prefix.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "base/Handle.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "registry/ProgramScans.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

using namespace Unit2a;
using scantest::CounterChanges;
using scantest::Findings;

namespace {

// The fixed keys as the test helpers take them (no leading backslash).
const std::wstring AppPaths = std::wstring(AppPathsKey).substr(1);
const std::wstring CompatStore = std::wstring(CompatStoreKey).substr(1);
const std::wstring SharedDlls = std::wstring(SharedDllsKey).substr(1);
const std::wstring FileExts = std::wstring(FileExtsKey).substr(1);

// A drive letter that names no drive at all.
wchar_t LetterWithNoDrive() {
    // Letters are tried from Z down to C, and the first bit that is clear names no drive. A and B
    // are never chosen, and 0 means every letter from C to Z is in use.
    const DWORD drives = ::GetLogicalDrives();
    for (int i = 25; i >= 2; --i)
        if (!(drives & (1u << i))) return static_cast<wchar_t>(L'A' + i);
    return 0;
}

// The key finding of one routine: item and key-deletion block.
scantest::Finding KeyFinding(HKEY root, const std::wstring& keyPath) {
    return {KeyItem(root, keyPath), KeyDeletionBlock(root, keyPath)};
}

class ProgramScans : public scantest::ScanFixture {};

}  // namespace

// The count runs only while Busy is set and TotalCount is still 0. It adds every value of the
// first key that has any, then walks the rest without counting. Under "first", it visits first, a,
// a\empty, b and c in five steps, and adds b's two values. "deep" takes five steps to reach its
// one value. A missing key, a one-character path, a tally of 4 or a clear Busy each take a single
// step. Leading and trailing backslashes are accepted.
TEST_F(ProgramScans, CountRegValuesStopsAtTheFirstValue) {
    testsupport::ScratchKey scratch;
    const std::wstring k = scratch.Path();
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\own", L"a", L"1");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\own", L"b", L"2");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\own", L"c", L"3");
    testsupport::CreateKey(HKEY_CURRENT_USER, k + L"\\first\\a\\empty");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\first\\b", L"x", L"1");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\first\\b", L"y", L"2");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\first\\c", L"z", L"3");
    testsupport::WriteString(HKEY_CURRENT_USER, k + L"\\deep\\a\\b\\c\\d", L"", L"at the bottom");
    testsupport::CreateKey(HKEY_CURRENT_USER, k + L"\\bare\\a\\b");

    const struct {
        std::wstring path;
        bool busy;
        int before, after, steps;
    } cases[] = {
        {k + L"\\own", true, 0, 3, 1},             // every value of the key itself
        {L"\\" + k + L"\\first\\", true, 0, 2, 5},  // a, a\empty, b counted; c only steps
        {k + L"\\deep", true, 0, 1, 5},
        {k + L"\\bare", true, 0, 0, 3},
        {k + L"\\missing", true, 0, 0, 1},
        {L"x", true, 0, 0, 1},                      // a path of one character
        {k + L"\\own", true, 4, 4, 1},              // a tally above 0: only the step
        {k + L"\\own", false, 0, 0, 1},             // Busy clear: only the step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        state.Busy = c.busy;
        state.TotalCount = c.before;
        // Returns how many message-loop steps the call took.
        const int steps = RunWithSteps([&](CleanerState& s) { CountRegValues(s, HKEY_CURRENT_USER, c.path); }, 0);
        EXPECT_EQ(state.TotalCount, c.after);
        EXPECT_EQ(steps, c.steps);
    }
}

// A key is reported when its default value names a program that is missing, including a quoted
// path followed by arguments (b). A present program in a folder with a space (c), a bare name such
// as notepad.exe (d), blank data (e) and a key with only a Path value (f) are not reported. g is
// excluded through upper-case text. h holds "=" in its key name, which makes it unreportable.
TEST_F(ProgramScans, AppPathsReportsProgramsThatAreGone) {
    testsupport::ScratchDir dir;
    const std::wstring tool = dir.MakeFile(L"Tool Dir\\tool.exe");
    RunBaseline(ScanAppPaths);

    const std::wstring key = std::wstring(AppPathsKey) + L"\\";
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\a_" + u, L"", gone + L"app.exe");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\b_" + u, L"", L"\"" + gone + L"b app.exe\" /arg -x");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\c_" + u, L"", L"\"" + tool + L"\" /arg");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\d_" + u, L"", L"notepad.exe");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\e_" + u, L"", L"  ");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\f_" + u, L"Path", gone);
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\g_" + u, L"", gone + L"excluded.exe");
    PlantString(HKEY_LOCAL_MACHINE, AppPaths + L"\\h=" + u, L"", gone + L"equals.exe");
    Exclude(base::UpperAscii(KeyItem(HKEY_LOCAL_MACHINE, key + L"g_" + u)));

    ScanAppPaths(state);

    EXPECT_EQ(FindingsWith(u), (Findings{KeyFinding(HKEY_LOCAL_MACHINE, key + L"a_" + u),
                                         KeyFinding(HKEY_LOCAL_MACHINE, key + L"b_" + u)}));
    EXPECT_EQ(FindingsWith(u)[0],
              (scantest::Finding{L"[HKLM]\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a_" + u,
                                 {L"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\a_" +
                                  u + L"]"}}));
    // Only ProgramPathCount moved, by the two reported keys.
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"ProgramPathCount", 2}}));
}

// The value names are program paths. A UNC share and a letter with no drive are reported even
// without testing whether the file exists, a missing file on C is reported, and the existing tool
// is not. Findings follow the order in which the registry lists the names.
TEST_F(ProgramScans, CompatStoreReportsProgramsThatAreGoneOrOnNoFixedDrive) {
    testsupport::ScratchDir dir;
    const std::wstring tool = dir.MakeFile(L"tool.exe");
    ASSERT_EQ(tool.substr(0, 3), L"C:\\");
    ASSERT_TRUE(base::Contains(state.Env.FixedDrives, L"C"));
    const wchar_t noDrive = LetterWithNoDrive();
    ASSERT_NE(noDrive, 0);
    RunBaseline(ScanCompatStore);

    // Planted in the order the registry lists them (Wine sorts value names, Windows keeps the
    // order of writing), so that the order of reporting shows.
    const std::wstring share = L"\\\\server\\share\\" + u + L"\\d.exe";
    const std::wstring missing = gone + L"a.exe";
    const std::wstring excluded = gone + L"b.exe";
    const std::wstring elsewhere = std::wstring(1, noDrive) + L":\\" + u + L"\\c.exe";
    for (const auto& name : {share, tool, missing, excluded, elsewhere})
        PlantValue(HKEY_CURRENT_USER, CompatStore, name, L"");
    // An excluded entry is passed over before any test of its file.
    Exclude(base::LowerAscii(ValueItem(HKEY_CURRENT_USER, CompatStoreKey, excluded)));

    auto finding = [](const std::wstring& name) {
        return scantest::Finding{ValueItem(HKEY_CURRENT_USER, CompatStoreKey, name),
                                 ValueDeletionBlock(HKEY_CURRENT_USER, CompatStoreKey, name)};
    };
    ScanCompatStore(state);
    EXPECT_EQ(FindingsWith(u), (Findings{finding(share), finding(missing), finding(elsewhere)}));
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"ProgramPathCount", 3}}));
    // The script line doubles each backslash of the value name.
    EXPECT_EQ(FindingsWith(u)[1].Block[1], L"\"C:\\\\" + u + L"_gone\\\\a.exe\"=-");

    // With no fixed drive at all even the program that exists is reported.
    ResetState();
    state.Env.FixedDrives.clear();
    Exclude(ValueItem(HKEY_CURRENT_USER, CompatStoreKey, excluded));
    ScanCompatStore(state);
    const std::wstring toolItem = ValueItem(HKEY_CURRENT_USER, CompatStoreKey, tool);
    EXPECT_GE(state.FoundList.IndexOf(toolItem), 0);
    EXPECT_EQ(FindingsWith(u).size(), 3u);
}

TEST_F(ProgramScans, SharedDllsTestsTheNameLiterally) {
    testsupport::ScratchDir dir;
    const std::wstring lib = dir.MakeFile(L"zt_lib.dll");
    const std::wstring variable = L"ZT_" + u;
    ::SetEnvironmentVariableW(variable.c_str(), dir.Path().c_str());
    RunBaseline(ScanSharedDlls);

    const std::wstring unexpanded = L"%" + variable + L"%\\zt_lib.dll";
    const std::wstring missing = gone + L"a.dll";
    const std::wstring quoted = gone + L"b\"q.dll";
    const std::wstring excluded = gone + L"c.dll";
    const std::wstring broken = gone + L"line\nbreak.dll";
    const std::wstring inSearchFolder = gone + L"notepad.exe";
    for (const auto& name : {unexpanded, lib, missing, quoted, excluded, broken, inSearchFolder})
        PlantValue(HKEY_LOCAL_MACHINE, SharedDlls, name, L"");
    Exclude(base::UpperAscii(ValueItem(HKEY_LOCAL_MACHINE, SharedDllsKey, excluded)));

    ScanSharedDlls(state);
    ::SetEnvironmentVariableW(variable.c_str(), nullptr);

    const std::wstring header = L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]";
    const std::wstring item = L"[HKLM]\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs=";
    const std::wstring goneInScript = L"C:\\\\" + u + L"_gone\\\\";
    EXPECT_EQ(FindingsWith(u),
              (Findings{{item + unexpanded, {header, L"\"%" + variable + L"%\\\\zt_lib.dll\"=-"}},
                        {item + missing, {header, L"\"" + goneInScript + L"a.dll\"=-"}},
                        {item + quoted, {header, L"\"" + goneInScript + L"b\\\"q.dll\"=-"}}}));
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"SharedDllCount", 3}}));
}

// The saved script is imported and must delete exactly the three reported values while the
// existing neighbour is kept. For the name ending in a backslash, the backslash is doubled, so the
// closing quote stays a quote.
TEST_F(ProgramScans, SharedDllsScriptDeletesExactlyTheFoundValues) {
    testsupport::ScratchDir dir;
    const std::wstring neighbour = dir.MakeFile(L"kept.dll");
    const std::wstring backslashes = gone + L"sub\\a.dll";
    const std::wstring quote = gone + L"say \"hi\".dll";
    // A backslash before the closing quote must not escape it.
    const std::wstring trailing = gone + L"folder\\";
    for (const auto& name : {neighbour, backslashes, quote, trailing})
        PlantValue(HKEY_LOCAL_MACHINE, SharedDlls, name, L"");

    ScanSharedDlls(state);
    ASSERT_EQ(FindingsWith(u).size(), 3u);
    const std::wstring script = dir.Path() + L"fix.reg";
    ASSERT_TRUE(SaveScript(state.FixList, script));

    // Imported as the fix imports: under WoW64 by the 64-bit editor, into the 64-bit view.
    ASSERT_TRUE(RunRegedit(state, L"/s " + QuoteArgument(script)).Finished);

    EXPECT_FALSE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, SharedDlls, backslashes));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, SharedDlls, quote));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, SharedDlls, trailing));
    EXPECT_TRUE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, SharedDlls, neighbour));
}

TEST_F(ProgramScans, FileExtsReportsExtensionsWithNothingLeft) {
    RunBaseline(ScanFileExts);
    const std::wstring key = std::wstring(FileExtsKey) + L"\\";
    const std::wstring k = FileExts + L"\\";

    PlantKey(HKEY_CURRENT_USER, k + L".");                     // one character
    PlantKey(HKEY_CURRENT_USER, k + L"zt_nodot_" + u);         // no leading dot
    PlantKey(HKEY_CURRENT_USER, k + L".x!" + u);
    PlantKey(HKEY_CURRENT_USER, k + L".x?" + u);
    PlantString(HKEY_CURRENT_USER, k + L".a_" + u, L"Progid", L"x");  // values but no subkeys
    PlantKey(HKEY_CURRENT_USER, k + L".b_" + u + L"\\OpenWithList\\deeper");
    PlantString(HKEY_CURRENT_USER, k + L".c_" + u + L"\\a\\b\\c", L"", L"deep value");
    PlantKey(HKEY_CURRENT_USER, k + L".c_" + u + L"\\0");
    PlantString(HKEY_CURRENT_USER, k + L".d_" + u, L"own", L"value");
    PlantKey(HKEY_CURRENT_USER, k + L".d_" + u + L"\\OpenWithList");
    PlantKey(HKEY_CURRENT_USER, k + L".e_" + u);
    Exclude(base::UpperAscii(KeyItem(HKEY_CURRENT_USER, key + L".e_" + u)));

    ScanFileExts(state);

    EXPECT_EQ(FindingsWith(u), (Findings{KeyFinding(HKEY_CURRENT_USER, key + L".a_" + u),
                                         KeyFinding(HKEY_CURRENT_USER, key + L".b_" + u)}));
    // The one-character key "." is not reported under its own name either.
    EXPECT_LT(state.FoundList.IndexOf(KeyItem(HKEY_CURRENT_USER, key + L".")), 0);
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"ExtensionCount", 2}}));
}

// Stopping at the last step before b's report leaves only a reported. Every value name still takes
// its step, so the step total equals the number of names.
TEST_F(ProgramScans, StopPassesOverTheRemainingNames) {
    for (const wchar_t* file : {L"a.dll", L"b.dll", L"c.dll"}) PlantValue(HKEY_LOCAL_MACHINE, SharedDlls, gone + file, L"");
    const std::wstring itemB = ValueItem(HKEY_LOCAL_MACHINE, SharedDllsKey, gone + L"b.dll");
    base::StringList names;
    const int nameCount = RegUnit::RegGetValueNames(HKEY_LOCAL_MACHINE, SharedDllsKey, names);

    const int stepOfB = LastStepBeforeReport(ScanSharedDlls, itemB);
    ASSERT_GT(stepOfB, 0);
    const int steps = RunWithSteps(ScanSharedDlls, stepOfB);

    const Findings found = FindingsWith(u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Item, ValueItem(HKEY_LOCAL_MACHINE, SharedDllsKey, gone + L"a.dll"));
    EXPECT_EQ(steps, nameCount) << "every name still takes its message-loop step";
}

TEST_F(ProgramScans, StopDuringTheValueCountLeavesTheExtensionUnreported) {
    // Stopping one step before the report, while the subtree count is still running, must leave
    // the extension out of the found list and Busy clear.
    const std::wstring key = std::wstring(FileExtsKey) + L"\\." + u;
    PlantKey(HKEY_CURRENT_USER, FileExts + L"\\." + u + L"\\a\\b\\c");
    const std::wstring item = KeyItem(HKEY_CURRENT_USER, key);

    // The count visits the key, a, a\b and a\b\c: the last four steps before the report.
    const int lastCountStep = LastStepBeforeReport(ScanFileExts, item);
    ASSERT_GT(lastCountStep, 4);
    RunWithSteps(ScanFileExts, lastCountStep - 1);
    EXPECT_LT(state.FoundList.IndexOf(item), 0);
    EXPECT_FALSE(state.Busy);
}
