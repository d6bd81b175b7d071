#include "junk/RegValues.h"

#include <algorithm>
#include <vector>

#include "base/Handle.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"
#include "ui/Application.h"

namespace Unit3 {

using base::Contains;
using base::UpperAscii;

namespace {

// The text of a REG_SZ or REG_EXPAND_SZ value as stored: up to its first NUL, unexpanded and
// untrimmed. False for any other type and for a value that cannot be read.
bool ReadStringValue(HKEY key, const std::wstring& name, std::wstring& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::vector<wchar_t> buffer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.assign(size / sizeof(wchar_t) + 2, L'\0');
        DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (rc == ERROR_MORE_DATA) {
            size = got;
            continue;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        text = base::FromBuffer(buffer.data(), got / sizeof(wchar_t));
        return true;
    }
    return false;
}

bool IsSkippedKey(const std::wstring& key) {
    const std::wstring upper = UpperAscii(key);
    return std::any_of(std::begin(SkipKeys), std::end(SkipKeys),
                       [&](const wchar_t* word) { return Contains(upper, word); });
}

}  // namespace

bool NamesMissingFile(const Unit2a::SearchEnvironment& env, const std::wstring& data) {
    const std::wstring& d = data;
    if (d.size() < 5 || !Contains(d, L":") || !Contains(d, L"\\")) return false;
    // "*" and "?" make a file mask, not the name of a file.
    if (d.find_first_of(L"~$/^|*?") != std::wstring::npos) return false;
    // It begins with the letter of a fixed drive: a leading blank or quote, or a network or
    // removable drive, is not taken.
    if (env.FixedDrives.find(UpperAscii(d.substr(0, 1))[0]) == std::wstring::npos) return false;
    if (d.back() == L'\\' || std::count(d.begin(), d.end(), L',') > 1) return false;
    if (Unit2a::FileExists(d)) return false;
    const std::wstring p = Unit2a::ExtractCommandFile(env, d);
    // A file name with a three-letter extension, outside the Windows folder.
    if (p.size() < 4 || p[p.size() - 4] != L'.') return false;
    if (Contains(UpperAscii(p), UpperAscii(env.WinDir))) return false;
    // A folder whose name looks like a file's (C:\Projects\site.com) is no missing file.
    if (Unit2a::DirectoryExists(d) || Unit2a::DirectoryExists(p)) return false;
    return !Unit2a::FileExists(p) && !Unit2a::FileExistsInPath(env, p);
}

void ScanReg(JunkState& state, HKEY root, const std::wstring& key) {
    if (!state.Busy || IsSkippedKey(key)) return;
    const std::wstring path = base::StartsWith(key, L"\\") ? key : L"\\" + key;
    base::StringList subKeys;
    {
        // The key is closed before its subkeys are walked, so the walk holds one key open at a time.
        base::UniqueKey open(RegUnit::OpenKeyReadOnly(root, path));
        if (!open) return;
        base::StringList values;
        RegUnit::RegGetKeyNames(root, path, subKeys);
        RegUnit::RegGetValueNames(root, path, values);
        for (const auto& name : values) {
            MessageLoopStep(state);
            if (!state.Busy) return;
            // An item is split again at its first "=" and read line by line: a value it could not
            // name exactly is not reported, so the clean never removes another one.
            if (!Unit2a::IsReportable(path, name)) continue;
            std::wstring data;
            if (ReadStringValue(open.Get(), name, data) && NamesMissingFile(state.Env, data)) {
                const std::wstring item = Unit2a::ValueItem(root, path, name);
                state.ValueList.Add(item);
                state.FoundValueData[item] = data;
            }
        }
    }
    for (const auto& name : subKeys)
        if (!name.empty()) ScanReg(state, root, path + L"\\" + name);
}

bool ScanValuePhase(JunkState& state) {
    ResetMessageLoopStep(state);
    ScanReg(state, HKEY_CURRENT_USER, L"\\Software");
    ui::App().ProcessMessages();
    if (!state.Busy) return false;
    ScanReg(state, HKEY_LOCAL_MACHINE, L"\\Software");
    return true;
}

bool RemoveFoundValue(const JunkState& state, const std::wstring& item) {
    const auto found = state.FoundValueData.find(item);
    if (found == state.FoundValueData.end()) return false;
    const Unit2a::ParsedItem parsed = Unit2a::ParseFoundItem(item);
    if (!parsed.Valid || !parsed.IsValue || parsed.KeyPath.empty()) return false;
    const HKEY root = parsed.Root == HKEY_LOCAL_MACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    // Tested and removed through one open key.
    base::UniqueKey key(RegUnit::OpenKeyFullAccess(root, parsed.KeyPath));
    std::wstring data;
    if (!key || !ReadStringValue(key.Get(), parsed.ValueName, data)) return false;
    if (data != found->second || !NamesMissingFile(state.Env, data)) return false;
    return ::RegDeleteValueW(key.Get(), parsed.ValueName.c_str()) == ERROR_SUCCESS;
}

int CleanValuePhase(JunkState& state) {
    ResetMessageLoopStep(state);
    int removed = 0;
    // By index: a new scan started right after a Stop runs inside a step of this loop and empties
    // the list.
    for (int i = 0; i < state.ValueList.Count(); ++i) {
        MessageLoopStep(state);
        if (!state.Busy || i >= state.ValueList.Count()) continue;
        const std::wstring item = state.ValueList[i];
        if (RemoveFoundValue(state, item)) ++removed;
    }
    return removed;
}

}  // namespace Unit3
