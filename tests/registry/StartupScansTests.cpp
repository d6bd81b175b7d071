// The scans of Run values, disabled startup entries, uninstall entries and installer folders
// against entries planted in the registry of the test prefix.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "base/StringList.h"
#include "registry/FoundItems.h"
#include "registry/StartupScans.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::Finding;
using scantest::FindingsWith;
using scantest::Planted;

namespace {

// Plants values and keys under the Run key, the disabled-startup key, uninstall keys and the
// installer folders key, then runs the matching scan on the shared scan state. It compares what
// lands in the found list with findings built by the helpers below. Each finding pairs the
// found-list entry with the script lines that would delete it. The entry is a root tag plus a path
// and, for values, an equals sign and the name. Planted names carry the test's unique mark, so
// FindingsWith picks only this test's items out of keys that may hold other entries.
const std::wstring RunPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring StartupRegPath = L"SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupreg";
const std::wstring UninstallPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring FoldersPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";

// valueLine is the script line that deletes the value.
Finding RunFinding(const std::wstring& tag, const std::wstring& rootName, const std::wstring& name,
                   const std::wstring& valueLine) {
    // The first part is the found-list entry, for example
    // [HKCU]\SOFTWARE\Microsoft\Windows\CurrentVersion\Run=x. The second is the script's key
    // header, written with the full root name, followed by valueLine.
    return {tag + L"\\" + RunPath + L"=" + name, {L"[" + rootName + L"\\" + RunPath + L"]", valueLine}};
}

// The delete line for a plain name is the quoted name followed by =-, so x gives "x"=-. Names
// holding backslashes or quotes need RunFinding with an escaped line instead.
Finding MachineRunFinding(const std::wstring& name) {
    return RunFinding(L"[HKLM]", L"HKEY_LOCAL_MACHINE", name, L"\"" + name + L"\"=-");
}

// Same as MachineRunFinding, but with the [HKCU] tag and the HKEY_CURRENT_USER header.
Finding UserRunFinding(const std::wstring& name) {
    return RunFinding(L"[HKCU]", L"HKEY_CURRENT_USER", name, L"\"" + name + L"\"=-");
}

// keyPath must start with a backslash, because it is appended straight after the tag and the root
// name. The line [-ROOT\path] removes the key with everything under it.
Finding KeyFinding(const std::wstring& tag, const std::wstring& rootName, const std::wstring& keyPath) {
    return {tag + keyPath, {L"[-" + rootName + keyPath + L"]"}};
}

// Each test gets a fresh mark from UniqueName, which tells its planted entries apart from entries
// already under the same keys. files is a scratch folder for programs that must exist.
class StartupScans : public scantest::ScanFixture {
protected:
    Planted planted;
    testsupport::ScratchDir files;
    const std::wstring mark = testsupport::UniqueName(L"ztrun");
};

}  // namespace

// Empty, blank and non-string data count as starting nothing, and they are reported even when
// excluded. A missing program is reported only when not excluded: _4gone appears and
// _5goneexcluded does not.
TEST_F(StartupScans, RunValuesThatStartNothingAreReportedEvenWhenExcluded) {
    // Named so that the order of creation is also the order of the names.
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_1empty", L"");
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_2blank", L"   ");
    planted.Dword(HKEY_CURRENT_USER, RunPath, mark + L"_3number", 7);
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_4gone", L"C:\\nowhere\\gone.exe");
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_5goneexcluded", L"C:\\nowhere\\gone.exe");
    // Each exclusion has the same form as the found-list entry: tag, path, '=' and the value name.
    for (const wchar_t* suffix : {L"_1empty", L"_2blank", L"_3number", L"_5goneexcluded"})
        state.ExclusionList.Add(L"[HKCU]\\" + RunPath + L"=" + mark + suffix);

    ScanRun(state, HKEY_CURRENT_USER);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{UserRunFinding(mark + L"_1empty"),
                                                         UserRunFinding(mark + L"_2blank"),
                                                         UserRunFinding(mark + L"_3number"),
                                                         UserRunFinding(mark + L"_4gone")}));
    // The counter equals the list size, and the sum of all counters equals StartupCount, so the
    // other counters add up to zero.
    EXPECT_EQ(state.StartupCount, state.FoundList.Count());
    EXPECT_EQ(SumOfCounters(state), state.StartupCount);
}

// A Run command is judged by its program. An existing quoted path followed by arguments passes,
// and a missing quoted path is reported. A missing unquoted path passes when its file name exists
// in a PathList folder. _4 and _5 both name a missing program, yet only _4 is among the findings.
TEST_F(StartupScans, RunValuesAreJudgedByTheProgramTheCommandNames) {
    const std::wstring program = files.MakeFile(L"app.exe");
    state.Env.PathList.Add(files.MakeDir(L"search"));
    files.MakeFile(L"search\\" + mark + L"_tool.exe");
    // One of the arguments is quoted and holds a space, so the program must be taken from the
    // first quoted part alone.
    planted.String(HKEY_LOCAL_MACHINE, RunPath, mark + L"_1quoted", L"\"" + program + L"\" /start \"two words\"");
    planted.String(HKEY_LOCAL_MACHINE, RunPath, mark + L"_2quotedgone", L"\"" + files.Path() + L"gone.exe\" /start");
    // C:\nowhere does not exist, but the file name exists in the search folder added to PathList
    // above, so this value is not reported.
    planted.String(HKEY_LOCAL_MACHINE, RunPath, mark + L"_3searched", L"C:\\nowhere\\" + mark + L"_tool.exe -x");
    planted.String(HKEY_LOCAL_MACHINE, RunPath, mark + L"_4\\with \"quotes\"", L"C:\\nowhere\\gone.exe");
    planted.String(HKEY_LOCAL_MACHINE, RunPath, mark + L"_5line\nbreak", L"C:\\nowhere\\gone.exe");

    ScanRun(state, HKEY_LOCAL_MACHINE);

    // In the delete line each backslash of the name is doubled and each quote gets a backslash
    // before it, so _4\with "quotes" becomes "…_4\\with \"quotes\""=-. The found-list entry keeps
    // the raw name.
    Finding escaped = RunFinding(L"[HKLM]", L"HKEY_LOCAL_MACHINE", mark + L"_4\\with \"quotes\"",
                                 L"\"" + mark + L"_4\\\\with \\\"quotes\\\"\"=-");
    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{MachineRunFinding(mark + L"_2quotedgone"), escaped}));
    EXPECT_EQ(state.StartupCount, state.FoundList.Count());
}

// The entries differ by their [HKCU] or [HKLM] tag, so one value name under both roots gives two
// items, in the order of the two scans.
TEST_F(StartupScans, TheSameBrokenRunValueUnderBothRootsGivesTwoItems) {
    const std::wstring name = mark + L"_both";
    planted.String(HKEY_CURRENT_USER, RunPath, name, L"C:\\nowhere\\gone.exe");
    planted.String(HKEY_LOCAL_MACHINE, RunPath, name, L"C:\\nowhere\\gone.exe");

    ScanRun(state, HKEY_CURRENT_USER);
    ScanRun(state, HKEY_LOCAL_MACHINE);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{UserRunFinding(name), MachineRunFinding(name)}));
}

// A disabled startup entry is a subkey of startupreg whose command value names the program. Plain,
// quoted and argument-bearing commands to an existing program pass, as does a program found
// through PathList. An empty or missing command is reported even when excluded, while a missing
// program is reported only when not excluded. Findings are whole keys.
TEST_F(StartupScans, DisabledStartupEntriesAreJudgedByTheProgramTheirCommandNames) {
    const std::wstring program = files.MakeFile(L"app.exe");
    state.Env.PathList.Add(files.MakeDir(L"search"));
    files.MakeFile(L"search\\" + mark + L"_tool.exe");
    // Plants one subkey named by the mark and suffix, holding a command value.
    auto entry = [&](const std::wstring& suffix, const std::wstring& command) {
        planted.String(HKEY_LOCAL_MACHINE, StartupRegPath + L"\\" + mark + suffix, L"command", command);
    };
    entry(L"_1plain", program);
    entry(L"_2quoted", L"\"" + program + L"\"");
    entry(L"_3arguments", program + L" /background");
    entry(L"_4empty", L"");
    // This subkey holds only a value named item, so it has no command at all.
    planted.String(HKEY_LOCAL_MACHINE, StartupRegPath + L"\\" + mark + L"_5nocommand", L"item", L"x");
    entry(L"_6searched", L"C:\\nowhere\\" + mark + L"_tool.exe");
    entry(L"_7goneexcluded", L"C:\\nowhere\\gone.exe");
    entry(L"_8gone", L"C:\\nowhere\\gone.exe");
    // Exclusions name the subkey path with no '=' part, matching the form of key findings.
    for (const wchar_t* suffix : {L"_4empty", L"_5nocommand", L"_7goneexcluded"})
        state.ExclusionList.Add(L"[HKLM]\\" + StartupRegPath + L"\\" + mark + suffix);

    ScanStartupReg(state);

    auto finding = [&](const wchar_t* suffix) {
        return KeyFinding(L"[HKLM]", L"HKEY_LOCAL_MACHINE", L"\\" + StartupRegPath + L"\\" + mark + suffix);
    };
    EXPECT_EQ(FindingsWith(mark),
              (std::vector<Finding>{finding(L"_4empty"), finding(L"_5nocommand"), finding(L"_8gone")}));
    EXPECT_EQ(state.StartupCount, state.FoundList.Count());
}

// The subkeys of a scratch key under HKCU are scanned. An entry stays out of the findings in these
// cases: a DWORD 1 in NoRemove or SystemComponent, a non-blank UninstallString (even one naming a
// missing program) or a QuietUninstallString. NoRemove given as text, a value of 2 and a blank
// UninstallString do not keep an entry out. The braced name and k=equals are not among the
// findings.
TEST_F(StartupScans, UninstallEntriesWithoutAnUninstallCommandAreReported) {
    testsupport::ScratchKey uninstall;
    const std::wstring key = L"\\" + uninstall.Path();
    auto product = [&](const std::wstring& name) { return uninstall.Sub(name); };
    testsupport::CreateKey(HKEY_CURRENT_USER, product(L"{0A1B2C3D-product}"));
    testsupport::CreateKey(HKEY_CURRENT_USER, product(L"a_plain"));
    testsupport::WriteDword(HKEY_CURRENT_USER, product(L"b_noremove1"), L"NoRemove", 1);
    testsupport::WriteDword(HKEY_CURRENT_USER, product(L"c_noremove2"), L"NoRemove", 2);
    testsupport::WriteDword(HKEY_CURRENT_USER, product(L"d_system1"), L"SystemComponent", 1);
    testsupport::WriteDword(HKEY_CURRENT_USER, product(L"e_system2"), L"SystemComponent", 2);
    testsupport::WriteString(HKEY_CURRENT_USER, product(L"f_uninstall"), L"UninstallString", L"C:\\nowhere\\gone.exe");
    testsupport::WriteString(HKEY_CURRENT_USER, product(L"g_quiet"), L"QuietUninstallString", L"x /quiet");
    testsupport::WriteString(HKEY_CURRENT_USER, product(L"h_textnoremove"), L"NoRemove", L"1");
    testsupport::WriteString(HKEY_CURRENT_USER, product(L"i_blank"), L"UninstallString", L"  ");
    testsupport::CreateKey(HKEY_CURRENT_USER, product(L"j_excluded"));
    testsupport::CreateKey(HKEY_CURRENT_USER, product(L"k=equals"));
    // The exclusion is written in capitals yet still hides j_excluded, so exclusions match
    // regardless of letter case.
    state.ExclusionList.Add(L"[HKCU]" + key + L"\\J_EXCLUDED");

    ScanUninstall(state, HKEY_CURRENT_USER, key);

    auto finding = [&](const wchar_t* name) {
        return KeyFinding(L"[HKCU]", L"HKEY_CURRENT_USER", key + L"\\" + name);
    };
    // AllFindings is used rather than FindingsWith because the scratch key holds nothing but these
    // entries.
    EXPECT_EQ(scantest::AllFindings(state),
              (std::vector<Finding>{finding(L"a_plain"), finding(L"c_noremove2"), finding(L"e_system2"),
                                    finding(L"h_textnoremove"), finding(L"i_blank")}));
    // Five reported entries give a counter of five, and no other counter moves.
    EXPECT_EQ(state.UninstallCount, 5);
    EXPECT_EQ(SumOfCounters(state), 5);
}

// Under HKLM an entry the user cannot write is passed over: the read-only b_locked is not
// reported, while a_open is. If the system still grants full access to the read-only key, the case
// cannot be set up and the test is skipped.
TEST_F(StartupScans, MachineUninstallEntriesAreReportedOnlyWhenTheUserMayChangeThem) {
    testsupport::ScratchKey uninstall(HKEY_LOCAL_MACHINE, L"Software\\ZentrovaTests");
    const std::wstring key = L"\\" + uninstall.Path();
    testsupport::CreateKey(HKEY_LOCAL_MACHINE, uninstall.Sub(L"a_open"));
    testsupport::CreateKey(HKEY_LOCAL_MACHINE, uninstall.Sub(L"b_locked"));
    testsupport::ReadOnlyKey locked(HKEY_LOCAL_MACHINE, uninstall.Sub(L"b_locked"));
    if (!locked.Enforced()) GTEST_SKIP() << "the registry grants full access to a read-only key";

    ScanUninstall(state, HKEY_LOCAL_MACHINE, key);

    EXPECT_EQ(scantest::AllFindings(state),
              (std::vector<Finding>{KeyFinding(L"[HKLM]", L"HKEY_LOCAL_MACHINE", key + L"\\a_open")}));
}

// Runs the scan on the real machine Uninstall key. The planted entry has a DisplayName but no
// uninstall command, so it is reported. FindingsWith picks it out by the mark from whatever else
// is found there.
TEST_F(StartupScans, TheMachineUninstallKeyIsScanned) {
    planted.String(HKEY_LOCAL_MACHINE, UninstallPath + L"\\" + mark, L"DisplayName", L"Gone");

    ScanUninstall(state, HKEY_LOCAL_MACHINE, L"\\" + UninstallPath);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{KeyFinding(L"[HKLM]", L"HKEY_LOCAL_MACHINE",
                                                                   L"\\" + UninstallPath + L"\\" + mark)}));
    EXPECT_EQ(state.UninstallCount, state.FoundList.Count());
}

// Each value name under Folders is a path, and names that are not an existing folder are reported.
// A plain file and a missing folder are reported. The kept folder is not, with or without its
// trailing backslash. The excluded missing folder is left out, even though its exclusion differs
// in letter case.
TEST_F(StartupScans, InstallerFoldersThatNoLongerExistAreReported) {
    const std::wstring folder = files.MakeDir(L"kept");
    const std::wstring file = files.MakeFile(L"file.txt");
    const std::wstring gone = files.Path() + L"gone\\";
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, file, L"");
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, gone, L"");
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, folder, L"");
    // substr drops the last character of the folder path, its trailing backslash.
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, folder.substr(0, folder.size() - 1), L"");
    planted.String(HKEY_LOCAL_MACHINE, FoldersPath, files.Path() + L"excluded\\", L"");
    state.ExclusionList.Add(L"[HKLM]\\" + FoldersPath + L"=" + files.Path() + L"EXCLUDED\\");

    ScanInstallerFolders(state);

    // Findings are values of the Folders key, and the delete line doubles each backslash of the
    // path through DoubleBackslashes.
    auto finding = [&](const std::wstring& name) {
        return Finding{L"[HKLM]\\" + FoldersPath + L"=" + name,
                       {L"[HKEY_LOCAL_MACHINE\\" + FoldersPath + L"]", L"\"" + DoubleBackslashes(name) + L"\"=-"}};
    };
    EXPECT_EQ(FindingsWith(files.Path()), (std::vector<Finding>{finding(file), finding(gone)}));
    EXPECT_EQ(state.InstallerFolderCount, state.FoundList.Count());
}

// Stop takes effect once _first is in the found list, so _second, which would be reported, is
// never judged. The HKLM scan that follows adds nothing.
TEST_F(StartupScans, StopPassesOverTheRemainingRunValuesAndKeepsWhatWasFound) {
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_first", L"C:\\nowhere\\gone.exe");
    planted.String(HKEY_CURRENT_USER, RunPath, mark + L"_second", L"");
    base::StringList names;
    RegUnit::RegGetValueNames(HKEY_CURRENT_USER, RunPath, names);
    // The test depends on the enumeration reaching _first before _second, so it stops here if the
    // registry lists them otherwise.
    ASSERT_LT(names.IndexOf(mark + L"_first"), names.IndexOf(mark + L"_second"));

    const std::wstring first = L"[HKCU]\\" + RunPath + L"=" + mark + L"_first";
    // StopWhen works on the Busy flag with this condition and counts steps.
    scantest::StopWhen stop(state.Busy, [&] { return state.FoundList.IndexOf(first) >= 0; });
    ScanRun(state, HKEY_CURRENT_USER);
    // The routines the scan still calls after a Stop only step through their names.
    ScanRun(state, HKEY_LOCAL_MACHINE);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{UserRunFinding(mark + L"_first")}));
    EXPECT_EQ(state.StartupCount, state.FoundList.Count());
    base::StringList machineNames;
    RegUnit::RegGetValueNames(HKEY_LOCAL_MACHINE, RunPath, machineNames);
    // The step count equals the number of Run values under both roots, so one step is taken per
    // value name, before the Stop and after it.
    EXPECT_EQ(stop.Steps(), names.Count() + machineNames.Count());
}
