#include <gtest/gtest.h>

#include "registry/FoundItems.h"

using namespace Unit2a;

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

TEST(FoundItems, ScriptNamesEscapeBackslashesAndQuotes) {
    EXPECT_EQ(EscapeScriptText(L"a\\d"), L"a\\\\d");
    EXPECT_EQ(EscapeScriptText(L"say \"hi\""), L"say \\\"hi\\\"");
    EXPECT_EQ(EscapeScriptText(L"\"C:\\P\\a.exe\" /x"), L"\\\"C:\\\\P\\\\a.exe\\\" /x");
}

TEST(FoundItems, ParsingSplitsAtTheFirstEquals) {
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

    ParsedItem defaultValue = ParseFoundItem(L"[HKLM]\\Software\\A=");
    EXPECT_TRUE(defaultValue.IsValue);
    EXPECT_EQ(defaultValue.ValueName, L"");

    EXPECT_FALSE(ParseFoundItem(L"[hklm]\\Software").Valid) << "the tag compares exactly";
    EXPECT_FALSE(ParseFoundItem(L"").Valid);
}

TEST(FoundItems, EntriesThatCannotBeNamedExactlyAreNotReportable) {
    EXPECT_TRUE(IsReportable(L"\\Software\\A", L"C:\\x=y"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A=B"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A\nB"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A", L"line\rbreak"));
    EXPECT_FALSE(IsReportable(L"\\Software\\A", std::wstring(L"nul\0x", 5)));
}

TEST(FoundItems, AppendFindingKeepsItemsAndBlocksInStep) {
    StartFixScript();
    FoundList.Clear();
    ZeroCounters();
    AppendFinding(SharedDllCount, L"[HKLM]\\K=v", ValueDeletionBlock(HKEY_LOCAL_MACHINE, L"\\K", L"v"));
    AppendFinding(ExtensionCount, L"[HKCR]\\.x", KeyDeletionBlock(HKEY_CLASSES_ROOT, L"\\.x"));
    EXPECT_EQ(SharedDllCount, 1);
    EXPECT_EQ(ExtensionCount, 1);
    EXPECT_EQ(SumOfCounters(), 2);
    EXPECT_EQ(FoundList.Lines(), (std::vector<std::wstring>{L"[HKLM]\\K=v", L"[HKCR]\\.x"}));
    EXPECT_EQ(FixList.Lines(), (std::vector<std::wstring>{ScriptHeader, L"", L"[HKEY_LOCAL_MACHINE\\K]", L"\"v\"=-",
                                                          L"", L"[-HKEY_CLASSES_ROOT\\.x]", L""}));
    ExclusionList.Clear();
    ExclusionList.Add(L"[hkcr]\\.X");
    EXPECT_TRUE(IsExcluded(L"[HKCR]\\.x"));
    EXPECT_FALSE(IsExcluded(L"[HKCR]\\.x "));
}

TEST(FoundItems, ForEachNameStepsThroughEveryNameAndStopsTestingWhenBusyClears) {
    base::StringList names;
    for (const wchar_t* n : {L"a", L"", L"bb", L"c", L"dd"}) names.Add(n);
    std::vector<std::wstring> seen;
    Busy = true;
    ForEachName(names, [&](const std::wstring& name) {
        seen.push_back(name);
        if (name == L"bb") Busy = false;
    });
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"a", L"bb"}));
    seen.clear();
    Busy = true;
    ForEachName(names, [&](const std::wstring& name) { seen.push_back(name); }, 2);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"bb", L"dd"}));
    Busy = false;
}
