// What the fix and undo-manager tests share: a fixture that gives the registry cleaner a clean
// state, a data folder and a program folder of its own, and a reader of a whole key tree for
// comparing the registry before and after.
#pragma once

#include <windows.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScanFixture.h"

#include "registry/FoundItems.h"
#include "shared/Unit0.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace fixtest {

// Every key and value below a key, by path relative to it: a key as "sub\", a value as
// "sub\=name" with its type and bytes.
struct Entry {
    DWORD Type;
    std::vector<BYTE> Data;
    bool operator==(const Entry& other) const { return Type == other.Type && Data == other.Data; }
};
using Snapshot = std::map<std::wstring, Entry>;

inline void PrintTo(const Entry& entry, std::ostream* out) {
    *out << "type " << entry.Type << ":";
    static const char digits[] = "0123456789ABCDEF";
    for (BYTE b : entry.Data) *out << ' ' << digits[b >> 4] << digits[b & 15];
}

// Reads every value whatever its size; a key that cannot be read shows as an empty key.
inline void ReadTree(HKEY key, const std::wstring& prefix, Snapshot& out) {
    std::vector<wchar_t> name(32768);  // more than the longest name of a key or a value
    std::vector<BYTE> data(256);
    for (DWORD i = 0;;) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG rc = ::RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA) {
            // Read the same value again with room for all of its data.
            data.resize(std::max<size_t>(data.size() * 2, size));
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        out[prefix + L"=" + std::wstring(name.data(), nameLength)] =
            Entry{type, std::vector<BYTE>(data.begin(), data.begin() + size)};
        ++i;
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (::RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::wstring sub = prefix + std::wstring(name.data(), nameLength) + L"\\";
        out[sub] = Entry{REG_NONE, {}};
        HKEY child = nullptr;
        if (::RegOpenKeyExW(key, name.data(), 0, KEY_READ, &child) == ERROR_SUCCESS) {
            ReadTree(child, sub, out);
            ::RegCloseKey(child);
        }
    }
}

inline Snapshot TakeSnapshot(HKEY root, const std::wstring& path, REGSAM view = KEY_WOW64_64KEY) {
    Snapshot snapshot;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) == ERROR_SUCCESS) {
        ReadTree(key, L"", snapshot);
        ::RegCloseKey(key);
    }
    return snapshot;
}

// Removes a key tree in the 32-bit view (the shared helper works in the 64-bit view).
inline void DeleteKeyTree32(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(key, nullptr);
        ::RegCloseKey(key);
    }
    ::RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_32KEY, 0);
}

// The names of the files in a folder (with a trailing backslash) that match the pattern.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder, const std::wstring& pattern = L"*") {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// A registry link made with the registry's own link option: the key at path (64-bit view) points
// at target, given in the kernel's form ("\\Registry\\Machine\\Software\\..."). It is removed as
// the link itself when the test ends: a tree removal would follow it into its target.
class RegistryLink {
public:
    RegistryLink(HKEY root, const std::wstring& path, const std::wstring& target) : root_(root), path_(path) {
        HKEY link = nullptr;
        if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &link, nullptr) != ERROR_SUCCESS)
            return;
        // The target's characters without a closing NUL, as the system reads a link.
        made_ = ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                                 static_cast<DWORD>(target.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
        ::RegCloseKey(link);
    }
    ~RegistryLink() { Remove(); }
    RegistryLink(const RegistryLink&) = delete;
    RegistryLink& operator=(const RegistryLink&) = delete;

    bool Made() const { return made_; }
    // Whether the key at the path is still a link.
    bool Stands() const {
        HKEY link = nullptr;
        if (::RegOpenKeyExW(root_, path_.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &link) !=
            ERROR_SUCCESS)
            return false;
        DWORD type = 0;
        const bool isLink =
            ::RegQueryValueExW(link, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
            type == REG_LINK;
        ::RegCloseKey(link);
        return isLink;
    }
    void Remove() {
        using DeleteKey = LONG(WINAPI*)(HANDLE);
        const auto deleteKey = reinterpret_cast<DeleteKey>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
        HKEY link = nullptr;
        if (deleteKey && ::RegOpenKeyExW(root_, path_.c_str(), REG_OPTION_OPEN_LINK, DELETE | KEY_WOW64_64KEY,
                                         &link) == ERROR_SUCCESS) {
            deleteKey(link);
            ::RegCloseKey(link);
        }
    }

private:
    HKEY root_;
    std::wstring path_;
    bool made_ = false;
};

// The registry cleaner right after a scan (a state of its own), with a data folder (not yet
// created) and a program folder in a scratch folder.
class CleanerFixture : public ::testing::Test {
protected:
    CleanerFixture() {
        ProgramDir = dir_.MakeDir(L"Program");
        ProgramDir.pop_back();
        DataDir = dir_.Path() + L"AppData\\Zentrova\\";
        Unit0::ProgramDir = ProgramDir;
        Unit0::DataDir = DataDir;
        scantest::ResetScanState(state);
        state.DataDir = DataDir;
        state.ScanDone = true;
        ui::App().OnProcessMessages = nullptr;
    }
    ~CleanerFixture() override {
        ui::App().OnProcessMessages = nullptr;
        state.Busy = false;
    }

    // Reports an entry as a scan would.
    void FindKey(HKEY root, const std::wstring& path) {
        Unit2a::AppendFinding(state, state.ProgramPathCount, Unit2a::KeyItem(root, L"\\" + path),
                              Unit2a::KeyDeletionBlock(root, L"\\" + path));
        state.TotalCount = Unit2a::SumOfCounters(state);
    }
    void FindValue(HKEY root, const std::wstring& path, const std::wstring& name) {
        Unit2a::AppendFinding(state, state.StartupCount, Unit2a::ValueItem(root, L"\\" + path, name),
                              Unit2a::ValueDeletionBlock(root, L"\\" + path, name));
        state.TotalCount = Unit2a::SumOfCounters(state);
    }

    testsupport::ScratchDir dir_;
    std::wstring ProgramDir;  // without a trailing backslash
    std::wstring DataDir;     // with one; the cleaner's data folder and the program's
    Unit2a::CleanerState state;
};

}  // namespace fixtest
