/*
 * Tests for the registry value walk and its clean, driven through the fixture's test key below
 * HKEY_CURRENT_USER. ScanReg walks a key tree and adds one item "[HKCU]<key>=<name>" to
 * Junk.ValueList for each string value that names a missing file on a fixed drive. CleanValuePhase
 * then deletes those values and returns how many it removed, testing each value again first.
 * ScanValuePhase runs the walk over the user's keys and then the machine's. StopWhen installs a
 * condition under which a running walk or clean stops, and the tests check where it stops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "JunkTestSupport.h"
#include "base/Text.h"
#include "junk/JunkState.h"
#include "junk/RegValues.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

using namespace Unit3;
using junktest::JunkTest;
using junktest::SoftwareKey;
using testsupport::ScratchDir;

namespace {

// Copies each wide character into a char; used only to label failure messages, whose names here
// are plain ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// True when the exact item line is in the list; IndexOf gives a negative result when it is absent.
bool Reported(const JunkState& state, const std::wstring& item) { return state.ValueList.IndexOf(item) >= 0; }

int IndexOf(const JunkState& state, const std::wstring& item) { return state.ValueList.IndexOf(item); }

// A value the walk reports: a program file on drive C that exists nowhere.
const wchar_t* const MissingProgram = L"C:\\ZtOld\\tool.exe";

// Each test writes values below the fixture's key and reads the list that the walk builds from it.
class RegValuesTest : public JunkTest {
protected:
    void SetUp() override {
        JunkTest::SetUp();
        // Only drive C counts as fixed, so a path on D is never reported.
        Junk.Env.FixedDrives = L"C";
    }
    // Builds the line the walk reports. For example, Item(L"Vendor\\App", L"path") gives "[HKCU]"
    // + WalkPath + "\\Vendor\\App=path", and an empty relative key adds no backslash.
    std::wstring Item(const std::wstring& relativeKey, const std::wstring& name) const {
        return L"[HKCU]" + key.WalkPath() + (relativeKey.empty() ? L"" : L"\\" + relativeKey) + L"=" + name;
    }
    // The registry helpers take Path, while the walk and the reported lines use WalkPath.
    std::wstring Sub(const std::wstring& relativeKey) const {
        return relativeKey.empty() ? key.Path() : key.Path() + L"\\" + relativeKey;
    }
    SoftwareKey key;
};

}  // namespace

// Every case is one value in the same key, with the flag the walk must give it.
TEST_F(RegValuesTest, EachTestOfTheValue) {
    ScratchDir dir;
    // The files and folders made here exist, so values naming them must not be reported.
    const std::wstring present = dir.MakeFile(L"present.exe", 10);
    const std::wstring presentData = dir.MakeFile(L"present.dat", 10);
    const std::wstring folderWithExtension = dir.MakeDir(L"Backup.old");
    const std::wstring folderLikeAFile = dir.MakeDir(L"site.com");
    const std::wstring searchFolder = dir.MakeDir(L"search");
    const std::wstring onlyInSearch = testsupport::UniqueName(L"inpath") + L".exe";
    dir.MakeFile(L"search\\" + onlyInSearch, 10);
    // A file found only in a search folder counts as present even when its stated folder is
    // missing.
    Junk.Env.PathList.Add(searchFolder);

    // Folder paths from MakeDir are cut by their last character, so these cases name the folder
    // without a trailing backslash.
    const struct {
        const wchar_t* name;
        DWORD type;
        std::wstring data;
        bool reported;
    } cases[] = {
        {L"missing program", REG_SZ, MissingProgram, true},
        {L"lower-case drive", REG_SZ, L"c:\\ztold\\tool.exe", true},
        {L"expandable as stored", REG_EXPAND_SZ, MissingProgram, true},
        {L"icon reference, one comma", REG_SZ, L"C:\\ZtOld\\icons.dll,3", true},
        {L"missing program with arguments", REG_SZ, dir.Path() + L"gone.exe -arg", true},
        {L"missing folder named like a file", REG_SZ, L"C:\\ZtOld\\Backup.old", true},
        {L"existing folder named like a file", REG_SZ, folderWithExtension.substr(0, folderWithExtension.size() - 1), false},
        {L"existing folder with an icon index", REG_SZ, folderLikeAFile.substr(0, folderLikeAFile.size() - 1) + L",1", false},
        {L"missing document", REG_SZ, L"C:\\ZtOld\\report.doc", true},
        {L"mask", REG_SZ, L"C:\\ZtOld\\*.doc", false},
        {L"single-letter mask", REG_SZ, L"C:\\ZtOld\\report.do?", false},
        {L"dword", REG_DWORD, L"", false},
        {L"binary", REG_BINARY, MissingProgram, false},
        {L"multi string", REG_MULTI_SZ, MissingProgram, false},
        {L"expandable with a variable first", REG_EXPAND_SZ, L"%SystemDrive%\\ZtOld\\tool.exe", false},
        {L"4 characters", REG_SZ, L"C:\\a", false},
        {L"no colon", REG_SZ, L"ZtOld\\tool.exe", false},
        {L"no backslash", REG_SZ, L"C:ZtOld.exe", false},
        {L"short name", REG_SZ, L"C:\\PROGRA~1\\ZtOld\\tool.exe", false},
        {L"dollar", REG_SZ, L"C:\\$ZtOld\\tool.exe", false},
        {L"slash", REG_SZ, L"C:\\ZtOld\\tool.exe /s", false},
        {L"caret", REG_SZ, L"C:\\Zt^Old\\tool.exe", false},
        {L"bar", REG_SZ, L"C:\\Zt|Old\\tool.exe", false},
        {L"quoted", REG_SZ, L"\"C:\\ZtOld\\tool.exe\"", false},
        {L"leading blank", REG_SZ, L" C:\\ZtOld\\tool.exe", false},
        {L"drive not fixed", REG_SZ, L"D:\\ZtOld\\tool.exe", false},
        {L"folder with backslash", REG_SZ, L"C:\\ZtOld\\Backup.old\\", false},
        {L"two commas", REG_SZ, L"C:\\ZtOld\\a.dll,1,2", false},
        {L"existing file", REG_SZ, presentData, false},
        {L"no extension", REG_SZ, L"C:\\ZtOld\\folder", false},
        {L"in the Windows folder", REG_SZ, Junk.Env.WinDir + L"ztold.dll", false},
        {L"existing program with arguments", REG_SZ, present + L" -arg", false},
        {L"file only in a search folder", REG_SZ, L"C:\\ZtOld\\" + onlyInSearch, false},
    };
    // Each case is written with its own type, so the walk sees DWORD, binary and multi-string
    // values as well as strings.
    for (const auto& c : cases) {
        if (c.type == REG_DWORD) {
            testsupport::WriteDword(HKEY_CURRENT_USER, key.Path(), c.name, 7);
        } else if (c.type == REG_MULTI_SZ) {
            // A multi-string needs one terminator for the string and one for the list; the size is
            // in bytes.
            std::wstring data = c.data + std::wstring(2, L'\0');
            testsupport::WriteValue(HKEY_CURRENT_USER, key.Path(), c.name, REG_MULTI_SZ, data.data(),
                                    static_cast<DWORD>(data.size() * sizeof(wchar_t)));
        } else {
            testsupport::WriteString(HKEY_CURRENT_USER, key.Path(), c.name, c.data, c.type);
        }
    }

    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());

    // The count check below also proves that the walk reported nothing outside the table.
    for (const auto& c : cases) EXPECT_EQ(Reported(Junk, Item(L"", c.name)), c.reported) << Narrow(c.name);
    EXPECT_EQ(Junk.ValueList.Count(), static_cast<int>(std::count_if(std::begin(cases), std::end(cases),
                                                                [](const auto& c) { return c.reported; })));
}

// A key whose name holds one of these words is passed over together with every key below it, as
// with Deep below Translations.
TEST_F(RegValuesTest, SkipWordsPassOverWholeSubtrees) {
    for (const wchar_t* skipped : {L"Applications", L"Translations\\Deep", L"autorun", L"MyMicrosoftTool",
                                   L"Vendor\\HewlettTools", L"Vendor\\Sync", L"Classes", L"Policies\\App"})
        testsupport::WriteString(HKEY_CURRENT_USER, Sub(skipped), L"path", MissingProgram);
    // The one value outside any skipped key, and so the only one expected in the list.
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"path", MissingProgram);

    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());
    EXPECT_EQ(Junk.ValueList.Lines(), (std::vector<std::wstring>{Item(L"Vendor\\App", L"path")}));

    Junk.ValueList.Clear();
    // A skipped key is passed over even when it is the root of the walk.
    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath() + L"\\Applications");
    EXPECT_EQ(Junk.ValueList.Count(), 0) << "a skipped key passed directly";
    // Path lacks the leading backslash of WalkPath, yet the reported line comes out in the
    // WalkPath form.
    ScanReg(Junk, HKEY_CURRENT_USER, key.Path() + L"\\Vendor\\App");
    EXPECT_EQ(Junk.ValueList.Lines(), (std::vector<std::wstring>{Item(L"Vendor\\App", L"path")}))
        << "a key without its leading backslash gets one";
}

// A key name holding '=' or a value name holding a line break cannot be written back as one
// "key=name" line, so neither is reported. Quotes and '=' in a value name are fine, because a line
// is split at its first '='.
TEST_F(RegValuesTest, EntriesThatCannotBeNamedExactlyAreNotReported) {
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"A=B"), L"path", MissingProgram);
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Plain"), L"line\nbreak", MissingProgram);
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Plain"), L"carriage\rreturn", MissingProgram);
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Plain"), L"name=with \"quotes\"", MissingProgram);

    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());

    EXPECT_EQ(Junk.ValueList.Lines(), (std::vector<std::wstring>{Item(L"Plain", L"name=with \"quotes\"")}));
    // The clean removes the one reported value and leaves the unreported A=B value in place.
    EXPECT_EQ(CleanValuePhase(Junk), 1);
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Plain"), L"name=with \"quotes\""));
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"A=B"), L"path"));
}

// The default value shows as an empty name after the '='.
TEST_F(RegValuesTest, DefaultValueIsReportedWithAnEmptyNameAndRemoved) {
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"", MissingProgram);
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"other", MissingProgram);
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"kept", L"not a path");

    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());
    ASSERT_EQ(Junk.ValueList.Count(), 2);
    EXPECT_TRUE(Reported(Junk, Item(L"Vendor\\App", L"")));
    EXPECT_TRUE(Reported(Junk, Item(L"Vendor\\App", L"other")));

    EXPECT_EQ(CleanValuePhase(Junk), 2);
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L""));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"other"));
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Vendor\\App"), L"kept"));
    // The list keeps its items after a clean, so a second clean finds both values gone and counts
    // none.
    EXPECT_EQ(Junk.ValueList.Count(), 2) << "the clean leaves the list as it is";
    EXPECT_EQ(CleanValuePhase(Junk), 0) << "values already gone are not counted";
}

// The clean removes only what the scan reported, and only while it still holds what the scan read
// and still names a missing file.
TEST_F(RegValuesTest, CleanTestsEachValueAgain) {
    // Five values are reported; the plain text value is not.
    ScratchDir dir;
    const std::wstring bornLater = dir.Path() + L"later.exe";
    const struct {
        const wchar_t* name;
        std::wstring data;
    } planted[] = {{L"dead", MissingProgram},
                   {L"changed", MissingProgram},
                   {L"file appeared", bornLater},
                   {L"type changed", MissingProgram},
                   {L"gone", MissingProgram},
                   {L"not reported", L"kept as it is"}};
    for (const auto& value : planted) testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"App"), value.name, value.data);
    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());
    ASSERT_EQ(Junk.ValueList.Count(), 5);

    // After the scan, each reported value except "dead" is changed so that it no longer matches
    // what was read or no longer names a missing file.
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"App"), L"changed", L"C:\\ZtOld\\other.exe");
    dir.MakeFile(L"later.exe", 10);
    testsupport::WriteDword(HKEY_CURRENT_USER, Sub(L"App"), L"type changed", 1);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, Sub(L"App").c_str(), L"gone");
    // Items the scan never reported: a value and a whole key.
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Other"), L"v", MissingProgram);
    // Lines added by hand were never read by the scan, so the clean leaves their values, and a
    // line naming only a key, without '=', removes nothing.
    Junk.ValueList.Add(Item(L"App", L"not reported"));
    Junk.ValueList.Add(Item(L"Other", L"v"));
    Junk.ValueList.Add(L"[HKCU]" + key.WalkPath() + L"\\Other");

    // Only "dead" still holds what the scan read and still names a missing file.
    EXPECT_EQ(CleanValuePhase(Junk), 1);
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"App"), L"dead"));
    for (const wchar_t* name : {L"changed", L"file appeared", L"type changed", L"not reported"})
        EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"App"), name)) << Narrow(name);
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Other"), L"v"));
}

// 4 keys of 50 values give 200 reported values in all.
TEST_F(RegValuesTest, StopKeepsWhatWasFound) {
    for (int k = 0; k < 4; ++k)
        for (int v = 0; v < 50; ++v)
            testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"K" + std::to_wstring(k)), L"v" + std::to_wstring(v),
                                     MissingProgram);
    // The stop is noticed only between message-loop steps, so up to StepsPerMessageLoop more
    // values can be added after the count reaches 20.
    StopWhen([this] { return Junk.ValueList.Count() >= 20; });

    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());

    EXPECT_GE(Junk.ValueList.Count(), 20);
    EXPECT_LT(Junk.ValueList.Count(), 20 + StepsPerMessageLoop) << "the walk stops at its next value";
    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());
    EXPECT_LT(Junk.ValueList.Count(), 20 + StepsPerMessageLoop) << "a walk started after the stop does nothing";


    // Setting Busy again and dropping the stop hook lets a full walk run to its end.
    Junk.ValueList.Clear();
    Junk.Busy = true;
    ui::App().OnProcessMessages = nullptr;
    ScanReg(Junk, HKEY_CURRENT_USER, key.WalkPath());
    ASSERT_EQ(Junk.ValueList.Count(), 200);
    // Skipping the 7 characters of "[HKCU]\\" leaves the key path below HKCU, and the text after
    // the first '=' is the value name.
    const std::wstring tenth = Junk.ValueList[9];
    const size_t split = tenth.find(L'=');
    const std::wstring tenthKey = tenth.substr(7, split - 7), tenthName = tenth.substr(split + 1);
    // Stops the clean once the tenth item's value is gone, so at least 10 values are removed, in
    // list order.
    StopWhen([&] { return !testsupport::ValueExists(HKEY_CURRENT_USER, tenthKey, tenthName); });
    const int removed = CleanValuePhase(Junk);
    EXPECT_GE(removed, 10);
    EXPECT_LT(removed, 10 + StepsPerMessageLoop) << "the clean stops at its next item";
    int remaining = 0;
    // Each listed value is either removed or still present, so what is left equals the count minus
    // those removed.
    for (const auto& item : Junk.ValueList) {
        const size_t equals = item.find(L'=');
        remaining += testsupport::ValueExists(HKEY_CURRENT_USER, item.substr(7, equals - 7), item.substr(equals + 1));
    }
    EXPECT_EQ(remaining, Junk.ValueList.Count() - removed);
}

// The phase as the window runs it: the current user's keys first, then the machine's, whose 64-bit
// view shows the keys of 32-bit programs below WOW6432Node.
TEST_F(RegValuesTest, ValuePhaseWalksTheUserThenTheMachine) {
    // A second test key under HKEY_LOCAL_MACHINE.
    SoftwareKey machineKey(HKEY_LOCAL_MACHINE);
    // Drops the 9 characters of "Software\\" to get the key's own name.
    const std::wstring name = machineKey.Path().substr(9);  // without "Software\"
    const std::wstring wow = L"Software\\WOW6432Node\\" + name;
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"App"), L"path", MissingProgram);
    testsupport::WriteString(HKEY_LOCAL_MACHINE, machineKey.Path() + L"\\App", L"path", MissingProgram);
    // Written through the 32-bit view, which the 64-bit view shows below Software\\WOW6432Node.
    testsupport::WriteString(HKEY_LOCAL_MACHINE, machineKey.Path() + L"\\App", L"path32", MissingProgram,
                             REG_SZ, KEY_WOW64_32KEY);
    // The 32-bit copy sits under a separate path, so this guard deletes that tree when the test
    // ends.
    struct Cleanup {
        std::wstring path;
        ~Cleanup() { testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, path); }
    } cleanup{wow};
    ASSERT_TRUE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, wow + L"\\App", L"path32"));

    // True means the phase walked both roots to the end.
    EXPECT_TRUE(ScanValuePhase(Junk));

    // The user's item must come before both machine items in the list.
    const int user = IndexOf(Junk, Item(L"App", L"path"));
    const int machine = IndexOf(Junk, L"[HKLM]\\" + machineKey.Path() + L"\\App=path");
    const int machine32 = IndexOf(Junk, L"[HKLM]\\" + wow + L"\\App=path32");
    EXPECT_GE(user, 0);
    EXPECT_GT(machine, user);
    EXPECT_GT(machine32, user);
    // No reported key path contains MICROSOFT in any letter case.
    for (const auto& item : Junk.ValueList)
        EXPECT_FALSE(base::Contains(base::UpperAscii(item.substr(0, item.find(L'='))), L"MICROSOFT")) << Narrow(item);

    // A stop during the walk of the current user leaves the machine's keys unwalked.
    Junk.ValueList.Clear();
    // Stops as soon as the first user item is found.
    StopWhen([this] { return !Junk.ValueList.Empty(); });
    // A stopped phase returns false.
    EXPECT_FALSE(ScanValuePhase(Junk));
    for (const auto& item : Junk.ValueList) EXPECT_TRUE(base::StartsWith(item, L"[HKCU]")) << Narrow(item);
}

// 200 items name values that do not exist, and one names a real value that holds a missing path.
TEST_F(RegValuesTest, CleanSurvivesANewScanInsideItsStep) {
    for (int i = 0; i < 200; ++i) Junk.ValueList.Add(Item(L"Gone", L"v" + std::to_wstring(i)));
    testsupport::WriteString(HKEY_CURRENT_USER, Sub(L"Kept"), L"v", MissingProgram);
    Junk.ValueList.Add(Item(L"Kept", L"v"));
    int runs = 0;
    // On its second call the hook clears the list and Busy, as a new scan starting inside the
    // clean's step would. The clean must then stop without touching the Kept value, and it returns
    // 0.
    ui::App().OnProcessMessages = [&] {
        if (++runs < 2) return;
        Junk.ValueList.Clear();
        Junk.Busy = false;
    };
    EXPECT_EQ(CleanValuePhase(Junk), 0);
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, Sub(L"Kept"), L"v"));
}
