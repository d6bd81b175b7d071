// The fix: undo file, import through the real registry editor of the prefix, exclusions, and the
// undo file put back with the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "registry/FoundItems.h"
#include "registry/StartupScans.h"
#include "registry/UndoFiles.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"
#include "FixTestSupport.h"

using namespace Unit2a;
using fixtest::CleanerFixture;
using fixtest::Snapshot;
using testsupport::WriteString;
using testsupport::WriteValue;

namespace {

std::vector<BYTE> StringBytes(const std::wstring& text) {
    auto begin = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

std::vector<std::wstring> UndoFiles(const std::wstring& dataDir) {
    return fixtest::FilesIn(dataDir, std::wstring(UndoFilePrefix) + L"*.reg");
}

// An earlier fix's undo file under every name the undo file can take in the next two minutes, from
// the local time (as after the clock was set back); each holds a text of its own. Returns the
// names with their bytes.
std::map<std::wstring, std::string> PlantEarlierUndoFiles(const std::wstring& folder) {
    std::map<std::wstring, std::string> planted;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    FILETIME start{};
    EXPECT_TRUE(::SystemTimeToFileTime(&now, &start));
    for (ULONGLONG second = 0; second <= 120; ++second) {
        ULARGE_INTEGER at{};
        at.LowPart = start.dwLowDateTime;
        at.HighPart = start.dwHighDateTime;
        at.QuadPart += second * 10000000;  // in units of 100 ns
        const FILETIME time{at.LowPart, at.HighPart};
        SYSTEMTIME local{};
        EXPECT_TRUE(::FileTimeToSystemTime(&time, &local));
        const std::wstring name = UndoFileName(local);
        base::StringList script;
        StartScript(script);
        script.Add(L"[HKEY_CURRENT_USER\\Software\\Earlier\\" + name + L"]");
        EXPECT_TRUE(SaveScript(script, folder + name));
        planted[name] = testsupport::ReadFileBytes(folder + name);
    }
    return planted;
}

}  // namespace

TEST(FixNames, UndoFileNamesHaveNoLeadingZeros) {
    // year, month, day of week, day, hour, minute, second, millisecond
    const struct {
        SYSTEMTIME time;
        const wchar_t* undoFile;
    } cases[] = {
        {{2019, 3, 2, 5, 14, 7, 9, 30}, L"Zentrova_Undo_5_3_2019_14_7_9.reg"},
        {{2020, 12, 4, 31, 0, 59, 0, 0}, L"Zentrova_Undo_31_12_2020_0_59_0.reg"},
    };
    for (const auto& c : cases) EXPECT_EQ(UndoFileName(c.time), c.undoFile);
    EXPECT_EQ(UndoFileName(cases[0].time, 2), L"Zentrova_Undo_5_3_2019_14_7_9 (2).reg");
}

TEST(FixNames, ArgumentsAreQuotedSoTheyReadBackWhole) {
    EXPECT_EQ(QuoteArgument(L"C:\\Data\\Zentrova.reg"), L"\"C:\\Data\\Zentrova.reg\"");
    EXPECT_EQ(QuoteArgument(L"HKEY_CURRENT_USER\\A\\"), L"\"HKEY_CURRENT_USER\\A\\\\\"");
    EXPECT_EQ(QuoteArgument(L"HKEY_CURRENT_USER\\say \"hi\""), L"\"HKEY_CURRENT_USER\\say \\\"hi\\\"\"");
}

using BackupTest = CleanerFixture;

TEST_F(BackupTest, ValueBlocksHoldTheKeyLineAndTheValueAsStored) {
    testsupport::ScratchKey key;
    const std::wstring path = L"\\" + key.Path();
    const std::wstring keyLine = L"[HKEY_CURRENT_USER" + path + L"]";
    testsupport::WriteDword(HKEY_CURRENT_USER, key.Path(), L"Number", 26);
    const BYTE bytes[] = {1, 171};
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Empty", REG_BINARY, bytes, 0);
    const ULONGLONG quad = 5;
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Quad", REG_QWORD, &quad, sizeof quad);
    WriteString(HKEY_CURRENT_USER, key.Path(), L"Exp", L"%A%", REG_EXPAND_SZ);
    WriteString(HKEY_CURRENT_USER, key.Path(), L"Padded", L"  kept as stored  ");

    const struct {
        const wchar_t* name;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"Number", {keyLine, L"\"Number\"=dword:0000001A", L""}},
        {L"Empty", {keyLine, L"\"Empty\"=hex:", L""}},
        {L"Quad", {keyLine, L"\"Quad\"=hex(b):05,00,00,00,00,00,00,00", L""}},
        {L"Exp", {keyLine, L"\"Exp\"=hex(2):25,00,41,00,25,00,00,00", L""}},
        {L"Padded", {keyLine, L"\"Padded\"=\"  kept as stored  \"", L""}},
        {L"Missing", {keyLine, L""}},
    };
    NameSpelling spelling;
    for (const auto& c : cases) {
        state.UndoList.Clear();
        BackupValue(state, spelling, L"HKEY_CURRENT_USER", path, c.name);
        EXPECT_EQ(state.UndoList.Lines(), c.lines) << c.name;
    }
    state.UndoList.Clear();
    BackupValue(state, spelling, L"HKEY_CURRENT_USER", path + L"\\", L"Number");
    EXPECT_EQ(state.UndoList[0], keyLine) << "one trailing backslash is dropped";
    state.UndoList.Clear();
    BackupValue(state, spelling, L"HKEY_CURRENT_USER", path + L"\\Gone", L"Number");
    EXPECT_TRUE(state.UndoList.Empty()) << "a key that does not open gives nothing";
    state.UndoList.Clear();
}

// Under every root, in the registry view the scans read, the key line and the value name are
// spelled as the registry spells them, whatever the letter case of the item.
TEST_F(BackupTest, NamesAreSpelledAsTheRegistrySpellsThemUnderEveryRoot) {
    const std::wstring name = testsupport::UniqueName(L"ZentrovaSpelling");
    const struct {
        HKEY root;
        const wchar_t* rootName;
        std::wstring path;
    } cases[] = {
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER", L"Software\\ZentrovaTests\\" + name + L"\\InProcServer32"},
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE", L"Software\\" + name + L"\\InProcServer32"},
        {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT", name + L"\\InProcServer32"},
    };
    // Of the classes root, the hive that holds the key: the machine's here.
    auto spelledRoot = [](const wchar_t* rootName) -> std::wstring {
        return std::wstring(rootName) == L"HKEY_CLASSES_ROOT" ? L"HKEY_LOCAL_MACHINE\\Software\\Classes" : rootName;
    };
    scantest::Planted planted;
    NameSpelling spelling;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootName);
        planted.String(c.root, c.path, L"ThreadingModel", L"Both");
        state.UndoList.Clear();
        BackupValue(state, spelling, c.rootName, L"\\" + base::UpperAscii(c.path), L"threadingmodel");
        EXPECT_EQ(state.UndoList.Lines(), (std::vector<std::wstring>{L"[" + spelledRoot(c.rootName) + L"\\" + c.path +
                                                                          L"]",
                                                                      L"\"ThreadingModel\"=\"Both\"", L""}));
    }
    state.UndoList.Clear();
}

TEST_F(BackupTest, AKeyThatVanishedHasNoBlockAndDoesNotStopTheFix) {
    testsupport::ScratchKey key;
    NameSpelling spelling;
    state.UndoList.Clear();
    EXPECT_EQ(BackupKey(state, spelling, L"HKEY_CURRENT_USER", L"\\" + key.Path() + L"\\Gone").Fault, FixFault::None);
    EXPECT_TRUE(state.UndoList.Empty());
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

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    EXPECT_FALSE(state.Busy);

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
    EXPECT_TRUE(state.ExclusionList.Empty());
    EXPECT_FALSE(testsupport::FileExists(DataDir + ExclusionsFileName));
    const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    EXPECT_EQ(fixtest::FilesIn(DataDir).size(), 1u) << "only the undo file is left";
    const std::wstring undoFile = DataDir + undoFiles[0];
    EXPECT_EQ(testsupport::ReadFileBytes(undoFile).substr(0, 2), "\xFF\xFE") << "UTF-16 with a byte-order mark";

    ASSERT_TRUE(RunRegedit(state, L"/s " + QuoteArgument(undoFile)).Finished);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, u), userBefore);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m), machineBefore);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, m, KEY_WOW64_32KEY), machine32Before);
}

namespace {

// One value of every type the registry knows, with data of the shapes that trip a script writer:
// strings with line breaks, empty data, a type of no known name, long data that must be wrapped,
// names with quotes and backslashes. (Strings whose data lacks its closing NUL are written as
// stored too, but the registry editor of the test prefix adds the NUL when it reads them back.)
struct TypedValue {
    std::wstring Name;
    DWORD Type;
    std::vector<BYTE> Data;
};

std::vector<TypedValue> ValuesOfEveryType() {
    auto text = [](const std::wstring& s) { return StringBytes(s); };
    std::vector<BYTE> longData;
    for (int i = 0; i < 200; ++i) longData.push_back(static_cast<BYTE>(i * 7));
    std::wstring longMulti;
    for (int i = 0; i < 20; ++i) longMulti += L"entry " + base::IntToStr(i) + std::wstring(1, L'\0');
    const ULONGLONG quad = 0x0123456789ABCDEFull;
    const BYTE* quadBytes = reinterpret_cast<const BYTE*>(&quad);
    return {
        {L"Plain", REG_SZ, text(L"\"C:\\Program Files\\App\\app.exe\" /say \"hi\" \\")},
        {L"Lines", REG_SZ, text(L"one\r\ntwo")},
        {L"EmptyString", REG_SZ, text(L"")},
        {L"Expand", REG_EXPAND_SZ, text(L"%SystemRoot%\\gone\\lib.dll")},
        {L"Multi", REG_MULTI_SZ, StringBytes(std::wstring(L"one\0two \"2\"\0", 12))},
        {L"Number", REG_DWORD, {26, 0, 0, 0}},
        {L"BigEndian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 26}},
        {L"Quad", REG_QWORD, std::vector<BYTE>(quadBytes, quadBytes + 8)},
        {L"Bytes", REG_BINARY, {1, 171}},
        {L"EmptyBinary", REG_BINARY, {}},
        {L"None", REG_NONE, {1, 2, 3}},
        {L"EmptyNone", REG_NONE, {}},
        {L"OwnType", 0x12345, {0xFE, 0xED}},
        {L"Long", REG_BINARY, longData},
        {L"C:\\Gone\\\"quoted\" name\\", REG_MULTI_SZ, StringBytes(longMulti)},
    };
}

void WriteValues(const std::wstring& key, const std::vector<TypedValue>& values) {
    for (const auto& v : values)
        WriteValue(HKEY_CURRENT_USER, key, v.Name, v.Type, v.Data.data(), static_cast<DWORD>(v.Data.size()));
}

}  // namespace

// Values found one by one and a found key holding the same values both come back from the undo
// file with every type and byte as before.
TEST_F(FixTest, TheUndoFileRestoresEveryTypeWithItsBytes) {
    testsupport::ScratchKey user;
    const std::wstring values = user.Path() + L"\\Values";
    const std::wstring key = user.Path() + L"\\Key holding every type";
    const std::vector<TypedValue> all = ValuesOfEveryType();
    WriteValues(key, all);
    // A number of the wrong size is kept as stored too (the editor's own export reads four bytes).
    std::vector<TypedValue> found = all;
    found.push_back({L"ShortNumber", REG_DWORD, {1, 2}});
    WriteValues(values, found);
    for (const auto& v : found) FindValue(HKEY_CURRENT_USER, values, v.Name);
    FindKey(HKEY_CURRENT_USER, key);
    const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path());
    ASSERT_EQ(before.size(), all.size() + found.size() + 2);

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path()), (Snapshot{{L"Values\\", {REG_NONE, {}}}}));

    const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    ASSERT_TRUE(RunRegedit(state, L"/s " + QuoteArgument(DataDir + undoFiles[0])).Finished);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path()), before);
}

namespace {

// Puts the undo file of the last fix back as the undo manager does: the registry editor imports it.
void ApplyTheUndoFile(const std::wstring& dataDir) {
    const std::vector<std::wstring> undoFiles = UndoFiles(dataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    ASSERT_EQ(Unit0::DataDir, dataDir);
    ASSERT_EQ(Unit2d::ApplyUndoFile(undoFiles[0]).Status, Unit2d::ApplyStatus::EditorRun);
}

}  // namespace

// A found key comes back byte for byte: strings with NULs inside, data of several kilobytes, every
// string type, a 64-bit number, the default value, odd key names and a deep chain of subkeys.
TEST_F(FixTest, AFoundKeyComesBackByteForByteThroughTheUndoManager) {
    testsupport::ScratchKey user;
    const std::wstring dead = user.Path() + L"\\Dead";
    std::vector<BYTE> binary(6 * 1024);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<BYTE>(i * 31 + 7);
    std::wstring text;
    for (int i = 0; text.size() < 3 * 1024; ++i) text += L"part " + base::IntToStr(i) + L" \"C:\\Gone\\x.dll\"; ";
    const ULONGLONG quad = 0x1122334455667788ull;
    const BYTE* quadBytes = reinterpret_cast<const BYTE*>(&quad);
    const std::vector<TypedValue> values = {
        {L"", REG_SZ, StringBytes(L"default")},
        {L"EmbeddedNul", REG_SZ, StringBytes(std::wstring(L"ab\0cd", 5))},  // ab<NUL>cd<NUL>
        {L"Binary", REG_BINARY, binary},
        {L"String", REG_SZ, StringBytes(text)},
        {L"Multi", REG_MULTI_SZ, StringBytes(std::wstring(L"one\0two \"2\"\0", 12))},
        {L"Quad", REG_QWORD, std::vector<BYTE>(quadBytes, quadBytes + sizeof quad)},
        {L"Expand", REG_EXPAND_SZ, StringBytes(L"%SystemRoot%\\gone\\lib.dll")},
    };
    ASSERT_GT(text.size() * sizeof(wchar_t), 6000u);
    WriteValues(dead, values);
    WriteValues(dead + L"\\Sub", values);
    for (const wchar_t* odd : {L"Sub]x", L"[bracketed]", L"say \"hi\" = 1", L"-minus", L"uni\u4E2D\u0416"})
        WriteString(HKEY_CURRENT_USER, dead + L"\\Sub\\" + odd, odd, odd);
    std::wstring deep = dead + L"\\Deep";
    for (int level = 0; level < 40; ++level) deep += L"\\L" + base::IntToStr(level);
    WriteValues(deep, values);
    WriteString(HKEY_CURRENT_USER, user.Path(), L"Neighbour", L"stays");
    FindKey(HKEY_CURRENT_USER, dead);
    const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path());

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, dead));

    ApplyTheUndoFile(DataDir);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path()), before);
}

// A found entry that cannot be backed up whole (unreadable, a name no script line holds, a registry
// link inside it) is left out: nothing of it, nor of what a link points to, is removed; it goes
// into the exclusions like any survivor, the result says why, and the other entries are fixed.
TEST_F(FixTest, AFoundEntryThatCannotBeBackedUpWholeIsLeftOutAndTheRestIsFixed) {
    const wchar_t* const unreadable = L"unreadable";
    const wchar_t* const unwritable = L"name an undo file cannot hold";
    const wchar_t* const link = L"registry link";
    enum Found { DeadKey, ValueOfSub, SubLinkKey };
    const struct {
        const char* what;
        const wchar_t* below;  // planted below the found key (the link: made there)
        bool valueName;        // as the name of a value (else of a key)
        const wchar_t* reason;
        Found found = DeadKey;
        bool withFixable = true;  // the value "A" is found too
    } cases[] = {
        {"a key below it that cannot be read", L"Sub\\Locked", false, unreadable},
        {"a value name with a line break", L"two\nlines", true, unwritable},
        {"a key name with a line break", L"Sub\\two\r\nlines", false, unwritable},
        {"a found value whose key cannot be read", L"Sub", false, unreadable, ValueOfSub},
        {"a registry link below it", L"Sub\\Link", false, link},
        {"a found key that is a registry link", L"Sub\\Link", false, link, SubLinkKey},
        {"a registry link below the only found entry", L"Sub\\Link", false, link, DeadKey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchKey key;
        testsupport::ScratchKey target(HKEY_LOCAL_MACHINE, L"Software\\ZentrovaTests");
        WriteString(HKEY_LOCAL_MACHINE, target.Path(), L"T", L"pointed at");
        WriteString(HKEY_LOCAL_MACHINE, target.Path() + L"\\Inner", L"v", L"w");
        scantest::ResetScanState(state);
        state.DataDir = DataDir;
        const std::wstring dead = key.Path() + L"\\Dead";
        WriteString(HKEY_CURRENT_USER, dead + L"\\Sub", L"a", L"b");
        const bool isLink = c.reason == link;
        const bool locked = c.reason == unreadable;
        if (c.valueName)
            WriteString(HKEY_CURRENT_USER, dead + L"\\Sub", c.below, L"x");
        else if (!isLink)
            WriteString(HKEY_CURRENT_USER, dead + L"\\" + c.below, L"c", L"d");
        std::optional<fixtest::RegistryLink> linked;
        if (isLink) {
            linked.emplace(HKEY_CURRENT_USER, dead + L"\\" + c.below, L"\\Registry\\Machine\\" + target.Path());
            ASSERT_TRUE(linked->Made());
            ASSERT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, dead + L"\\Sub\\Link\\Inner", L"v"))
                << "the link leads to its target";
        }
        if (locked) {
            // Only deleting is allowed; the owner can give the rights back.
            ASSERT_TRUE(testsupport::SetKeyAccess(HKEY_CURRENT_USER, dead + L"\\" + c.below, L"D:P(A;;SD;;;WD)"));
            ASSERT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, dead + L"\\" + c.below)) << "access enforced";
        }
        WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
        if (c.withFixable) FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
        if (c.found == ValueOfSub) FindValue(HKEY_CURRENT_USER, dead + L"\\Sub", L"a");
        if (c.found == DeadKey) FindKey(HKEY_CURRENT_USER, dead);
        if (c.found == SubLinkKey) FindKey(HKEY_CURRENT_USER, dead + L"\\Sub\\Link");
        const std::wstring leftOut = state.FoundList[state.FoundList.Count() - 1];
        const Snapshot targetBefore = fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, target.Path());
        Snapshot expected = fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path());
        if (c.withFixable) expected.erase(L"=A");

        const std::wstring fixed = c.withFixable ? L"1" : L"0";
        EXPECT_EQ(FixFoundItems(state), L"Summary: " + fixed + L" items fixed, 1 left out (" + c.reason + L")");
        EXPECT_FALSE(state.Busy);
        EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path()), expected);
        EXPECT_EQ(fixtest::TakeSnapshot(HKEY_LOCAL_MACHINE, target.Path()), targetBefore)
            << "nothing a link points to is touched";
        if (isLink) {
            EXPECT_TRUE(linked->Stands());
        }
        EXPECT_EQ(state.ExclusionList.Lines(), std::vector<std::wstring>{leftOut});
        std::vector<std::wstring> files{ExclusionsFileName};
        const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
        if (c.withFixable) {
            // The undo file holds the fixed value alone.
            ASSERT_EQ(undoFiles.size(), 1u);
            base::StringList undo;
            ASSERT_TRUE(undo.LoadFromFile(DataDir + undoFiles[0]));
            EXPECT_EQ(undo.Lines(), (std::vector<std::wstring>{ScriptHeader, L"",
                                                               L"[HKEY_CURRENT_USER\\" + key.Path() + L"]",
                                                               L"\"A\"=\"x\"", L""}));
            files.push_back(undoFiles[0]);
        }
        std::vector<std::wstring> left = fixtest::FilesIn(DataDir);
        std::sort(left.begin(), left.end());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(left, files) << "no fix file, and an undo file only for what was fixed";
        if (locked) testsupport::SetKeyAccess(HKEY_CURRENT_USER, dead + L"\\" + c.below, L"D:P(A;;KA;;;WD)");
        linked.reset();
        testsupport::RemoveTree(dir_.Path() + L"AppData");
    }
}

// The found items spell the fixed parts of their paths as the scan routines write them; the undo
// file names every key and value as the registry spells them, and the undo puts those names back.
TEST_F(FixTest, TheUndoFileSpellsNamesAsTheRegistryDoes) {
    testsupport::ScratchKey user;
    const std::wstring clsid = user.Path() + L"\\CLSID\\{0F3A1D52-6B7E-4C10-9A55-2D1E8F7B3C21}";
    WriteString(HKEY_CURRENT_USER, clsid + L"\\InProcServer32", L"", L"C:\\Gone\\server.dll");
    WriteString(HKEY_CURRENT_USER, clsid + L"\\InProcServer32", L"ThreadingModel", L"Both");
    WriteString(HKEY_CURRENT_USER, clsid, L"AppID", L"{5D2C3B1A-0000-4000-8000-000000000001}");
    WriteString(HKEY_CURRENT_USER, clsid, L"Keep", L"me");
    // Every name of the items' paths in a letter case of its own.
    const std::wstring itemClsid = base::UpperAscii(user.Path()) + L"\\clsid\\{0f3a1d52-6b7e-4c10-9a55-2d1e8f7b3c21}";
    FindKey(HKEY_CURRENT_USER, itemClsid + L"\\InprocServer32");
    FindValue(HKEY_CURRENT_USER, itemClsid, L"AppId");
    const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path());

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    base::StringList undo;
    ASSERT_TRUE(undo.LoadFromFile(DataDir + undoFiles[0]));
    const std::wstring keyLine = L"[HKEY_CURRENT_USER\\" + clsid;
    EXPECT_EQ(undo.Lines(), (std::vector<std::wstring>{ScriptHeader, L"", keyLine + L"\\InProcServer32]",
                                                       L"@=\"C:\\\\Gone\\\\server.dll\"", L"\"ThreadingModel\"=\"Both\"",
                                                       L"", keyLine + L"]",
                                                       L"\"AppID\"=\"{5D2C3B1A-0000-4000-8000-000000000001}\"", L""}));

    ApplyTheUndoFile(DataDir);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, user.Path()), before);
}

// The value lines are those the registry editor itself writes for the same values, wrapping
// included (it writes the hexadecimal digits in lower case).
TEST_F(FixTest, ValueLinesReadAsTheEditorExportsThem) {
    testsupport::ScratchKey user;
    std::vector<TypedValue> all;
    for (const auto& v : ValuesOfEveryType()) {
        // The editor's own export shortens strings it cannot quote; the undo file keeps them whole.
        if (v.Name != L"Lines") all.push_back(v);
        // The default value, long enough to wrap.
        if (v.Name == L"Long") all.push_back({L"", v.Type, v.Data});
    }
    WriteValues(user.Path(), all);
    MakeSureOfDataDir(state);
    const std::wstring exportFile = DataDir + L"export.reg";
    ASSERT_TRUE(RunRegedit(state, L"/e " + QuoteArgument(exportFile) + L" " +
                                      QuoteArgument(L"HKEY_CURRENT_USER\\" + user.Path()))
                    .Finished);
    base::StringList exported;
    ASSERT_TRUE(exported.LoadFromFile(exportFile));

    std::vector<std::wstring> expected;
    for (const auto& v : all)
        for (const auto& line : ScriptValueLines(v.Name, v.Type, v.Data)) expected.push_back(base::UpperAscii(line));
    std::vector<std::wstring> got;
    for (const auto& line : exported)
        if (base::StartsWith(line, L"\"") || base::StartsWith(line, L"@") || base::StartsWith(line, L"  "))
            got.push_back(base::UpperAscii(line));
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FixTest, OneSurvivorOfFiveIsCountedAndExcluded) {
    testsupport::ScratchKey key;
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) {
        WriteString(HKEY_CURRENT_USER, key.Path(), name, L"x");
        if (std::wstring(name) == L"C") {
            // The editor does not remove this one: its block is missing from the script.
            state.FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), name));
            ++state.StartupCount;
            state.TotalCount = SumOfCounters(state);
        } else {
            FindValue(HKEY_CURRENT_USER, key.Path(), name);
        }
    }
    state.ExclusionList.Add(L"[HKCU]\\from the last scan");

    EXPECT_EQ(FixFoundItems(state), L"Summary: 4 items fixed");
    const std::wstring survivor = ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), L"C");
    EXPECT_EQ(state.ExclusionList.Lines(), std::vector<std::wstring>{survivor});
    base::StringList saved;
    ASSERT_TRUE(saved.LoadFromFile(DataDir + ExclusionsFileName));
    EXPECT_EQ(saved.Lines(), std::vector<std::wstring>{survivor});
    EXPECT_EQ(testsupport::ReadFileBytes(DataDir + ExclusionsFileName).substr(0, 2), "\xFF\xFE")
        << "UTF-16 with a byte-order mark, like the scripts";
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"C"));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"A"));
}

TEST_F(FixTest, WhenEverythingGoesTheExclusionsFileStaysAsItWas) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    MakeSureOfDataDir(state);
    base::StringList old;
    old.Add(L"[HKCU]\\Software\\Old=entry");
    ASSERT_TRUE(old.SaveToFile(DataDir + ExclusionsFileName));
    const std::string before = testsupport::ReadFileBytes(DataDir + ExclusionsFileName);

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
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
        if (++steps == 2) state.Busy = false;  // the user confirms Stop once the first item is backed up
    };

    EXPECT_EQ(FixFoundItems(state), FixCancelledText);
    EXPECT_FALSE(state.Busy);
    EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path()), before);
    EXPECT_TRUE(fixtest::FilesIn(DataDir).empty()) << "neither a fix file nor an undo file is left";
}

// A fix whose registry editor cannot be started, or whose undo file or fix file cannot be saved,
// removes nothing, counts nothing as fixed, leaves "Exclusions.txt" as it was and says why.
TEST_F(FixTest, AFixThatCannotRunRemovesNothingAndSaysWhy) {
    const EditorProcessStart realStart = CreateEditorProcess;
    auto refusedForElevation = [](const wchar_t*, wchar_t*, DWORD, STARTUPINFOW&, PROCESS_INFORMATION&) {
        ::SetLastError(740);
        return FALSE;
    };
    const struct {
        const char* what;
        bool findKey;  // a found key too, backed up with its subtree before the failure
        std::function<void()> arrange;
        std::wstring result;  // the result begins with this
    } cases[] = {
        {"no editor at the import", false, [&] { state.Env.WinDir = dir_.MakeDir(L"NoEditor"); },
         L"Fix failed: the registry editor did not start (error 2)."},
        {"no editor, with a found key", true, [&] { state.Env.WinDir = dir_.MakeDir(L"NoEditor"); },
         L"Fix failed: the registry editor did not start (error 2)."},
        {"elevation required", false, [&] { CreateEditorProcess = refusedForElevation; },
         L"Fix failed: the registry editor needs administrator rights."},
        {"elevation required, with a found key", true, [&] { CreateEditorProcess = refusedForElevation; },
         L"Fix failed: the registry editor needs administrator rights."},
        {"fix file cannot be saved", true, [&] { dir_.MakeDir(L"AppData\\Zentrova\\Zentrova.reg"); },
         L"Fix failed: the fix file could not be saved (error "},
        {"no folder to write into", false,
         [&] {
             // Neither the data folder nor the program folder can be made: a file stands in the way.
             const std::wstring blocker = dir_.MakeFile(L"blocker");
             state.DataDir = blocker + L"\\Zentrova\\";
             Unit0::ProgramDir = blocker + L"\\Program";
         },
         L"Fix failed: the undo file could not be saved (error "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchKey key;
        WriteString(HKEY_CURRENT_USER, key.Path() + L"\\Dead", L"a", L"b");
        WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
        WriteString(HKEY_CURRENT_USER, key.Path(), L"B", L"y");
        scantest::ResetScanState(state);
        state.DataDir = DataDir;
        Unit0::ProgramDir = ProgramDir;
        MakeSureOfDataDir(state);
        base::StringList old;
        old.Add(L"[HKCU]\\Software\\Old=entry");
        ASSERT_TRUE(old.SaveToFile(DataDir + ExclusionsFileName));
        const std::string exclusionsBefore = testsupport::ReadFileBytes(DataDir + ExclusionsFileName);
        FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
        if (c.findKey) FindKey(HKEY_CURRENT_USER, key.Path() + L"\\Dead");
        FindValue(HKEY_CURRENT_USER, key.Path(), L"B");
        const Snapshot before = fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path());
        c.arrange();

        const std::wstring result = FixFoundItems(state);
        CreateEditorProcess = realStart;
        EXPECT_EQ(result.substr(0, c.result.size()), c.result) << ::testing::PrintToString(result);
        EXPECT_FALSE(state.Busy);
        EXPECT_EQ(fixtest::TakeSnapshot(HKEY_CURRENT_USER, key.Path()), before);
        EXPECT_TRUE(state.ExclusionList.Empty()) << "nothing was checked, nothing survived";
        EXPECT_EQ(testsupport::ReadFileBytes(DataDir + ExclusionsFileName), exclusionsBefore);
        EXPECT_EQ(fixtest::FilesIn(DataDir), std::vector<std::wstring>{ExclusionsFileName})
            << "no undo file, fix file or export is left";
        EXPECT_EQ(fixtest::FilesIn(ProgramDir + L"\\"), std::vector<std::wstring>{});
        testsupport::RemoveTree(dir_.Path() + L"AppData");
        ::DeleteFileW((dir_.Path() + L"blocker").c_str());
    }
}

// The undo file is a new file whatever the clock says: when an earlier fix's undo file holds the
// name (the clock was set back, or the hour repeats as summer time ends), it goes under the next
// free copy name, which the undo manager lists and shows; a fix that then fails removes only its
// own file.
TEST_F(FixTest, NoUndoFileIsEverReplacedOrDeleted) {
    testsupport::ScratchKey key;
    MakeSureOfDataDir(state);
    const std::map<std::wstring, std::string> earlier = PlantEarlierUndoFiles(DataDir);
    auto earlierStay = [&] {
        for (const auto& [name, bytes] : earlier) EXPECT_EQ(testsupport::ReadFileBytes(DataDir + name), bytes) << name;
    };
    auto newFiles = [&] {
        std::vector<std::wstring> names;
        for (const std::wstring& name : UndoFiles(DataDir))
            if (!earlier.count(name)) names.push_back(name);
        return names;
    };
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    earlierStay();
    const std::vector<std::wstring> saved = newFiles();
    ASSERT_EQ(saved.size(), 1u);
    const std::wstring copy = saved[0];
    ASSERT_GT(copy.size(), 8u);
    EXPECT_EQ(copy.substr(copy.size() - 8), L" (2).reg");
    EXPECT_EQ(earlier.count(copy.substr(0, copy.size() - 8) + L".reg"), 1u) << "the copy of a taken name";
    Unit2d::UndoState undoState;
    base::StringList listed;
    Unit2d::ListUndoFiles(undoState, listed);
    EXPECT_GE(listed.IndexOf(copy), 0) << "the undo manager lists it";
    EXPECT_EQ(Unit2d::UndoFileLines(copy).Lines(),
              (std::vector<std::wstring>{ScriptHeader, L"", L"[HKEY_CURRENT_USER\\" + key.Path() + L"]",
                                         L"\"A\"=\"x\"", L""}));
    const std::string copyBytes = testsupport::ReadFileBytes(DataDir + copy);

    // A fix that fails after its undo file was saved deletes that file alone.
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    scantest::ResetScanState(state);
    state.DataDir = DataDir;
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    state.Env.WinDir = dir_.MakeDir(L"NoEditor");
    EXPECT_EQ(FixFoundItems(state), L"Fix failed: the registry editor did not start (error 2).");
    earlierStay();
    EXPECT_EQ(newFiles(), std::vector<std::wstring>{copy});
    EXPECT_EQ(testsupport::ReadFileBytes(DataDir + copy), copyBytes);
}

// Wine keeps no merged classes root (it is the machine's classes alone), so the test does by hand
// what Windows does: the fix removes the machine's part, the test removes the user's. The undo
// file names each hive and puts both back byte for byte; nothing goes through the merged view.
TEST_F(FixTest, AClassComesBackInTheHiveThatHeldIt) {
    const std::wstring name = testsupport::UniqueName(L".ztclass");
    const std::wstring valueKey = testsupport::UniqueName(L"ZentrovaProgId");
    const std::wstring wow64 = L"WOW6432Node\\CLSID\\{" + testsupport::UniqueName(L"6E1D2C3B-0000-4000-8000-") + L"}";
    const std::wstring classes = L"Software\\Classes\\";  // of either hive
    struct Cleanup {
        std::vector<std::wstring> keys;
        ~Cleanup() {
            for (const auto& key : keys) {
                testsupport::DeleteKeyTree(HKEY_CURRENT_USER, L"Software\\Classes\\" + key);
                testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + key);
            }
        }
    } cleanup{{name, valueKey, wow64}};
    // The same class in both hives, with values and subkeys of each hive's own.
    WriteString(HKEY_CURRENT_USER, classes + name, L"", L"user's");
    WriteString(HKEY_CURRENT_USER, classes + name, L"Only", L"the user's");
    WriteString(HKEY_CURRENT_USER, classes + name + L"\\shell\\open\\command", L"", L"C:\\Gone\\user.exe \"%1\"");
    WriteString(HKEY_LOCAL_MACHINE, classes + name, L"", L"machine's");
    testsupport::WriteDword(HKEY_LOCAL_MACHINE, classes + name, L"Machine", 1);
    WriteString(HKEY_LOCAL_MACHINE, classes + name + L"\\DefaultIcon", L"", L"C:\\Gone\\machine.ico");
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::wstring tag = root == HKEY_CURRENT_USER ? L"user" : L"machine";
        WriteString(root, classes + valueKey, L"Dead", L"C:\\Gone\\" + tag + L".dll");
        WriteString(root, classes + valueKey, L"Keep", tag);
        WriteString(root, classes + wow64 + L"\\InprocServer32", L"", L"C:\\Gone\\" + tag + L"32.dll");
    }
    FindKey(HKEY_CLASSES_ROOT, name);
    FindValue(HKEY_CLASSES_ROOT, valueKey, L"Dead");
    FindKey(HKEY_CLASSES_ROOT, wow64);
    std::map<std::wstring, Snapshot> before;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const std::wstring& key : {name, valueKey, wow64})
            before[RootName(root) + key] = fixtest::TakeSnapshot(root, classes + key);
    ASSERT_EQ(before[L"HKEY_CURRENT_USER" + name].size(), 6u);
    ASSERT_EQ(before[L"HKEY_LOCAL_MACHINE" + wow64].size(), 2u);

    EXPECT_EQ(FixFoundItems(state), AllFixedText);
    EXPECT_FALSE(testsupport::KeyExists(HKEY_LOCAL_MACHINE, classes + name));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_LOCAL_MACHINE, classes + valueKey, L"Dead"));
    // What Windows removes in the user's hive.
    testsupport::DeleteKeyTree(HKEY_CURRENT_USER, classes + name);
    testsupport::DeleteKeyTree(HKEY_CURRENT_USER, classes + wow64);
    RegUnit::RegRemoveValue(HKEY_CURRENT_USER, classes + valueKey, L"Dead");

    const std::vector<std::wstring> undoFiles = UndoFiles(DataDir);
    ASSERT_EQ(undoFiles.size(), 1u);
    base::StringList undo;
    ASSERT_TRUE(undo.LoadFromFile(DataDir + undoFiles[0]));
    int userKeys = 0;
    for (const std::wstring& line : undo) {
        EXPECT_FALSE(base::StartsWith(line, L"[HKEY_CLASSES_ROOT")) << "nothing through the merged view";
        if (base::StartsWith(line, L"[HKEY_CURRENT_USER\\")) ++userKeys;
    }
    EXPECT_EQ(userKeys, 4 + 1 + 2) << "each hive's own keys";
    ApplyTheUndoFile(DataDir);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const std::wstring& key : {name, valueKey, wow64})
            EXPECT_EQ(fixtest::TakeSnapshot(root, classes + key), before[RootName(root) + key]) << RootName(root) << key;
}

TEST(FixResult, OnlyCheckedItemsThatWentCountAsFixed) {
    EXPECT_EQ(FixResultText(5, 0, 0), AllFixedText);
    EXPECT_EQ(FixResultText(5, 1, 0), L"Summary: 4 items fixed");
    EXPECT_EQ(FixResultText(1, 1, 0), L"Summary: 0 items fixed");
    EXPECT_EQ(FixResultText(5, 0, 2), L"Summary: 3 items fixed, 2 not checked (stopped)");
    EXPECT_EQ(FixResultText(5, 1, 4), L"Summary: 0 items fixed, 4 not checked (stopped)");
    using F = FixFault;
    EXPECT_EQ(FixResultText(5, 3, 0, {F::None, F::EntryNotRead, F::LinkBelow, F::None, F::LinkBelow}),
              L"Summary: 2 items fixed, 3 left out (registry link, unreadable)");
    EXPECT_EQ(FixResultText(6, 2, 1, {F::None, F::None, F::None, F::NameNotWritable, F::None, F::None}),
              L"Summary: 3 items fixed, 1 not checked (stopped), 1 left out (name an undo file cannot hold)");
}

// A Stop confirmed while the found items are checked after the import: the items not checked are
// neither counted as fixed nor written into "Exclusions.txt".
TEST_F(FixTest, AStopDuringTheExclusionTestCountsOnlyTheCheckedItems) {
    const struct {
        int stopAtStep;  // steps 1 to 4 back up the four items, steps 5 to 8 check them
        bool survivor;   // the second item is left by the import
        const wchar_t* result;
    } cases[] = {
        {7, true, L"Summary: 1 items fixed, 2 not checked (stopped)"},
        {8, false, L"Summary: 3 items fixed, 1 not checked (stopped)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopAtStep);
        testsupport::ScratchKey key;
        scantest::ResetScanState(state);
        for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) {
            WriteString(HKEY_CURRENT_USER, key.Path(), name, L"x");
            if (c.survivor && std::wstring(name) == L"B") {
                state.FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), name));  // no block
                ++state.StartupCount;
                state.TotalCount = SumOfCounters(state);
            } else {
                FindValue(HKEY_CURRENT_USER, key.Path(), name);
            }
        }
        int steps = 0;
        ui::App().OnProcessMessages = [&] {
            if (++steps == c.stopAtStep) state.Busy = false;
        };

        EXPECT_EQ(FixFoundItems(state), c.result);
        ui::App().OnProcessMessages = nullptr;
        EXPECT_EQ(steps, 8);
        const std::vector<std::wstring> survivors =
            c.survivor ? std::vector<std::wstring>{ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), L"B")}
                       : std::vector<std::wstring>{};
        EXPECT_EQ(state.ExclusionList.Lines(), survivors);
        EXPECT_EQ(testsupport::FileExists(DataDir + ExclusionsFileName), c.survivor);
        EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"D")) << "the import ran whole";
        ::DeleteFileW((DataDir + ExclusionsFileName).c_str());
    }
}

// "Exclusions.txt" keeps a name outside the ANSI code page, so the next scan skips its entry.
TEST_F(FixTest, AnExcludedNameOutsideTheAnsiCodePageStaysExcluded) {
    const std::wstring runKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::wstring name = testsupport::UniqueName(L"zt\u4E2D\u0416");
    scantest::Planted planted;
    planted.String(HKEY_CURRENT_USER, runKey, name, L"C:\\nowhere\\gone.exe");
    ScanRun(state, HKEY_CURRENT_USER);
    ASSERT_EQ(scantest::FindingsWith(state, name).size(), 1u);
    state.TotalCount = SumOfCounters(state);
    StartFixScript(state);  // the entry survives the fix: the script does not remove it

    FixFoundItems(state);
    ASSERT_TRUE(state.ExclusionList.IndexOf(ValueItem(HKEY_CURRENT_USER, L"\\" + runKey, name)) >= 0);

    // The next scan starts from the saved file.
    scantest::ResetScanState(state);
    ASSERT_TRUE(state.ExclusionList.LoadFromFile(DataDir + ExclusionsFileName));
    ScanRun(state, HKEY_CURRENT_USER);
    EXPECT_TRUE(scantest::FindingsWith(state, name).empty());
}

TEST_F(FixTest, WithoutADataFolderTheFilesGoIntoTheProgramFolder) {
    testsupport::ScratchKey key;
    WriteString(HKEY_CURRENT_USER, key.Path(), L"A", L"x");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"B", L"y");
    FindValue(HKEY_CURRENT_USER, key.Path(), L"A");
    state.FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path(), L"B"));  // survives the fix
    ++state.StartupCount;
    state.TotalCount = SumOfCounters(state);
    state.DataDir = dir_.MakeFile(L"blocker") + L"\\Zentrova\\";  // a file stands where a folder must be

    EXPECT_EQ(FixFoundItems(state), L"Summary: 1 items fixed");
    const std::wstring programFolder = ProgramDir + L"\\";
    EXPECT_EQ(state.DataDir, programFolder);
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
        state.FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + event + entry));
        ++state.HelpSoundCount;
    }
    // Only the ".Current" sound is cleared by the script.
    for (const auto& line : DefaultValueDeletionBlock(HKEY_CURRENT_USER, L"\\" + event + L"\\.Current"))
        state.FixList.Add(line);
    state.FixList.Add(L"");
    state.TotalCount = SumOfCounters(state);

    EXPECT_EQ(FixFoundItems(state), L"Summary: 1 items fixed");
    EXPECT_EQ(state.ExclusionList.Lines(),
              std::vector<std::wstring>{KeyItem(HKEY_CURRENT_USER, L"\\" + event + L"\\.Default")});
    EXPECT_TRUE(testsupport::KeyExists(HKEY_CURRENT_USER, event + L"\\.Current"));
    EXPECT_FALSE(testsupport::ValueExists(HKEY_CURRENT_USER, event + L"\\.Current", L""));
}

TEST_F(FixTest, TheExclusionTestCreatesNoKeys) {
    testsupport::ScratchKey key;
    const std::wstring event = L"AppEvents\\Schemes\\Apps\\.Default\\" + testsupport::UniqueName(L"event");
    state.FoundList.Add(ValueItem(HKEY_CURRENT_USER, L"\\" + key.Path() + L"\\RemovedWithItsKey", L"AppID"));
    state.FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + event + L"\\.Current"));
    state.FoundList.Add(KeyItem(HKEY_CURRENT_USER, L"\\" + key.Path() + L"\\Gone"));

    UpdateExclusions(state);
    EXPECT_TRUE(state.ExclusionList.Empty());
    EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, key.Path() + L"\\RemovedWithItsKey"));
    EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, event));
    EXPECT_FALSE(testsupport::FileExists(DataDir + ExclusionsFileName));
}

TEST_F(FixTest, TheEditorStillWorksWhereTheRedirectionIsSwitchedAroundIt) {
    testsupport::ScratchKey key;
    state.Env.IsWow64 = true;  // the redirection calls run; on a 64-bit process they change nothing
    MakeSureOfDataDir(state);
    base::StringList script;
    StartScript(script);
    script.Add(L"[HKEY_CURRENT_USER\\" + key.Path() + L"]");
    script.Add(L"\"Imported\"=\"yes\"");
    script.Add(L"");
    ASSERT_TRUE(SaveScript(script, DataDir + L"x.reg"));

    EXPECT_TRUE(RunRegedit(state, L"/s " + QuoteArgument(DataDir + L"x.reg")).Finished);
    EXPECT_TRUE(testsupport::ValueExists(HKEY_CURRENT_USER, key.Path(), L"Imported"));
}
