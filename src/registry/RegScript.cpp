/*
 * Builds the text of registry scripts. StartScript resets a list to the header and a blank line.
 * The block functions turn a root and a key path into a key line followed by a deletion line, and
 * ScriptValueLines renders one value as a quoted string, a dword or wrapped hex. RootName,
 * EscapeScriptText and KeyLine are shared by every block, so a key or value is spelled the same
 * way wherever it appears. SaveScript writes the finished list as UTF-16.
 */
#include "registry/RegScript.h"

#include <cstdio>
#include <cstring>

#include "shared/PathTests.h"

namespace Unit2a {

void StartScript(base::StringList& script) {
    script.Clear();
    script.Add(ScriptHeader);
    script.Add(L"");
}

bool SaveScript(const base::StringList& script, const std::wstring& path, base::StringList::Creation creation) {
    return script.SaveToFile(path, base::StringList::Encoding::Utf16, creation);
}

// Any root other than these two, including HKEY_USERS or a null handle, is named
// HKEY_CURRENT_USER.
std::wstring RootName(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return L"HKEY_LOCAL_MACHINE";
    if (root == HKEY_CLASSES_ROOT) return L"HKEY_CLASSES_ROOT";
    return L"HKEY_CURRENT_USER";
}

std::wstring EscapeScriptText(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size() + 8);
    // Backslashes are doubled before quotes get theirs, so the added backslash is not doubled
    // again: a"b\c becomes a\"b\\c.
    for (wchar_t c : DoubleBackslashes(text)) {
        if (c == L'"') result.push_back(L'\\');
        result.push_back(c);
    }
    return result;
}

std::wstring KeyLine(const std::wstring& rootName, const std::wstring& keyPath) {
    return L"[" + rootName + keyPath + L"]";
}

std::vector<std::wstring> KeyDeletionBlock(HKEY root, const std::wstring& keyPath) {
    return {L"[-" + RootName(root) + keyPath + L"]"};
}

std::vector<std::wstring> ValueDeletionBlock(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
    return {KeyLine(RootName(root), keyPath), L"\"" + EscapeScriptText(valueName) + L"\"=-"};
}

std::vector<std::wstring> DefaultValueDeletionBlock(HKEY root, const std::wstring& keyPath) {
    return {KeyLine(RootName(root), keyPath), L"@=-"};
}

namespace {

// The width at which the registry editor wraps hex data; continuation lines are indented by two.
constexpr size_t HexLineWidth = 77;
const wchar_t* const HexContinuationIndent = L"  ";

// Whether string data is exactly a text without line breaks or NULs and one terminating NUL: only
// such data comes back unchanged from the quoted form.
bool IsPlainStringData(const std::vector<BYTE>& data) {
    // Empty data or an odd byte count cannot be a wchar_t text and goes out as hex.
    if (data.size() < sizeof(wchar_t) || data.size() % sizeof(wchar_t) != 0) return false;
    const size_t count = data.size() / sizeof(wchar_t);
    for (size_t i = 0; i < count; ++i) {
        // Each unit is built from two bytes, low byte first: 0x41,0x00 gives L'A'.
        const wchar_t c = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
        // The first NUL must be the last unit: "ab" plus NUL (6 bytes) passes, while "a", NUL,
        // "b", NUL fails.
        if (c == L'\0') return i == count - 1;
        if (c == L'\r' || c == L'\n') return false;
    }
    // Reached only when the data holds no NUL at all.
    return false;
}

std::wstring HexTypeTag(DWORD type) {
    if (type == REG_BINARY) return L"hex:";
    wchar_t tag[16];
    // The type is printed in lower-case hex without padding: 2 gives hex(2):, 11 gives hex(b):.
    swprintf(tag, 16, L"hex(%lx):", static_cast<unsigned long>(type));
    return tag;
}

// head followed by the bytes, wrapped as the registry editor wraps them.
std::vector<std::wstring> HexLines(const std::wstring& head, const std::vector<BYTE>& data) {
    std::vector<std::wstring> lines{head};
    // width counts the characters on the current line, so the first line shares its width with the
    // head.
    size_t width = head.size();
    wchar_t pair[4];
    for (size_t i = 0; i < data.size(); ++i) {
        swprintf(pair, 4, L"%02X", static_cast<unsigned>(data[i]));
        lines.back() += pair;
        // The last byte gets no comma and never triggers a wrap, so no line ends in a dangling
        // backslash.
        if (i + 1 == data.size()) break;
        lines.back() += L',';
        width += 3;
        // With the 8-character head "a"=hex:, the first line wraps after 23 bytes (8 + 23·3 = 77).
        // Each continuation line starts at width 2 and holds 25 bytes.
        if (width >= HexLineWidth) {
            lines.back() += L'\\';
            lines.emplace_back(HexContinuationIndent);
            width = lines.back().size();
        }
    }
    return lines;
}

}  // namespace

std::vector<std::wstring> ScriptValueLines(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    const std::wstring head = (name.empty() ? L"@" : L"\"" + EscapeScriptText(name) + L"\"") + L"=";
    if (type == REG_SZ && IsPlainStringData(data)) {
        // The length drops the terminating NUL that IsPlainStringData requires.
        const std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t) - 1);
        return {head + L"\"" + EscapeScriptText(text) + L"\""};
    }
    // A REG_DWORD of any other size falls through to hex(4):.
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
        DWORD value = 0;
        memcpy(&value, data.data(), sizeof value);
        wchar_t digits[9];
        // Zero-padded to eight digits: 255 gives dword:000000FF. The buffer of 9 holds the eight
        // digits and the NUL.
        swprintf(digits, 9, L"%08lX", static_cast<unsigned long>(value));
        return {head + L"dword:" + digits};
    }
    // This also catches REG_SZ data that failed the plain-text test, which goes out as hex(1):.
    return HexLines(head + HexTypeTag(type), data);
}

}  // namespace Unit2a
