/*
 * Checks the helpers that name a found registry entry and write the script lines that delete it.
 * An item uses a short root tag such as [HKLM], and a script block uses the full root name. The
 * tests cover escaping, parsing an item back into its parts, the rule for which entries can be
 * reported, and adding a finding to the found list, the fix script and a counter in one call. They
 * also cover exclusion matching, the Busy-guarded name loop, and writing a value of each type as a
 * script line.
 */
#include <gtest/gtest.h>

#include "registry/FoundItems.h"

using namespace Unit2a;

// The item joins key and value name with "=". The value block is a key header followed by the
// escaped value name with "=-". A key block is a single "[-…]" line, and a default value is
// deleted with "@=-".
TEST(FoundItems, ItemsAndBlocksNameTheEntry) {
    const std::wstring key = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    EXPECT_EQ(ValueItem(HKEY_LOCAL_MACHINE, key, L"C:\\App\\old.dll"),
              L"[HKLM]\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs=C:\\App\\old.dll");
    EXPECT_EQ(ValueDeletionBlock(HKEY_LOCAL_MACHINE, key, L"C:\\App\\old.dll"),
              (std::vector<std::wstring>{L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]",
                                         L"\"C:\\\\App\\\\old.dll\"=-"}));
    EXPECT_EQ(KeyItem(HKEY_CLASSES_ROOT, L"\\.xyz"), L"[HKCR]\\.xyz");
    EXPECT_EQ(KeyDeletionBlock(HKEY_CURRENT_USER, L"\\Software\\A"),
              (std::vector<std::wstring>{L"[-HKEY_CURRENT_USER\\Software\\A]"}));
    EXPECT_EQ(DefaultValueDeletionBlock(HKEY_CURRENT_USER, L"\\AppEvents\\x\\.Current"),
              (std::vector<std::wstring>{L"[HKEY_CURRENT_USER\\AppEvents\\x\\.Current]", L"@=-"}));
}

// Each backslash is doubled and each quote gets a backslash in front, so "C:\P" inside quotes
// becomes \"C:\\P.
TEST(FoundItems, ScriptNamesEscapeBackslashesAndQuotes) {
    EXPECT_EQ(EscapeScriptText(L"a\\d"), L"a\\\\d");
    EXPECT_EQ(EscapeScriptText(L"say \"hi\""), L"say \\\"hi\\\"");
    EXPECT_EQ(EscapeScriptText(L"\"C:\\P\\a.exe\" /x"), L"\\\"C:\\\\P\\\\a.exe\\\" /x");
}

TEST(FoundItems, ParsingSplitsAtTheFirstEquals) {
    // Only the first "=" ends the key path, so a value name may itself hold "=", as in
    // name=with=equals.
    ParsedItem value = ParseFoundItem(L"[HKCU]\\Software\\Run=name=with=equals");
    ASSERT_TRUE(value.Valid);
    EXPECT_EQ(value.Root, HKEY_CURRENT_USER);
    EXPECT_EQ(value.RootName, L"HKEY_CURRENT_USER");
    EXPECT_EQ(value.KeyPath, L"\\Software\\Run");
    EXPECT_TRUE(value.IsValue);
    EXPECT_EQ(value.ValueName, L"name=with=equals");

    ParsedItem key = ParseFoundItem(L"[HKCR]CLSID\\{x}");
    ASSERT_TRUE(key.Valid);
    EXPECT_FALSE(key.IsValue);
    EXPECT_EQ(key.KeyPath, L"\\CLSID\\{x}") << "a missing leading backslash is put in front";

    // A trailing "=" with nothing after it names the default value, whose name is empty.
    ParsedItem defaultValue = ParseFoundItem(L"[HKLM]\\Software\\A=");
    EXPECT_TRUE(defaultValue.IsValue);
    EXPECT_EQ(defaultValue.ValueName, L"");

    EXPECT_FALSE(ParseFoundItem(L"[hklm]\\Software").Valid) << "the tag compares exactly";
    EXPECT_FALSE(ParseFoundItem(L"").Valid);
}

// A key path holding "=" cannot be parsed back, because parsing would split the path there. A
// value name may hold "=" and stay reportable. A CR, an LF or an embedded NUL in either part makes
// the entry unreportable.
TEST(FoundItems, EntriesThatCannotBeNamedExactlyAreNotReportable) {
    EXPECT_TRUE(IsReportable(L"\\Software\\A", L"C:\\x=y"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A=B"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A\nB"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A", L"line\rbreak"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A", std::wstring(L"nul\0x", 5)));
}

TEST(FoundItems, AppendFindingKeepsItemsAndBlocksInStep) {
    CleanerState state;
    // StartFixScript gives FixList its header and one empty line. Each AppendFinding then adds the
    // item, bumps the counter it is given, and appends the block plus one empty line.
    StartFixScript(state);
    state.FoundList.Clear();
    ZeroCounters(state);
    AppendFinding(state, state.SharedDllCount, L"[HKLM]\\K=v", ValueDeletionBlock(HKEY_LOCAL_MACHINE, L"\\K", L"v"));
    AppendFinding(state, state.ExtensionCount, L"[HKCR]\\.x", KeyDeletionBlock(HKEY_CLASSES_ROOT, L"\\.x"));
    EXPECT_EQ(state.SharedDllCount, 1);
    EXPECT_EQ(state.ExtensionCount, 1);
    EXPECT_EQ(SumOfCounters(state), 2);
    EXPECT_EQ(state.FoundList.Lines(), (std::vector<std::wstring>{L"[HKLM]\\K=v", L"[HKCR]\\.x"}));
    EXPECT_EQ(state.FixList.Lines(), (std::vector<std::wstring>{ScriptHeader, L"", L"[HKEY_LOCAL_MACHINE\\K]",
                                                                L"\"v\"=-", L"", L"[-HKEY_CLASSES_ROOT\\.x]", L""}));
    state.ExclusionList.Clear();
    // Matching ignores letter case, as "[hkcr]\.X" matches "[HKCR]\.x", but it does not trim
    // spaces.
    state.ExclusionList.Add(L"[hkcr]\\.X");
    EXPECT_TRUE(IsExcluded(state, L"[HKCR]\\.x"));
    EXPECT_FALSE(IsExcluded(state, L"[HKCR]\\.x "));
}

// The empty name at index 1 never reaches the callback. Once the callback clears Busy, no further
// name is handed on, so "c" and "dd" are skipped. With 2 as the last argument, only "bb" and "dd"
// are handed on.
TEST(FoundItems, ForEachNameStepsThroughEveryNameAndStopsTestingWhenBusyClears) {
    base::StringList names;
    for (const wchar_t* n : {L"a", L"", L"bb", L"c", L"dd"}) names.Add(n);
    std::vector<std::wstring> seen;
    CleanerState state;
    state.Busy = true;
    ForEachName(state, names, [&](const std::wstring& name) {
        seen.push_back(name);
        if (name == L"bb") state.Busy = false;
    });
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"bb"}));
    seen.clear();
    state.Busy = true;
    ForEachName(
        state, names, [&](const std::wstring& name) { seen.push_back(name); }, 2);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"bb", L"dd"}));
    // Busy is left clear once the test ends.
    state.Busy = false;
}

namespace {

// Each int is cut to its low byte.
std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values) bytes.push_back(static_cast<BYTE>(v));
    return bytes;
}

// The bytes of a text as the registry stores it, with extra NULs after it (a string's terminator,
// a multi-string's end).
std::vector<BYTE> TextBytes(const std::wstring& text, int nuls = 1) {
    // Each UTF-16 unit is stored low byte first, so "a" plus one NUL gives 61,00,00,00.
    std::vector<BYTE> bytes;
    for (wchar_t c : text + std::wstring(static_cast<size_t>(nuls), L'\0')) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

}  // namespace

// A REG_SZ is written as a quoted string only when its bytes are exactly the text plus one
// terminator with no CR or LF. Any other REG_SZ, and every REG_EXPAND_SZ here, is written as
// hex(1) or hex(2) bytes. A four-byte DWORD becomes dword: with eight upper-case digits, and other
// lengths become hex(4). REG_BINARY uses "hex:", and any other type uses hex(type) in lower-case
// hex, such as b or 12345.
TEST(ScriptValueLines, WriteEveryTypeSoThatItsTypeAndBytesComeBack) {
    // Bytes 0 to 59 exercise the wrapping. The first line "Bin"=hex: is 10 characters, and 23
    // bytes of three characters each bring it to 79, past 77, so it breaks. Each continuation line
    // starts with two spaces and holds 25 bytes, which is exactly 77 characters. The last 12 bytes
    // end without a comma or backslash.
    std::vector<BYTE> sixty;
    for (int i = 0; i < 60; ++i) sixty.push_back(static_cast<BYTE>(i));
    const struct {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"Run", REG_SZ, TextBytes(L"\"C:\\Program Files\\App\\app.exe\" /min"),
         {L"\"Run\"=\"\\\"C:\\\\Program Files\\\\App\\\\app.exe\\\" /min\""}},
        {L"C:\\App\\old.dll", REG_SZ, TextBytes(L""), {L"\"C:\\\\App\\\\old.dll\"=\"\""}},
        {L"say \"hi\"", REG_SZ, TextBytes(L"x"), {L"\"say \\\"hi\\\"\"=\"x\""}},
        // Strings whose bytes the quoted form would change are written as they are stored.
        {L"Lines", REG_SZ, TextBytes(L"a\r\nb"), {L"\"Lines\"=hex(1):61,00,0D,00,0A,00,62,00,00,00"}},
        {L"Unended", REG_SZ, TextBytes(L"ab", 0), {L"\"Unended\"=hex(1):61,00,62,00"}},
        {L"TwoEnds", REG_SZ, TextBytes(L"a", 2), {L"\"TwoEnds\"=hex(1):61,00,00,00,00,00"}},
        {L"Nothing", REG_SZ, {}, {L"\"Nothing\"=hex(1):"}},
        {L"Odd", REG_SZ, Bytes({0x61, 0, 0}), {L"\"Odd\"=hex(1):61,00,00"}},
        {L"Exp", REG_EXPAND_SZ, TextBytes(L"%A%\\x"), {L"\"Exp\"=hex(2):25,00,41,00,25,00,5C,00,78,00,00,00"}},
        {L"Number", REG_DWORD, Bytes({26, 0, 0, 0}), {L"\"Number\"=dword:0000001A"}},
        {L"Big", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), {L"\"Big\"=dword:FFFFFFFF"}},
        {L"Short", REG_DWORD, Bytes({1, 2}), {L"\"Short\"=hex(4):01,02"}},
        {L"Bytes", REG_BINARY, Bytes({1, 171}), {L"\"Bytes\"=hex:01,AB"}},
        {L"Empty", REG_BINARY, {}, {L"\"Empty\"=hex:"}},
        {L"Multi", REG_MULTI_SZ, TextBytes(std::wstring(L"a\0b", 3), 2), {L"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00"}},
        {L"Quad", REG_QWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0xAB}), {L"\"Quad\"=hex(b):01,00,00,00,00,00,00,AB"}},
        {L"None", REG_NONE, Bytes({1}), {L"\"None\"=hex(0):01"}},
        {L"NoneEmpty", REG_NONE, {}, {L"\"NoneEmpty\"=hex(0):"}},
        {L"BigEndian", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 0, 1}), {L"\"BigEndian\"=hex(5):00,00,00,01"}},
        {L"OwnType", 0x12345, Bytes({15}), {L"\"OwnType\"=hex(12345):0F"}},
        // Wrapped as the registry editor wraps: a line ends once it reaches 77 characters.
        {L"Bin", REG_BINARY, sixty,
         {L"\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,16,\\",
          L"  17,18,19,1A,1B,1C,1D,1E,1F,20,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D,2E,2F,\\",
          L"  30,31,32,33,34,35,36,37,38,39,3A,3B"}},
    };
    // The value name is printed when a case fails.
    for (const auto& c : cases) EXPECT_EQ(ScriptValueLines(c.name, c.type, c.data), c.lines) << c.name;
}
