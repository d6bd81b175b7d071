// The scans of interfaces, type libraries and applications against entries planted in the
// classes root of the test prefix.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "base/StringList.h"
#include "registry/ComScans.h"
#include "registry/FoundItems.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::Finding;
using scantest::FindingsWith;
using scantest::Planted;

namespace {

// Builds the finding expected for a classes-root key. The path must begin with a backslash:
// "\Interface\m_a\TypeLib" gives the item "[HKCR]\Interface\m_a\TypeLib" and the one-line block
// "[-HKEY_CLASSES_ROOT\Interface\m_a\TypeLib]".
Finding ClassesKeyFinding(const std::wstring& keyPath) {
    return {L"[HKCR]" + keyPath, {L"[-HKEY_CLASSES_ROOT" + keyPath + L"]"}};
}

// Each test plants its entries under a fresh mark, so FindingsWith(mark) picks out only this
// test's findings from whatever else the prefix holds.
class ComScans : public scantest::ScanFixture {
protected:
    // Interface mark + suffix with the three references (an empty text plants no reference).
    void PlantInterface(const std::wstring& suffix, const std::wstring& typeLib, const std::wstring& proxy,
                        const std::wstring& proxy32) {
        // Planted takes the path without a leading backslash; the expected findings add it back
        // through ClassesKeyFinding.
        const std::wstring key = L"Interface\\" + mark + suffix;
        planted.Key(HKEY_CLASSES_ROOT, key);
        if (!typeLib.empty()) planted.String(HKEY_CLASSES_ROOT, key + L"\\TypeLib", L"", typeLib);
        if (!proxy.empty()) planted.String(HKEY_CLASSES_ROOT, key + L"\\ProxyStubClsid", L"", proxy);
        if (!proxy32.empty()) planted.String(HKEY_CLASSES_ROOT, key + L"\\ProxyStubClsid32", L"", proxy32);
    }

    Planted planted;
    const std::wstring mark = testsupport::UniqueName(L"ztcom");
};

}  // namespace

// _a has all three references broken, and _b has only the 32-bit class broken. _c has a TypeLib
// key whose value is empty, which is not reported. _d has only one broken class. _e's broken
// library is excluded.
TEST_F(ComScans, EachBrokenInterfaceReferenceIsReportedOnItsOwn) {
    const std::wstring lib = L"{" + mark + L"-lib}";
    const std::wstring cls = L"{" + mark + L"-cls}";
    planted.Key(HKEY_CLASSES_ROOT, L"TypeLib\\" + lib);
    planted.Key(HKEY_CLASSES_ROOT, L"CLSID\\" + cls);
    PlantInterface(L"_a", L"{gone-lib}", L"{gone-cls}", L"{gone-cls32}");
    PlantInterface(L"_b", lib, cls, L"{gone-cls32}");
    PlantInterface(L"_c", L"", L"{gone-cls}", cls);
    planted.String(HKEY_CLASSES_ROOT, L"Interface\\" + mark + L"_c\\TypeLib", L"", L"");
    PlantInterface(L"_d", L"", L"{gone-cls}", L"");
    PlantInterface(L"_e", L"{gone-lib}", L"", L"");
    // The exclusion is written as "INTERFACE" and "typelib" but still matches the planted
    // "Interface\...\TypeLib", so exclusions are compared without regard to case.
    state.ExclusionList.Add(L"[HKCR]\\INTERFACE\\" + mark + L"_e\\typelib");

    ScanInterfaces(state);

    const std::wstring prefix = L"\\Interface\\" + mark;
    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{
                                      ClassesKeyFinding(prefix + L"_a\\TypeLib"),
                                      ClassesKeyFinding(prefix + L"_a\\ProxyStubClsid"),
                                      ClassesKeyFinding(prefix + L"_a\\ProxyStubClsid32"),
                                      ClassesKeyFinding(prefix + L"_b\\ProxyStubClsid32"),
                                      ClassesKeyFinding(prefix + L"_c\\ProxyStubClsid"),
                                      ClassesKeyFinding(prefix + L"_d\\ProxyStubClsid"),
                                  }));
    // Interface findings count only on ComCount, so that counter alone must match the list and the
    // sum of all counters.
    EXPECT_EQ(state.ComCount, state.FoundList.Count());
    EXPECT_EQ(SumOfCounters(state), state.ComCount);
}

TEST_F(ComScans, ClassesRegisteredOnlyInThe32BitViewCountOn64BitWindowsInBothBuilds) {
    // Type libraries are one branch for both views (here as on current Windows), so only the class
    // references can name an identifier that the 32-bit view alone holds.
    const std::wstring cls = L"{" + mark + L"-cls32}";
    // The class is planted through the 32-bit registry view only, and the two asserts confirm
    // where it ended up.
    planted.Key(HKEY_CLASSES_ROOT, L"CLSID\\" + cls, KEY_WOW64_32KEY);
    ASSERT_TRUE(RegUnit::RegKeyExists(HKEY_CLASSES_ROOT, L"WOW6432Node\\CLSID\\" + cls));
    ASSERT_FALSE(RegUnit::RegKeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + cls));
    PlantInterface(L"", L"", cls, cls);

    for (bool wow64 : {false, true}) {
        SCOPED_TRACE(wow64 ? "IsWow64 set" : "IsWow64 clear");
        // Each pass starts from an empty result so the two runs are judged separately.
        scantest::ResetScanState(state);
        state.Env.IsWow64 = wow64;
        ScanInterfaces(state);
        const std::wstring key = L"\\Interface\\" + mark;
        const std::vector<Finding> broken = {ClassesKeyFinding(key + L"\\ProxyStubClsid"),
                                             ClassesKeyFinding(key + L"\\ProxyStubClsid32")};
        // With the flag clear, a 32-bit build plays 32-bit Windows; a 64-bit build is on 64-bit
        // Windows whatever the flag says.
        const bool bothViews = wow64 || sizeof(void*) == 8;
        EXPECT_EQ(FindingsWith(mark), bothViews ? std::vector<Finding>{} : broken);
    }
}

// Only version 1.0, language 0 is judged, so the missing 2.0 and language 409 files are not
// reported. For _empty, the empty win32 path is skipped while the missing win64 file is reported.
TEST_F(ComScans, TypeLibrariesAreJudgedByTheFilesOfTheirFirstVersionAndLanguageZero) {
    testsupport::ScratchDir files;
    const std::wstring present = files.MakeFile(L"present.dll");
    const std::wstring searchFolder = files.MakeDir(L"search");
    files.MakeFile(L"search\\" + mark + L"_found.dll");
    state.Env.PathList.Add(searchFolder);
    testsupport::EnvironmentVariable variable(L"ZT_TYPELIB_DIR", files.Path());
    const std::wstring gone = files.Path() + L"gone.dll";

    const std::wstring root = L"TypeLib\\" + mark;
    auto platform = [&](const std::wstring& library, const std::wstring& rest, const std::wstring& path) {
        planted.String(HKEY_CLASSES_ROOT, root + library + L"\\" + rest, L"", path);
    };
    platform(L"_versions", L"1.0\\0\\win32", present);
    platform(L"_versions", L"2.0\\0\\win32", gone);
    platform(L"_missing", L"1.0\\0\\win32", gone);
    platform(L"_language", L"1.0\\409\\win32", gone);
    platform(L"_empty", L"1.0\\0\\win32", L"");
    platform(L"_empty", L"1.0\\0\\win64", gone);
    platform(L"_both", L"1.0\\0\\win32", gone);
    platform(L"_both", L"1.0\\0\\win64", gone);
    // The "\2" resource suffix, the expanded variable and the file found through a search folder
    // must all count as present.
    platform(L"_resource", L"1.0\\0\\win32", present + L"\\2");
    platform(L"_variable", L"1.0\\0\\win64", L"%ZT_TYPELIB_DIR%present.dll");
    platform(L"_searched", L"1.0\\0\\win32", L"C:\\nowhere\\" + mark + L"_found.dll");
    platform(L"_excluded", L"1.0\\0\\win32", gone);
    state.ExclusionList.Add(L"[HKCR]\\Typelib\\" + mark + L"_excluded\\1.0\\0\\win32");
    base::StringList versions;
    RegUnit::RegGetKeyNames(HKEY_CLASSES_ROOT, root + L"_versions", versions);
    // This confirms that 1.0 is listed before 2.0, so "first version" means 1.0 here.
    ASSERT_EQ(versions.Lines(), (std::vector<std::wstring>{L"1.0", L"2.0"})) << "the registry lists 1.0 first";

    ScanTypeLibs(state);

    const std::wstring key = L"\\Typelib\\" + mark;
    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{
                                      ClassesKeyFinding(key + L"_both\\1.0\\0\\win32"),
                                      ClassesKeyFinding(key + L"_both\\1.0\\0\\win64"),
                                      ClassesKeyFinding(key + L"_empty\\1.0\\0\\win64"),
                                      ClassesKeyFinding(key + L"_missing\\1.0\\0\\win32"),
                                  }));
    EXPECT_EQ(state.ComCount, state.FoundList.Count());
}

// Each verb's command is judged on its own, so for _editonly only the edit command is reported,
// because its open command names a file that exists.
TEST_F(ComScans, ApplicationCommandsNamingMissingProgramsAreReported) {
    testsupport::ScratchDir files;
    const std::wstring present = files.MakeFile(L"present.exe");
    const std::wstring root = L"Applications\\" + mark;
    auto command = [&](const std::wstring& application, const wchar_t* verb, const std::wstring& line) {
        planted.String(HKEY_CLASSES_ROOT, root + application + L"\\shell\\" + verb + L"\\command", L"", line);
    };
    command(L"_empty.exe", L"open", L"");
    command(L"_both.exe", L"open", L"C:\\nowhere\\gone.exe");
    command(L"_both.exe", L"edit", L"\"C:\\nowhere\\gone.exe\" \"%1\"");
    command(L"_editonly.exe", L"open", L"\"" + present + L"\" /open \"%1\"");
    command(L"_editonly.exe", L"edit", L"C:\\nowhere\\gone.exe \"%1\"");
    // The upper-case starter is trusted in both runs. The lower-case one is reported only once
    // there are no search folders, and the starter that names a missing library by its full path
    // is always reported.
    command(L"_upper.exe", L"open", L"RUNDLL32.EXE " + mark + L"gone,Entry");
    command(L"_lower.exe", L"open", L"rundll32.exe " + mark + L"gone,Entry");
    command(L"_library.exe", L"open", L"RUNDLL32.EXE C:\\nowhere\\" + mark + L".dll,Entry");
    command(L"_present.exe", L"edit", present);
    // An open verb with no command key is not reported.
    planted.Key(HKEY_CLASSES_ROOT, root + L"_nocommand.exe\\shell\\open");
    command(L"_excluded.exe", L"open", L"C:\\nowhere\\gone.exe");
    command(L"=equals.exe", L"open", L"C:\\nowhere\\gone.exe");
    const std::wstring excluded = L"[HKCR]\\Applications\\" + mark + L"_excluded.exe\\shell\\open\\command";
    state.ExclusionList.Add(excluded);

    const std::wstring key = L"\\Applications\\" + mark;
    const std::vector<Finding> always = {
        ClassesKeyFinding(key + L"_both.exe\\shell\\open\\command"),
        ClassesKeyFinding(key + L"_both.exe\\shell\\edit\\command"),
        ClassesKeyFinding(key + L"_editonly.exe\\shell\\edit\\command"),
        ClassesKeyFinding(key + L"_empty.exe\\shell\\open\\command"),
        ClassesKeyFinding(key + L"_library.exe\\shell\\open\\command"),
    };

    // The lower-case starter is found in the system folder among the search folders.
    ScanApplications(state);
    EXPECT_EQ(FindingsWith(mark), always);
    EXPECT_EQ(state.ProgramPathCount, state.FoundList.Count());
    EXPECT_EQ(SumOfCounters(state), state.ProgramPathCount);

    // Without search folders it is missing like any other program; the capital one is still trusted.
    scantest::ResetScanState(state);
    state.ExclusionList.Add(excluded);
    state.Env.PathList.Clear();
    // The current folder is moved to the scratch folder, so the lower-case starter cannot be found
    // there either.
    testsupport::CurrentDirectory elsewhere(files.Path());
    ScanApplications(state);
    std::vector<Finding> withLower = always;
    withLower.push_back(ClassesKeyFinding(key + L"_lower.exe\\shell\\open\\command"));
    EXPECT_EQ(FindingsWith(mark), withLower);
}

TEST_F(ComScans, KeysTheUserMayNotChangeAreNotReported) {
    const std::wstring key = L"Applications\\" + mark + L".exe\\shell\\open\\command";
    planted.String(HKEY_CLASSES_ROOT, key, L"", L"C:\\nowhere\\gone.exe");
    ScanApplications(state);
    EXPECT_EQ(FindingsWith(mark).size(), 1u);

    // The key is made read-only after a first run shows it is reported. If the registry still
    // grants full access, the second run would prove nothing, so the test is skipped.
    testsupport::ReadOnlyKey readOnly(HKEY_CLASSES_ROOT, key);
    if (!readOnly.Enforced()) GTEST_SKIP() << "the registry grants full access to a read-only key";
    scantest::ResetScanState(state);
    ScanApplications(state);
    EXPECT_TRUE(FindingsWith(mark).empty());
}

TEST_F(ComScans, StopPassesOverTheRemainingInterfacesAndKeepsWhatWasFound) {
    PlantInterface(L"_a", L"{gone-lib}", L"{gone-cls}", L"{gone-cls32}");
    PlantInterface(L"_b", L"{gone-lib}", L"", L"");
    base::StringList names;
    RegUnit::RegGetKeyNames(HKEY_CLASSES_ROOT, L"\\Interface", names);
    // _a must be listed before _b, so a Stop after _a's first finding falls between the two names.
    ASSERT_LT(names.IndexOf(mark + L"_a"), names.IndexOf(mark + L"_b"));

    const std::wstring first = L"[HKCR]\\Interface\\" + mark + L"_a\\TypeLib";
    // StopWhen clears Busy as soon as _a's TypeLib finding appears. _a's other two references must
    // still be tested, and _b must not be tested.
    scantest::StopWhen stop(state.Busy, [&] { return state.FoundList.IndexOf(first) >= 0; });
    ScanInterfaces(state);

    const std::wstring key = L"\\Interface\\" + mark;
    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{ClassesKeyFinding(key + L"_a\\TypeLib"),
                                                         ClassesKeyFinding(key + L"_a\\ProxyStubClsid"),
                                                         ClassesKeyFinding(key + L"_a\\ProxyStubClsid32")}))
        << "the three tests of one name are never cut short";
    EXPECT_FALSE(state.Busy);
    // Names after the Stop are passed over without being tested, yet each one still takes a
    // message-loop step, so the step count equals the number of names.
    EXPECT_EQ(stop.Steps(), names.Count()) << "every name still takes its message-loop step";
    EXPECT_EQ(state.ComCount, state.FoundList.Count());
}
