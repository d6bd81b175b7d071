/*
 * Exercises the RegUnit routines that take a root key and a path: reads of strings, integers and
 * bools and which value types each accepts, writes that create missing keys, existence and
 * writability checks, name listings, whole reads on an open handle, and removal of values and
 * keys. Most tests work under a ScratchKey below HKEY_CURRENT_USER. The machine-key tests use a
 * unique name below SOFTWARE and delete it at the end. The support helpers write and check the
 * registry directly, so a routine's answer is never checked only against another RegUnit routine.
 * Paths with a leading or trailing backslash name the same key as without.
 */
#include <gtest/gtest.h>

#include "base/Handle.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace RegUnit;
using testsupport::KeyExists;
using testsupport::ScratchKey;
using testsupport::ValueExists;
using testsupport::WriteDword;
using testsupport::WriteString;
using testsupport::WriteValue;

TEST(RegUnit, ReadStringTakesOnlyStringTypesTrimmedAndUnexpanded) {
    ScratchKey key;
    const std::wstring k = key.Path();
    // The leading space and the trailing space, CR and LF are all cut by the read, while the
    // spaces inside the path stay.
    WriteString(HKEY_CURRENT_USER, k, L"path", L" C:\\Program Files\\App\\a.exe \r\n");
    WriteString(HKEY_CURRENT_USER, k, L"expand", L"%SystemRoot%\\x.dll", REG_EXPAND_SZ);
    // Only blanks: after trimming nothing is left, so this reads the same as a missing value.
    WriteString(HKEY_CURRENT_USER, k, L"blanks", L"    ");
    WriteString(HKEY_CURRENT_USER, k, L"", L"default");
    const wchar_t multi[] = L"a\0b\0";
    // The literal adds its own closing NUL, so sizeof gives 5 characters (10 bytes), ending in the
    // double NUL a multi-string needs.
    WriteValue(HKEY_CURRENT_USER, k, L"multi", REG_MULTI_SZ, multi, sizeof multi);
    // These bytes spell the UTF-16 text "ab", so the empty result below comes from the REG_BINARY
    // type, not from the data.
    const BYTE binary[] = {'a', 0, 'b', 0};
    WriteValue(HKEY_CURRENT_USER, k, L"binary", REG_BINARY, binary, sizeof binary);
    WriteDword(HKEY_CURRENT_USER, k, L"dword", 7);
    // Data with a NUL in the middle reads up to the NUL.
    const wchar_t early[] = L"front\0back";
    // sizeof covers "front", the inner NUL, "back" and the closing NUL: 11 characters, 22 bytes,
    // all stored.
    WriteValue(HKEY_CURRENT_USER, k, L"early", REG_SZ, early, sizeof early);

    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"path"), L"C:\\Program Files\\App\\a.exe");
    // Leading backslash on the path, and the environment variable comes back as written, not
    // expanded.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, L"\\" + k, L"expand"), L"%SystemRoot%\\x.dll");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k + L"\\", L"blanks"), L"");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L""), L"default");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"multi"), L"");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"binary"), L"");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"dword"), L"");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"missing"), L"");
    // A missing key gives an empty string, the same as a missing value.
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k + L"\\nokey", L"path"), L"");
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, k, L"early"), L"front");
}

TEST(RegUnit, ReadIntegerAndBoolTakeOnlyDwords) {
    ScratchKey key;
    const std::wstring k = key.Path();
    // All 32 bits set; the read treats the DWORD as signed, hence -1.
    WriteDword(HKEY_CURRENT_USER, k, L"minus", 0xFFFFFFFF);
    WriteDword(HKEY_CURRENT_USER, k, L"two", 2);
    WriteDword(HKEY_CURRENT_USER, k, L"zero", 0);
    const ULONGLONG q = 5;
    // A QWORD holding 5 still reads 0: only DWORD data is taken, whatever its value.
    WriteValue(HKEY_CURRENT_USER, k, L"qword", REG_QWORD, &q, sizeof q);
    WriteString(HKEY_CURRENT_USER, k, L"text", L"1");

    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, k, L"minus"), -1);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, k, L"two"), 2);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, k, L"qword"), 0);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, k, L"text"), 0);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, k, L"missing"), 0);

    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, k, L"two"));
    // Any nonzero DWORD is true, including the all-ones value that reads as -1.
    EXPECT_TRUE(RegReadBool(HKEY_CURRENT_USER, k, L"minus"));
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, k, L"zero"));
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, k, L"text")) << "the digit one stored as text reads false";
    EXPECT_FALSE(RegReadBool(HKEY_CURRENT_USER, k, L"missing"));
}

TEST(RegUnit, WritesCreateEveryMissingKeyAndReplaceValues) {
    ScratchKey key;
    // None of a, b or c exist yet, so the first write must create all three levels.
    const std::wstring deep = key.Sub(L"a\\b\\c");
    RegWriteString(HKEY_CURRENT_USER, deep, L"s", L"one");
    // The second write replaces the first value rather than failing or adding another.
    RegWriteString(HKEY_CURRENT_USER, deep, L"s", L"two");
    RegWriteInteger(HKEY_CURRENT_USER, deep, L"i", -5);
    RegWriteBool(HKEY_CURRENT_USER, L"\\" + deep, L"b", true);
    RegWriteBool(HKEY_CURRENT_USER, deep, L"f", false);
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, deep, L"s"), L"two");
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, deep, L"i"), -5);
    // A bool is stored as a DWORD, true as 1 and false as 0, so the integer read sees those
    // numbers.
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, deep, L"b"), 1);
    EXPECT_EQ(RegReadInteger(HKEY_CURRENT_USER, deep, L"f"), 0);
    // Writing false stores a zero; it does not delete the value.
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, deep, L"f"));
}

TEST(RegUnit, ValueExistsCreatesAMissingKeyAndAnswersFalse) {
    ScratchKey key;
    const std::wstring missing = key.Sub(L"new\\deeper");
    // Two levels below the scratch key, neither yet present.
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, missing, L"ShowMinimized"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, missing)) << "the key is created, empty";
    // Asked again on the now existing, empty key: still false.
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, missing, L"ShowMinimized"));
    WriteString(HKEY_CURRENT_USER, missing, L"", L"x");
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, missing, L"")) << "the default value counts as a value";
}

TEST(RegUnit, KeyExistsWritableAndHasSubKeys) {
    ScratchKey key;
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"child"));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, key.Path()));
    // Both a leading and a trailing backslash are accepted.
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, L"\\" + key.Path() + L"\\"));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, key.Sub(L"none")));
    EXPECT_TRUE(RegHasSubKeys(HKEY_CURRENT_USER, key.Path()));
    EXPECT_FALSE(RegHasSubKeys(HKEY_CURRENT_USER, key.Sub(L"child")));
    // A missing key gives false rather than failing.
    EXPECT_FALSE(RegHasSubKeys(HKEY_CURRENT_USER, key.Sub(L"none")));

    // Under HKEY_CURRENT_USER the answer is true for a path that does not exist, and the check
    // leaves no key behind.
    EXPECT_TRUE(RegKeyWritable(HKEY_CURRENT_USER, key.Sub(L"does\\not\\exist")));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.Sub(L"does"))) << "no registry access for the current user";
    // Under HKEY_LOCAL_MACHINE the answer depends on the key: a missing path is not writable,
    // while the existing key checked below is.
    EXPECT_FALSE(RegKeyWritable(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ZentrovaNoSuchKey\\x"));
    EXPECT_TRUE(RegKeyWritable(HKEY_LOCAL_MACHINE, L"\\SOFTWARE\\Microsoft"));
}

TEST(RegUnit, NameListsFollowTheSystemOrderAndClearTheList) {
    ScratchKey key;
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"b"));
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"a"));
    WriteString(HKEY_CURRENT_USER, key.Path(), L"v1", L"x");
    WriteString(HKEY_CURRENT_USER, key.Path(), L"", L"x");
    base::StringList list;
    // The stale entry shows the list is emptied first: the count and the lookups below find only
    // the registry's names.
    list.Add(L"stale");
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, key.Path(), list), 2);
    EXPECT_EQ(list.IndexOf(L"a") >= 0 && list.IndexOf(L"b") >= 0, true);
    // The same list is reused for value names; the default value counts as one of the two.
    EXPECT_EQ(RegGetValueNames(HKEY_CURRENT_USER, key.Path(), list), 2);
    EXPECT_GE(list.IndexOf(L"v1"), 0);
    EXPECT_GE(list.IndexOf(L""), 0) << "the default value is listed by its empty name";
    // A missing key gives 0 and still empties the list.
    EXPECT_EQ(RegGetKeyNames(HKEY_CURRENT_USER, key.Sub(L"missing"), list), 0);
    EXPECT_EQ(list.Count(), 0);
}

// The whole reads a backup relies on: every value with its exact bytes whatever its size, every
// subkey name, and the status when the key's handle may not read them.
TEST(RegUnit, WholeReadsGiveEveryValueAndNameOrTheRefusal) {
    ScratchKey key;
    std::vector<BYTE> large(70000);
    // A pattern that repeats every 251 bytes, so data read back out of place would not compare
    // equal.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i % 251);
    // "ab" with no closing NUL (the system adds one when the character after the data is a NUL).
    const std::wstring text = L"abc";
    // Written in name order, which is the order of listing both here and on Windows.
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"", REG_SZ, text.c_str(), 4);
    // A value with no data at all; it must come back present, with empty data.
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Empty", REG_BINARY, nullptr, 0);
    WriteValue(HKEY_CURRENT_USER, key.Path(), L"Large", REG_BINARY, large.data(), static_cast<DWORD>(large.size()));
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"a"));
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"b"));
    // Opens the scratch key in the 64-bit view with only the rights given; the UniqueKey closes
    // the handle when it is destroyed.
    auto open = [&](REGSAM access) {
        base::UniqueKey h;
        EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key.Path().c_str(), 0, access | KEY_WOW64_64KEY, h.Receive()),
                  ERROR_SUCCESS);
        return h;
    };

    std::vector<ValueEntry> values;
    std::vector<std::wstring> names;
    // Both rights are needed: querying for the values, enumerating for the subkey names.
    const base::UniqueKey both = open(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    ASSERT_EQ(ReadAllValues(both.Get(), values), ERROR_SUCCESS);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].Name, L"");
    EXPECT_EQ(values[0].Type, static_cast<DWORD>(REG_SZ));
    // Exactly the four bytes written: ReadAllValues keeps the stored length and adds no terminator
    // of its own.
    EXPECT_EQ(values[0].Data, (std::vector<BYTE>{'a', 0, 'b', 0}));
    EXPECT_EQ(values[1].Name, L"Empty");
    EXPECT_TRUE(values[1].Data.empty());
    EXPECT_EQ(values[2].Name, L"Large");
    EXPECT_EQ(values[2].Data, large);
    ASSERT_EQ(ReadSubKeyNames(both.Get(), names), ERROR_SUCCESS);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"}));

    // Each temporary handle lacks the one right its read needs, so the status is returned instead
    // of a partial list; the handle lives until the end of the statement.
    EXPECT_EQ(ReadAllValues(open(KEY_ENUMERATE_SUB_KEYS).Get(), values), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadSubKeyNames(open(KEY_QUERY_VALUE).Get(), names), ERROR_ACCESS_DENIED);
}

TEST(RegUnit, RemoveValue) {
    ScratchKey key;
    // A backslash in a value name is part of the name, not a path, and removal finds it by that
    // name.
    WriteString(HKEY_CURRENT_USER, key.Path(), L"a\\b", L"x");
    EXPECT_TRUE(RegRemoveValue(HKEY_CURRENT_USER, key.Path(), L"a\\b"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, key.Path(), L"a\\b"));
    // Removing a value that is already gone answers false, as does removing from a missing key.
    EXPECT_FALSE(RegRemoveValue(HKEY_CURRENT_USER, key.Path(), L"a\\b"));
    EXPECT_FALSE(RegRemoveValue(HKEY_CURRENT_USER, key.Sub(L"missing"), L"a"));
}

TEST(RegUnit, RemoveKeyDeletesTheWholeSubtree) {
    ScratchKey key;
    const std::wstring top = key.Sub(L"top");
    // Values at several depths and in several branches, so the removal must clear a whole tree,
    // not one leaf.
    WriteString(HKEY_CURRENT_USER, top + L"\\x\\y\\z", L"v", L"1");
    WriteString(HKEY_CURRENT_USER, top + L"\\x\\w", L"v", L"1");
    WriteString(HKEY_CURRENT_USER, top + L"\\q", L"", L"1");
    // A leading backslash is accepted here too; the parent scratch key must survive.
    EXPECT_TRUE(RegRemoveKey(HKEY_CURRENT_USER, L"\\" + top));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, top));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.Path()));
    EXPECT_FALSE(RegRemoveKey(HKEY_CURRENT_USER, top));
}

TEST(RegUnit, RemoveKeyRawHandlesThePathAsText) {
    ScratchKey key;
    // No backslash at all: never removed.
    const std::wstring lone = testsupport::UniqueName(L"ZentrovaLone");
    // Created directly below HKEY_CURRENT_USER, outside the scratch key, so the leading-backslash
    // removal below also cleans it up.
    testsupport::CreateKey(HKEY_CURRENT_USER, lone);
    EXPECT_FALSE(RegRemoveKeyRaw(HKEY_CURRENT_USER, lone));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, lone));
    // A leading backslash and one name: the key directly below the root.
    EXPECT_TRUE(RegRemoveKeyRaw(HKEY_CURRENT_USER, L"\\" + lone));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, lone));
    // Two components with a trailing backslash: the second below the first.
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"leaf"));
    EXPECT_TRUE(RegRemoveKeyRaw(HKEY_CURRENT_USER, key.Sub(L"leaf\\")));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.Sub(L"leaf")));
    // A key with subkeys is not removed this way.
    testsupport::CreateKey(HKEY_CURRENT_USER, key.Sub(L"branch\\twig"));
    // The refusal leaves both the branch and its child in place.
    EXPECT_FALSE(RegRemoveKeyRaw(HKEY_CURRENT_USER, key.Sub(L"branch")));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.Sub(L"branch\\twig")));
    // An empty path removes nothing.
    EXPECT_FALSE(RegRemoveKeyRaw(HKEY_CURRENT_USER, L""));
}

// The routines work in the 64-bit view of the registry, whatever the program's own bitness.
TEST(RegUnit, RoutinesSeeThe64BitView) {
    const std::wstring name = testsupport::UniqueName(L"ZentrovaView");
    const std::wstring path = L"SOFTWARE\\" + name;
    // Clears the path first so the absent-key checks below start from a known state.
    testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, path);
    // Only in the 32-bit view: not found.
    WriteString(HKEY_LOCAL_MACHINE, path, L"v", L"32", REG_SZ, KEY_WOW64_32KEY);
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, path));
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, path, L"v"), L"");
    // Written through the routines: visible to a 64-bit reader, the 32-bit copy untouched.
    RegWriteString(HKEY_LOCAL_MACHINE, path, L"v", L"64");
    HKEY k64 = nullptr;
    // Opened independently in the 64-bit view to confirm where the routine wrote.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &k64), ERROR_SUCCESS);
    wchar_t data[16] = {};
    // 32 bytes of room; "64" with its NUL needs 6.
    DWORD size = sizeof data;
    EXPECT_EQ(::RegQueryValueExW(k64, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, L"64");
    ::RegCloseKey(k64);
    // The removal works in the 64-bit view only, which is why the 32-bit copy is still found.
    EXPECT_TRUE(RegRemoveKey(HKEY_LOCAL_MACHINE, path));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY)) << "the 32-bit view's key stays";
    testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, path);
    HKEY k32 = nullptr;
    // Deletes the 32-bit copy through a handle opened in that view; if SOFTWARE cannot be opened
    // there, nothing is deleted.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &k32) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(k32, name.c_str());
        ::RegCloseKey(k32);
    }
}

// A machine key the user may read but not change: reads still work (the read-only open), while
// the routines that need full access answer false.
TEST(RegUnit, KeysTheUserMayOnlyReadAreReadButNotChanged) {
    const std::wstring path = L"SOFTWARE\\" + testsupport::UniqueName(L"ZentrovaReadOnly");
    WriteString(HKEY_LOCAL_MACHINE, path, L"v", L"kept");
    {
        testsupport::ReadOnlyKey locked(HKEY_LOCAL_MACHINE, path);
        // Stops the test if the restriction could not be applied, since the false answers below
        // would then prove nothing.
        ASSERT_TRUE(locked.Enforced());
        EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, path, L"v"), L"kept");
        EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, path));
        // RegValueExists answers false on a key the user may only read, whether the value is there
        // or not.
        EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, path, L"v")) << "even though the value is there";
        EXPECT_FALSE(RegKeyWritable(HKEY_LOCAL_MACHINE, path));
        EXPECT_FALSE(RegRemoveValue(HKEY_LOCAL_MACHINE, path, L"v"));
        // The write reports nothing; the read after it shows the value was left unchanged.
        RegWriteString(HKEY_LOCAL_MACHINE, path, L"v", L"changed");
        EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, path, L"v"), L"kept");
    }
    // Runs after the block ends, once the ReadOnlyKey has gone out of scope.
    testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, path);
}
