// The fix: undo file, import through the real registry editor of the prefix, exclusions, and the
// undo file put back with the editor.
#include <gtest/gtest.h>

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "FixTestSupport.h"

using namespace Unit2a;
using fixtest::CleanerFixture;
using fixtest::Snapshot;
using testsupport::WriteString;
using testsupport::WriteValue;

namespace {

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values) bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

std::vector<BYTE> StringBytes(const std::wstring& text) {
    auto begin = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

std::vector<std::wstring> UndoFiles(const std::wstring& dataDir) {
    return fixtest::FilesIn(dataDir, std::wstring(UndoFilePrefix) + L"*.reg");
}

}  // namespace

TEST(FixNames, UndoFileAndTemporaryExportNamesHaveNoLeadingZeros) {
    // year, month, day of week, day, hour, minute, second, millisecond
    const struct {
        SYSTEMTIME time;
        const wchar_t* undoFile;
        const wchar_t* tempExport;
    } cases[] = {
        {{2019, 3, 2, 5, 14, 7, 9, 30}, L"Zentrova_Undo_5_3_2019_14_7_9.reg", L"7930"},
        {{2019, 3, 2, 5, 14, 7, 5, 30}, L"Zentrova_Undo_5_3_2019_14_7_5.reg", L"7530"},
        {{2020, 12, 4, 31, 0, 59, 0, 0}, L"Zentrova_Undo_31_12_2020_0_59_0.reg", L"5900"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UndoFileName(c.time), c.undoFile);
        EXPECT_EQ(TempExportName(c.time), c.tempExport);
    }
}

TEST(FixNames, ArgumentsAreQuotedSoTheyReadBackWhole) {
    EXPECT_EQ(QuoteArgument(L"C:\\Data\\Zentrova.reg"), L"\"C:\\Data\\Zentrova.reg\"");
    EXPECT_EQ(QuoteArgument(L"HKEY_CURRENT_USER\\A\\"), L"\"HKEY_CURRENT_USER\\A\\\\\"");
    EXPECT_EQ(QuoteArgument(L"HKEY_CURRENT_USER\\say \"hi\""), L"\"HKEY_CURRENT_USER\\say \\\"hi\\\"\"");
}

TEST(UndoValueLine, WritesEachTypeInTheScriptForm) {
    const struct {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        const wchar_t* line;
    } cases[] = {
        {L"Number", REG_DWORD, Bytes({26, 0, 0, 0}), L"\"Number\"=dword:0000001A"},
        {L"Big", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), L"\"Big\"=dword:FFFFFFFF"},
        {L"Bytes", REG_BINARY, Bytes({1, 171}), L"\"Bytes\"=hex:01,AB"},
        {L"Empty", REG_BINARY, {}, L""},
        {L"Multi", REG_MULTI_SZ, StringBytes(L"a"), L""},
        {L"Quad", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), L""},
        {L"None", REG_NONE, Bytes({1}), L""},
        {L"Short", REG_DWORD, Bytes({1, 2}), L""},
        {L"Run", REG_SZ, StringBytes(L"\"C:\\Program Files\\App\\app.exe\" /min"),
         L"\"Run\"=\"\\\"C:\\\\Program Files\\\\App\\\\app.exe\\\" /min\""},
        {L"Exp", REG_EXPAND_SZ, StringBytes(L"%SystemRoot%\\x.dll"), L"\"Exp\"=\"%SystemRoot%\\\\x.dll\""},
        {L"C:\\App\\old.dll", REG_SZ, StringBytes(L""), L"\"C:\\\\App\\\\old.dll\"=\"\""},
        {L"say \"hi\"", REG_SZ, StringBytes(L"x"), L"\"say \\\"hi\\\"\"=\"x\""},
        {L"Lines", REG_SZ, StringBytes(L"a\r\nb"), L"\"Lines\"=hex(1):61,00,0D,00,0A,00,62,00,00,00"},
    };
    for (const auto& c : cases) EXPECT_EQ(UndoValueLine(c.name, c.type, c.data), c.line) << c.name;
}

using BackupTest = CleanerFixture;

TEST_F(BackupTest, ValueBlocksHoldTheKeyLineAndTheValueLineWhereItsTypeHasOne) {
    testsupport::ScratchKey key;
    const std::wstring path = L"\\" + key.Path();
    const std::wstring keyLine = L"[HKEY_CURRENT_USER" + path + L"]";
    testsupport::WriteDword(HKEY_CURRENT_USER, key.Path(), L"Number", 26);
    const BYTE bytes[] = {1, 171};
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Bytes", REG_BINARY, bytes, 2);
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Empty", REG_BINARY, bytes, 0);
    const wchar_t multi[] = L"a\0b\0";
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Multi", REG_MULTI_SZ, multi, sizeof multi);
    const ULONGLONG quad = 5;
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Quad", REG_QWORD, &quad, sizeof quad);
    WriteString(HKEY_CURRENT_USER, key.Path(), L"Exp", L"%TEMP%\\a.txt", REG_EXPAND_SZ);
    WriteString(HKEY_CURRENT_USER, key.Path(), L"Padded", L"  kept as stored  ");

    const struct {
        const wchar_t* name;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"Number", {keyLine, L"\"Number\"=dword:0000001A", L""}},
        {L"Bytes", {keyLine, L"\"Bytes\"=hex:01,AB", L""}},
        {L"Empty", {keyLine, L""}},
        {L"Multi", {keyLine, L""}},
        {L"Quad", {keyLine, L""}},
        {L"Missing", {keyLine, L""}},
        {L"Exp", {keyLine, L"\"Exp\"=\"%TEMP%\\\\a.txt\"", L""}},
        {L"Padded", {keyLine, L"\"Padded\"=\"  kept as stored  \"", L""}},
    };
    for (const auto& c : cases) {
        UndoList.Clear();
        BackupValue(L"HKEY_CURRENT_USER", path, c.name);
        EXPECT_EQ(UndoList.Lines(), c.lines) << c.name;
    }
    UndoList.Clear();
    BackupValue(L"HKEY_CURRENT_USER", path + L"\\", L"Number");
    EXPECT_EQ(UndoList[0], keyLine) << "one trailing backslash is dropped";
    UndoList.Clear();
    BackupValue(L"HKEY_CURRENT_USER", path + L"\\Gone", L"Number");
    EXPECT_TRUE(UndoList.Empty()) << "a key that does not open gives nothing";
    UndoList.Clear();
}

TEST_F(BackupTest, AKeyThatVanishedHasNoExportAndDoesNotStopTheFix) {
    testsupport::ScratchKey key;
    UndoList.Clear();
    EXPECT_TRUE(BackupKey(L"HKEY_CURRENT_USER", L"\\" + key.Path() + L"\\Gone"));
    EXPECT_TRUE(UndoList.Empty());
    EXPECT_TRUE(fixtest::FilesIn(Unit0::DataDir).empty()) << "no temporary export is left";
}

using FixTest = CleanerFixture;

// Every kind of dead entry goes, nothing else changes, and the undo file brings each one back.
TEST_F(FixTest, FixRemovesExactlyTheFoundEntriesAndTheUndoFileRestoresThem) {
    testsupport::ScratchKey user;
    testsupport::ScratchKey machine(HKEY_LOCAL_MACHINE, L"Software\\ZentrovaTests");
    const std::wstring u = user.Path();
    const std::wstring m = machine.Path();
    struct Cleanup32 {
        std::wstring path;
        ~Cleanup32() { fixtest::DeleteKeyTree32(HKEY_LOCAL_MACHINE, path); }
    } cleanup32{m};

    // A key with a subtree, its neighbour, and a key whose name holds a double quote.
    WriteString(HKEY_CURRENT_USER, u + L"\\Dead", L"", L"default");
    testsupport::WriteDword(HKEY_CURRENT_USER, u + L"\\Dead", L"Count", 7);
    WriteString(HKEY_CURRENT_USER, u + L"\\Dead\\Sub\\Deeper", L"Path", L"C:\\Gone\\a.exe");
    WriteString(HKEY_CURRENT_USER, u + L"\\Dead \"Quoted\"", L"a", L"b");
    WriteString(HKEY_CURRENT_USER, u + L"\\Neighbour", L"Keep", L"me");
    // Values of every kind, and a neighbour value.
    const std::wstring values = u + L"\\Values";
    WriteString(HKEY_CURRENT_USER, values, L"Startup", L"\"C:\\Program Files\\Gone App\\app.exe\" /min");
    WriteString(HKEY_CURRENT_USER, values, L"Expand", L"%SystemRoot%\\gone\\lib.dll", REG_EXPAND_SZ);
    testsupport::WriteDword(HKEY_CURRENT_USER, values, L"Number", 26);
    const BYTE bytes[] = {1, 171};
    WriteValue(HKEY_CURRENT_USER, values, L"Bytes", REG_BINARY, bytes, 2);
    WriteString(HKEY_CURRENT_USER, values, L"C:\\Gone\\old.dll", L"");
    WriteString(HKEY_CURRENT_USER, values, L"say \"hi\"", L"q\"uote");
    WriteString(HKEY_CURRENT_USER, values, L"uni\u4E2D\u0416", L"\u0434\u0430\u043D\u043D\u044B\u0435");
    WriteString(HKEY_CURRENT_USER, values, L"Lines", L"one\r\ntwo");
    WriteString(HKEY_CURRENT_USER, values, L"Keep", L"stay");
    // The same names in both registry views of the machine: only the 64-bit ones are found.
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        const std::wstring tag = view == KEY_WOW64_64KEY ? L"64" : L"32";
        WriteString(HKEY_LOCAL_MACHINE, m + L"\\Dead", L"View", tag, REG_SZ, view);
        WriteString(HKEY_LOCAL_MACHINE, m + L"\\Values", L"Dead", tag, REG_SZ, view);
        WriteString(HKEY_LOCAL_MACHINE, m + L"\\Values", L"Keep", tag, REG_SZ, view);
    }

    FindKey(HKEY_CURRENT_USER, u + L"\\Dead");
    FindKey(HKEY_CURRENT_USER, u + L"\\Dead \"Quoted\"");
    for (const wchar_t* name : {L"Startup", L"Expand", L"Number", L"Bytes", L"C:\\Gone\\old.dll", L"say \"hi\"",
                                L"uni\u4E2D\u0416", L"Lines"})
        FindValue(HKEY_CURRENT_USER, values, name);
    FindKey(HKEY_LOCAL_MACHINE, m + L"\\Dead");
    FindValue(HKEY_LOCAL_MACHINE, m + L"\\Values", L"Dead");

    const Snapshot userBefore = fixtest::TakeSnapshot(HKEY_CURRENT_USER, u);
    const Snapshot machineBefore = fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m);
    const Snapshot machine32Before = fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m, KEY_WOW64_32KEY);
    ASSERT_EQ(machine32Before.size(), 5u) << "the 32-bit view holds its own entries";

    EXPECT_EQ(FixFoundItems(), AllFixedText);
    EXPECT_FALSE(Busy);

    Snapshot userExpected = userBefore;
    for (auto it = userExpected.begin(); it != userExpected.end();) {
        const std::wstring& path = it->first;
        bool gone = path.rfind(L"Dead\\", 0) == 0 || path.rfind(L"Dead \"Quoted\"\\", 0) == 0 ||
                    (path.rfind(L"Values\\=", 0) == 0 && path != L"Values\\=Keep");
        it = gone ? userExpected.erase(it) : std::next(it);
    }
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, u), userExpected);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m),
              (Snapshot{{L"Values\\", {REG_NONE, {}}}, {L"Values\\=Keep", {REG_SZ, StringBytes(L"64")}}}));
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m, KEY_WOW64_32KEY), machine32Before);

    EXPECT_FALSE(testsupport::FileExists(DataDir + FixFileName)) << "the fix file is deleted after the import";
    EXPECT_TRUE(ExclusionList.Empty());
    EXPECT_FALSE(testsupport::FileExists(DataDir + ExclusionsFileName));
    const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    EXPECT_EQ(fixtest::FilesIn(DataDir).size(), 1u) << "no temporary export is left";
    const std::wstring undoFile = DataDir + undoFiles[0];
    EXPECT_EQ(testsupport::ReadFileBytes(undoFile).substr(0, 2), "\xFF\xFE") << "UTF-16 with a byte-order mark";

    ASSERT_TRUE(RunRegedit(L"/s " + QuoteArgument(undoFile)));
    Snapshot userRestored = userBefore;
    userRestored[L"Values\\=Expand"].Type = REG_SZ;  // an expandable string comes back as a plain one
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, u), userRestored);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m), machineBefore);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m, KEY_WOW64_32KEY), machine32Before);
}

TEST_F(FixTest, OneSurvivorOfFiveIsCountedAndExcluded) {
    testsupport::ScratchKey key;
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) {
        WriteString(HKEY_CURRENT_USER, key.Path(), name, L"x");
        if (std::wstring(name) == L"C") {
            // The editor does not remove this one: its block is missing from the script.
            FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), name));
            ++StartupCount;
            TotalCount = SumOfCounters();
        } else {
            FindValue(HKEY_CURRENT_USER, key.Path(), name);
        }
    }
    ExclusionList.Add(L"[HKCU]\\from the last scan");

    EXPECT_EQ(FixFoundItems(), L"Summary: 4 items fixed");
    const std::wstring survivor = ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), L"C");
    EXPECT_EQ(ExclusionList.Lines(), std::vector<std::wstring>{survivor});
    base::StringList saved;
    ASSERT_TRUE(saved.LoadFromFile(DataDir + ExclusionsFileName));
    EXPECT_EQ(saved.Lines(), std::vector<std::wstring>{survivor});
    EXPECT_EQ(testsupport::ReadFileBytes(DataDir + ExclusionsFileName), base::ToAnsi(survivor) + "\r\n");
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"C"));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"A"));
}

TEST_F(FixTest, WhenEverythingGoesTheExclusionsFileStaysAsItWas) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    MakeSureOfDataDir();
    base::StringList old;
    old.Add(L"[HKCU]\\Software\\Old=entry");
    ASSERT_TRUE(old.SaveToFile(DataDir + ExclusionsFileName));
    const std::string before = testsupport::ReadFileBytes(DataDir + ExclusionsFileName);

    EXPECT_EQ(FixFoundItems(), AllFixedText);
    EXPECT_EQ(testsupport::ReadFileBytes(DataDir + ExclusionsFileName), before);
}

TEST_F(FixTest, StopDuringTheBackupRemovesNothing) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path() + L"\\Dead", L"a", L"b");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"B", L"y");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    FindKey(HKEY_CURRENT_USER, key.Path() + L"\\Dead");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"B");
    const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path());
    int steps = 0;
    ui::App().OnProcessMessages = [&] {
        if (++steps == 2) Busy = false;  // the user confirms Stop once the first item is backed up
    };

    EXPECT_EQ(FixFoundItems(), FixCancelledText);
    EXPECT_FALSE(Busy);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path()), before);
    EXPECT_TRUE(fixtest::FilesIn(DataDir).empty()) << "neither a fix file nor an undo file is left";
}

TEST_F(FixTest, AKeyWithoutItsBackupIsNotRemoved) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path() + L"\\Dead", L"a", L"b");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    FindKey(HKEY_CURRENT_USER, key.Path() + L"\\Dead");
    const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path());
    Env.WinDir = dir_.MakeDir(L"NoEditor");  // the registry editor cannot start: no export

    EXPECT_EQ(FixFoundItems(), FixCancelledText);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path()), before);
    EXPECT_TRUE(fixtest::FilesIn(DataDir).empty());
}

TEST_F(FixTest, WithoutADataFolderTheFilesGoIntoTheProgramFolder) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"B", L"y");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), L"B"));  // survives the fix
    ++StartupCount;
    TotalCount = SumOfCounters();
    Unit0::DataDir = dir_.MakeFile(L"blocker") + L"\\Zentrova\\";  // a file stands where a folder must be

    EXPECT_EQ(FixFoundItems(), L"Summary: 1 items fixed");
    const std::wstring programFolder = ProgramDir + L"\\";
    EXPECT_EQ(Unit0::DataDir, programFolder);
    EXPECT_EQ(UndoFiles(programFolder).size(), 1u);
    EXPECT_TRUE(testsupport::FileExists(programFolder + ExclusionsFileName));
    EXPECT_FALSE(testsupport::FileExists(programFolder + FixFileName));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"A"));
}

// A sound entry keeps its key when the fix clears its sound: it counts as fixed once the sound
// is gone, and as surviving while it is still set.
TEST_F(FixTest, ClearedSoundEntriesCountAsFixed) {
    const std::wstring event = L"AppEvents\\Schemes\\Apps\\.Default\\" + testsupport::UniqueName(L"event");
    struct Cleanup {
        std::wstring path;
        ~Cleanup() { testsupport::DeleteKeyTree(HKEY_CURRENT_USER, path); }
    } cleanup{event};
    WriteString(HKEY_CURRENT_USER, event + L"\\.Current", L"", L"C:\\Gone\\ding.wav");
    WriteString(HKEY_CURRENT_USER, event + L"\\.Default", L"", L"C:\\Gone\\chord.wav");
    for (const wchar_t* entry : {L"\\.Current", L"\\.Default"}) {
        FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + event + entry));
        ++HelpSoundCount;
    }
    // Only the ".Current" sound is cleared by the script.
    for (const auto& line : DefaultValueDeletionBlock(HKEY_CURRENT_USER, L"\\" + event + L"\\.Current"))
        FixList.Add(line);
    FixList.Add(L"");
    TotalCount = SumOfCounters();

    EXPECT_EQ(FixFoundItems(), L"Summary: 1 items fixed");
    EXPECT_EQ(ExclusionList.Lines(), std::vector<std::wstring>{KeyItem(HKEY_CURRENT_USER, L"\\" + event + L"\\.Default")});
    EXPECT_TRUE(testsupport::KeyExists(HKEY_CURRENT_USER, event + L"\\.Current"));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, event + L"\\.Current", L""));
}

TEST_F(FixTest, TheExclusionTestCreatesNoKeys) {
    testsupport::ScratchKey key;
    const std::wstring event = L"AppEvents\\Schemes\\Apps\\.Default\\" + testsupport::UniqueName(L"event");
    FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path() + L"\\RemovedWithItsKey", L"AppID"));
    FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + event + L"\\.Current"));
    FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + key.Path() + L"\\Gone"));

    UpdateExclusions();
    EXPECT_TRUE(ExclusionList.Empty());
    EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, key.Path() + L"\\RemovedWithItsKey"));
    EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, event));
    EXPECT_FALSE(testsupport::FileExists(DataDir + ExclusionsFileName));
}

TEST_F(FixTest, TheEditorStillWorksWhereTheRedirectionIsSwitchedAroundIt) {
    testsupport::ScratchKey key;
    Env.IsWow64 = true;  // the redirection calls run; on a 64-bit process they change nothing
    MakeSureOfDataDir();
    base::StringList script;
    script.Add(ScriptHeader);
    script.Add(L"");
    script.Add(L"[HKEY_CURRENT_USER\\" + key.Path() + L"]");
    script.Add(L"\"Imported\"=\"yes\"");
    script.Add(L"");
    ASSERT_TRUE(script.SaveToFile(DataDir + L"x.reg", base::StringList::Encoding::Utf16));

    EXPECT_TRUE(RunRegedit(L"/s " + QuoteArgument(DataDir + L"x.reg")));
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"Imported"));
}
