// A key held open for reading answers every read as the registry routine of the same name answers
// for the full path: below keys with no, few and many subkeys, in any letter case, for missing
// keys, for paths that do not open from a key, for keys the user may only read, and below a key
// the user may not read at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "shared/RegKeyReader.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace RegUnit;
using testsupport::CreateKey;
using testsupport::WriteDword;
using testsupport::WriteString;

namespace {

// Compares every read of the reader with the routine on the full path.
void ExpectSameAsRoutines(const KeyReader& reader, const std::vector<std::wstring>& subKeys,
                          const std::vector<std::wstring>& names) {
    const HKEY root = reader.Root();
    for (const auto& subKey : subKeys) {
        SCOPED_TRACE(base::ToAnsi(reader.Path() + L" : " + subKey));
        const std::wstring path = reader.SubPath(subKey);
        const bool exists = RegKeyExists(root, path);
        EXPECT_EQ(reader.KeyExists(subKey), exists);
        EXPECT_EQ(reader.KeyWritable(subKey), RegKeyWritable(root, path));
        for (const auto& name : names) {
            const std::wstring value = RegReadString(root, path, name);
            EXPECT_EQ(reader.ReadString(subKey, name), value);
            const std::optional<std::wstring> ifExists = reader.ReadStringIfKeyExists(subKey, name);
            EXPECT_EQ(ifExists.value_or(L"(no key)"), exists ? value : L"(no key)");
        }
    }
    base::StringList keys, values, expected;
    EXPECT_EQ(reader.GetKeyNames(keys), RegGetKeyNames(root, reader.Path(), expected));
    EXPECT_EQ(keys.Text(), expected.Text());
    EXPECT_EQ(reader.GetValueNames(values), RegGetValueNames(root, reader.Path(), expected));
    EXPECT_EQ(values.Text(), expected.Text());
    EXPECT_EQ(reader.HasSubKeys(), RegHasSubKeys(root, reader.Path()));
    for (const auto& name : names) EXPECT_EQ(reader.ReadInteger(name), RegReadInteger(root, reader.Path(), name));
}

}  // namespace

TEST(RegKeyReader, EveryReadGivesWhatTheRoutineGivesForTheFullPath) {
    const std::wstring base = L"SOFTWARE\\" + testsupport::UniqueName(L"ZentrovaReader");
    const HKEY LM = HKEY_LOCAL_MACHINE;
    WriteString(LM, base, L"", L"default");
    WriteString(LM, base, L"AppId", L" {app} ");
    WriteString(LM, base, L"expand", L"%SystemRoot%\\a.dll", REG_EXPAND_SZ);
    WriteDword(LM, base, L"number", 0xFFFFFFFF);
    CreateKey(LM, base + L"\\none");
    // A few subkeys are listed once and asked by name; many are asked one by one.
    WriteString(LM, base + L"\\few\\InprocServer32", L"", L"C:\\a.dll");
    WriteString(LM, base + L"\\few\\ProgID", L"", L"a.b");
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) CreateKey(LM, base + L"\\many\\" + name);
    // A single subkey is named by the first open that finds it, or listed after a miss.
    WriteString(LM, base + L"\\one\\InprocServer32", L"", L"C:\\c.dll");
    WriteString(LM, base + L"\\many\\LocalServer32", L"", L"C:\\b.exe /x");
    WriteString(LM, base + L"\\locked", L"", L"kept");
    // A key the user may not read at all, with a key below it that everyone may read.
    WriteString(LM, base + L"\\hidden\\inner", L"", L"seen");
    WriteString(LM, base + L"\\hidden", L"AppId", L"unseen");
    {
        testsupport::ReadOnlyKey locked(LM, base + L"\\locked");
        ASSERT_TRUE(locked.Enforced());
        ASSERT_TRUE(testsupport::SetKeyAccess(LM, base + L"\\hidden\\inner", L"D:P(A;;KA;;;WD)"));
        ASSERT_TRUE(testsupport::SetKeyAccess(LM, base + L"\\hidden", L"D:P(D;;KR;;;WD)(A;;KA;;;WD)"));
        ASSERT_EQ(RegReadString(LM, base + L"\\hidden", L"AppId"), L"");
        ASSERT_EQ(RegReadString(LM, base + L"\\hidden\\inner", L""), L"seen");

        const std::vector<std::wstring> names = {L"", L"AppId", L"expand", L"number", L"missing"};
        const KeyReader reader(LM, L"\\" + base);
        ExpectSameAsRoutines(reader, {L"", L"none", L"few", L"few\\InprocServer32", L"FEW\\inprocserver32",
                                      L"few\\TypeLib", L"many\\LocalServer32", L"many\\d", L"many\\e", L"missing",
                                      L"missing\\deeper", L"locked", L"hidden", L"hidden\\inner", L"\\few",
                                      L"few\\\\ProgID", L"few\\", L"none\\x"},
                             names);
        const KeyReader few(reader, L"few");
        ExpectSameAsRoutines(few, {L"", L"InprocServer32", L"PROGID", L"TypeLib", L"LocalServer32"}, names);
        const KeyReader oneFoundFirst(reader, L"one");
        ExpectSameAsRoutines(oneFoundFirst, {L"INPROCSERVER32", L"TypeLib", L"InprocServer32\\x", L"", L"LocalServer32"},
                             names);
        const KeyReader oneMissedFirst(reader, L"one");
        ExpectSameAsRoutines(oneMissedFirst, {L"TypeLib", L"typelib", L"LocalServer32", L"InprocServer32", L"x\\y"},
                             names);
        const KeyReader oneItselfFirst(reader, L"one");
        ExpectSameAsRoutines(oneItselfFirst, {L"", L"InprocServer32", L"TypeLib"}, names);
        const KeyReader many(reader, L"many");
        ExpectSameAsRoutines(many, {L"", L"LocalServer32", L"a", L"TypeLib"}, names);
        const KeyReader hidden(reader, L"hidden");
        ExpectSameAsRoutines(hidden, {L"", L"inner", L"other"}, names);
        const KeyReader missing(reader, L"missing");
        ExpectSameAsRoutines(missing, {L"", L"deeper"}, names);
        const KeyReader locked2(reader, L"locked");
        ExpectSameAsRoutines(locked2, {L""}, names);

        // Under HKEY_CURRENT_USER every key counts as writable, as the routine says.
        const KeyReader user(HKEY_CURRENT_USER, L"Software\\ZentrovaTests\\missing");
        EXPECT_TRUE(user.KeyWritable(L"a"));
        ASSERT_TRUE(testsupport::SetKeyAccess(LM, base + L"\\hidden", L"D:P(A;;KA;;;WD)"));
    }
    testsupport::DeleteKeyTree(LM, base);
}
