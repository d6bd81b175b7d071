// The registry routines every part of the program reads and changes the registry through, and
// the names of the program's settings. Each routine opens its key in the 64-bit view, does one
// thing and closes the key again; failures give the empty result (empty text, 0 or false).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/StringList.h"

namespace RegUnit {

// KEY_ALL_ACCESS in the 64-bit registry view.
constexpr REGSAM RegAccessMask = KEY_ALL_ACCESS | KEY_WOW64_64KEY;

// The settings store, all under HKEY_CURRENT_USER.
inline const wchar_t* const SettingsKey = L"SOFTWARE\\Kestrilon\\Zentrova";
inline const wchar_t* const ShowMinimizedValue = L"ShowMinimized";
inline const wchar_t* const DisableMemoryManagementValue = L"DisableMemoryManagement";
inline const wchar_t* const RunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const wchar_t* const AutostartValue = L"Zentrova";

// Fill the list with the names of the key's direct subkeys (or values) in the order the system
// enumerates them; the list is cleared first. Returns the list's count afterwards.
int RegGetKeyNames(HKEY root, const std::wstring& key, base::StringList& list);
int RegGetValueNames(HKEY root, const std::wstring& key, base::StringList& list);

// REG_SZ or REG_EXPAND_SZ text up to its first NUL, unexpanded, trimmed; else "".
std::wstring RegReadString(HKEY root, const std::wstring& key, const std::wstring& name);
// REG_DWORD as a signed 32-bit number (0xFFFFFFFF reads as -1); else 0.
int64_t RegReadInteger(HKEY root, const std::wstring& key, const std::wstring& name);
// REG_DWORD nonzero; anything else, or nothing, is false.
bool RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name);

// Writes create the key with every missing parent; false when the value could not be written
// (most callers do not look: only the options window tells the user).
bool RegWriteString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int32_t value);
bool RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value);

bool RegKeyExists(HKEY root, const std::wstring& key);
bool RegHasSubKeys(HKEY root, const std::wstring& key);
// Opens the key with creation and full access: a missing key is created (empty) and gives false.
bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name);
// Whether the value exists, read without creating the key or asking for write access (so also
// in a key the user may only read).
bool ValuePresent(HKEY root, const std::wstring& key, const std::wstring& name);
// True at once for HKEY_CURRENT_USER; else whether the key opens with full access.
bool RegKeyWritable(HKEY root, const std::wstring& key);

// Deletes the last component of the path below its parent (a key without subkeys only).
bool RegRemoveKeyRaw(HKEY root, const std::wstring& key);
// Deletes the key with its whole subtree; true when the key is gone by this call.
bool RegRemoveKey(HKEY root, const std::wstring& key);
// Deletes one value; true when it existed and was deleted.
bool RegRemoveValue(HKEY root, const std::wstring& key, const std::wstring& name);

// Fills the list with the names of an open key's subkeys (or values); returns the count.
int EnumNames(HKEY key, bool values, base::StringList& list);

// The key path as the system calls take it: one leading and one trailing backslash dropped.
std::wstring NormalizeKeyPath(const std::wstring& key);

// Reads the type and the raw bytes of a value of an open key; false when it cannot be read.
bool QueryValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data);

// One value of a key as stored: its name, type and bytes.
struct ValueEntry {
    std::wstring Name;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
};
// Every value of an open key (query rights), in the order the system enumerates them, each whole
// whatever its size. ERROR_SUCCESS when every value was read; otherwise the status of the read
// that failed, and the list holds the values read before it.
LONG ReadAllValues(HKEY key, std::vector<ValueEntry>& values);
// The names of an open key's subkeys (enumerate rights) in the order the system enumerates them;
// the status as for ReadAllValues.
LONG ReadSubKeyNames(HKEY key, std::vector<std::wstring>& names);

// Opens a key with RegAccessMask (full access, 64-bit view); null when it cannot be opened so.
HKEY OpenKeyFullAccess(HKEY root, const std::wstring& key);

// Opens a key for reading in the 64-bit view, trying KEY_READ, then query and enumerate rights,
// then query rights alone. Returns null when no open succeeds.
HKEY OpenKeyReadOnly(HKEY root, const std::wstring& key);
// The same with the status of the last open tried (ERROR_SUCCESS with the key in opened); the
// path is taken as it stands.
LONG OpenKeyReadOnly(HKEY root, const std::wstring& path, HKEY& opened);

// The reads of RegReadString and RegReadInteger on a key that is already open.
std::wstring ReadStringOf(HKEY key, const std::wstring& name);
bool ReadDwordOf(HKEY key, const std::wstring& name, int32_t& value);
// The access RegKeyExists opens a key with.
constexpr REGSAM KeyExistsAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY;

}  // namespace RegUnit
