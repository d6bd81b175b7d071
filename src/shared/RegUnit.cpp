/*
 * Each routine here opens a key (read-only, full access or create), does one query or change and
 * closes the key again through UniqueKey, turning failures into an empty string, 0, false or null.
 * The path-taking routines run the key path through NormalizeKeyPath before opening it, except
 * RegRemoveKeyRaw, DeleteTree and the OpenKeyReadOnly overload that takes the path as it stands.
 * Reads go through QueryValue or EnumNames, which grow their buffers when a value or name turns
 * out larger than asked for. Deletion of a subtree walks depth first and deletes each key only
 * after its children.
 */
#include "shared/RegUnit.h"

#include <algorithm>
#include <vector>

#include "base/Handle.h"
#include "base/Text.h"

namespace RegUnit {

using base::UniqueKey;

namespace {

// Added to every read-only open and to the deletion call, so those work on the 64-bit view
// whatever the bitness of the process.
constexpr REGSAM ViewFlag = KEY_WOW64_64KEY;

// Null when the key is missing or full access is refused; the caller owns and closes the handle.
HKEY OpenFull(HKEY root, const std::wstring& key) {
    HKEY h = nullptr;
    if (::RegOpenKeyExW(root, NormalizeKeyPath(key).c_str(), 0, RegAccessMask, &h) != ERROR_SUCCESS) return nullptr;
    return h;
}

// Creates the key with any missing parents, then opens it with full access; null on failure.
HKEY OpenCreate(HKEY root, const std::wstring& key) {
    HKEY h = nullptr;
    if (::RegCreateKeyExW(root, NormalizeKeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, RegAccessMask,
                          nullptr, &h, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return h;
}

// Reads a REG_DWORD; false for a missing value or any other type.
bool ReadDword(HKEY root, const std::wstring& key, const std::wstring& name, int32_t& value) {
    // A key that cannot be opened gives false, as a missing value does.
    UniqueKey h(OpenKeyReadOnly(root, key));
    return h && ReadDwordOf(h.Get(), name, value);
}

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

LONG DeleteSingleKey(HKEY parent, const std::wstring& name) {
    // Looked up once, on the first call, and kept for the process; where the export is absent the
    // plain deletion runs instead, without the view flag.
    static auto deleteKeyEx = reinterpret_cast<RegDeleteKeyExFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    if (deleteKeyEx) return deleteKeyEx(parent, name.c_str(), ViewFlag, 0);
    return ::RegDeleteKeyW(parent, name.c_str());
}

// Deletes the subkeys of parent\name from the last index down to 0, depth first, then the key.
bool DeleteTree(HKEY parent, const std::wstring& name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(parent, name.c_str(), 0, RegAccessMask, &raw) == ERROR_SUCCESS) {
        UniqueKey h(raw);
        base::StringList children;
        DWORD count = 0, maxLength = 0;
        if (::RegQueryInfoKeyW(h.Get(), nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            std::vector<wchar_t> buffer(maxLength + 2);
            // Runs i from count-1 down to 0, so deleting a child never shifts the indexes of the
            // children still to visit; with 3 children the order is 2, 1, 0.
            for (DWORD i = count; i-- > 0;) {
                DWORD length = static_cast<DWORD>(buffer.size());
                if (::RegEnumKeyExW(h.Get(), i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
                    ERROR_SUCCESS)
                    DeleteTree(h.Get(), std::wstring(buffer.data(), length));
            }
        }
    }
    // Runs even when the open failed; deleting a key succeeds only once it has no subkeys left.
    return DeleteSingleKey(parent, name) == ERROR_SUCCESS;
}

}  // namespace

int EnumNames(HKEY key, bool values, base::StringList& list) {
    list.Clear();
    DWORD count = 0, maxLength = 0;
    // Asks for the value counts or the subkey counts by the flag; the reported longest name
    // excludes the terminating NUL, hence the extra room below.
    LONG rc = values ? ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                          &maxLength, nullptr, nullptr, nullptr)
                     : ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return 0;
    std::vector<wchar_t> buffer(maxLength + 2);
    for (DWORD i = 0; i < count; ++i) {
        DWORD length = static_cast<DWORD>(buffer.size());
        rc = values ? ::RegEnumValueW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                    : ::RegEnumKeyExW(key, i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // At index 0 the decrement wraps the unsigned index and the loop's increment brings it
        // back to 0.
        if (rc == ERROR_MORE_DATA) {
            // A name grew since the count was taken: make room and read the same index again.
            buffer.resize(buffer.size() * 2 + 256);
            --i;
            continue;
        }
        // Any other failure ends the walk; the names read so far stay in the list and are counted.
        if (rc != ERROR_SUCCESS) break;
        list.Add(std::wstring(buffer.data(), length));
    }
    return list.Count();
}

std::wstring NormalizeKeyPath(const std::wstring& key) {
    std::wstring path = key;
    if (!path.empty() && path.front() == L'\\') path.erase(0, 1);
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

bool QueryValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
    // Most values fit the first buffer, which saves asking for the size first.
    DWORD size = 512;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The extra zeroed wchar_t after the size given to the call keeps a string that lacks its
        // own NUL terminated while it is in the buffer.
        data.assign(size + sizeof(wchar_t), 0);
        DWORD got = size;
        LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &got);
        if (rc == ERROR_SUCCESS) {
            data.resize(got);
            return true;
        }
        if (rc != ERROR_MORE_DATA) return false;
        // After ERROR_MORE_DATA the call reports the size it needs; e.g. a 2000-byte value fails
        // at 512, then fits a 2002-byte buffer and is cut back to 2000.
        size = got;
    }
    // Five failed tries, each with a value that grew again, give up.
    return false;
}

namespace {

// Reads an entry again after ERROR_MORE_DATA with larger buffers at most this often: it grew
// since the sizes were asked for.
constexpr int GrowAttempts = 8;
// The longest name the registry gives a value, in characters, with room for the NUL.
constexpr size_t LongestValueName = 16384;

}  // namespace

LONG ReadAllValues(HKEY key, std::vector<ValueEntry>& values) {
    values.clear();
    DWORD longestName = 0, largestData = 0;
    LONG rc = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                                 &largestData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<wchar_t> name(longestName + 1);
    // Never an empty buffer: given no buffer, the call reports only the size and succeeds.
    std::vector<BYTE> data(std::max<DWORD>(largestData, 1));
    for (DWORD index = 0;; ++index) {
        for (int attempt = 0;; ++attempt) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD size = static_cast<DWORD>(data.size());
            DWORD type = REG_NONE;
            rc = ::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
            if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
            // A success that reports more bytes than the buffer holds is treated like
            // ERROR_MORE_DATA rather than copied.
            if (rc == ERROR_SUCCESS && size <= data.size()) {
                values.push_back({std::wstring(name.data(), nameLength), type,
                                  std::vector<BYTE>(data.begin(), data.begin() + size)});
                break;
            }
            if ((rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) || attempt == GrowAttempts)
                return rc == ERROR_SUCCESS ? ERROR_MORE_DATA : rc;
            // The name buffer jumps to the registry's longest value name at once, and the data
            // buffer to at least the size the call asked for: a 100-byte buffer asked for 300
            // becomes 300, not 200.
            name.resize(std::max(name.size() * 2, LongestValueName));
            data.resize(std::max<size_t>(data.size() * 2, size));
        }
    }
}

LONG ReadSubKeyNames(HKEY key, std::vector<std::wstring>& names) {
    names.clear();
    DWORD longestName = 0;
    LONG rc = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<wchar_t> name(longestName + 1);
    for (DWORD index = 0;; ++index) {
        for (int attempt = 0;; ++attempt) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            rc = ::RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
            if (rc == ERROR_SUCCESS) {
                names.emplace_back(name.data(), nameLength);
                break;
            }
            if (rc != ERROR_MORE_DATA || attempt == GrowAttempts) return rc;
            // Key names have no fixed upper bound used here, so the buffer doubles plus 256
            // characters each time.
            name.resize(name.size() * 2 + 256);
        }
    }
}

HKEY OpenKeyFullAccess(HKEY root, const std::wstring& key) { return OpenFull(root, key); }

HKEY OpenKeyReadOnly(HKEY root, const std::wstring& key) {
    HKEY h = nullptr;
    // The normalized path is handed to the overload, which itself takes paths as they stand.
    return OpenKeyReadOnly(root, NormalizeKeyPath(key), h) == ERROR_SUCCESS ? h : nullptr;
}

LONG OpenKeyReadOnly(HKEY root, const std::wstring& path, HKEY& opened) {
    const REGSAM attempts[] = {KEY_READ, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
                               KEY_QUERY_VALUE};
    opened = nullptr;
    LONG rc = ERROR_ACCESS_DENIED;
    for (REGSAM access : attempts) {
        // Each narrower mask is tried only after ERROR_ACCESS_DENIED; the last status is what the
        // caller sees.
        rc = ::RegOpenKeyExW(root, path.c_str(), 0, access | ViewFlag, &opened);
        if (rc == ERROR_SUCCESS) return rc;
        opened = nullptr;
        // Lesser rights only help where the rights were the reason; a missing key stays missing.
        if (rc != ERROR_ACCESS_DENIED) break;
    }
    return rc;
}

std::wstring ReadStringOf(HKEY key, const std::wstring& name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    // Any other type, such as REG_MULTI_SZ or REG_DWORD, reads as empty text.
    if (!QueryValue(key, name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::wstring();
    auto text = reinterpret_cast<const wchar_t*>(data.data());
    // The character count is the byte count halved, so an odd trailing byte is dropped.
    return base::Trim(base::FromBuffer(text, data.size() / sizeof(wchar_t)));
}

bool ReadDwordOf(HKEY key, const std::wstring& name, int32_t& value) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!QueryValue(key, name, type, data) || type != REG_DWORD || data.size() < sizeof(DWORD)) return false;
    DWORD raw = 0;
    // Copied rather than cast through the pointer, so the byte buffer's alignment does not matter.
    memcpy(&raw, data.data(), sizeof raw);
    value = static_cast<int32_t>(raw);
    return true;
}

int RegGetKeyNames(HKEY root, const std::wstring& key, base::StringList& list) {
    list.Clear();
    UniqueKey h(OpenKeyReadOnly(root, key));
    return h ? EnumNames(h.Get(), false, list) : 0;
}

int RegGetValueNames(HKEY root, const std::wstring& key, base::StringList& list) {
    list.Clear();
    UniqueKey h(OpenKeyReadOnly(root, key));
    return h ? EnumNames(h.Get(), true, list) : 0;
}

std::wstring RegReadString(HKEY root, const std::wstring& key, const std::wstring& name) {
    UniqueKey h(OpenKeyReadOnly(root, key));
    return h ? ReadStringOf(h.Get(), name) : std::wstring();
}

int64_t RegReadInteger(HKEY root, const std::wstring& key, const std::wstring& name) {
    int32_t value = 0;
    // The signed 32-bit value widens unchanged, so a stored 0xFFFFFFFF returns -1, not 4294967295.
    return ReadDword(root, key, name, value) ? value : 0;
}

bool RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name) {
    int32_t value = 0;
    return ReadDword(root, key, name, value) && value != 0;
}

bool RegWriteString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    UniqueKey h(OpenCreate(root, key));
    // The byte count includes the terminating NUL: "abc" is written as 8 bytes.
    return h && ::RegSetValueExW(h.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int32_t value) {
    UniqueKey h(OpenCreate(root, key));
    // The bits are stored as they are: -1 becomes 0xFFFFFFFF, which RegReadInteger reads back as
    // -1.
    DWORD raw = static_cast<DWORD>(value);
    return h && ::RegSetValueExW(h.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&raw),
                                 sizeof raw) == ERROR_SUCCESS;
}

bool RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value) {
    return RegWriteInteger(root, key, name, value ? 1 : 0);
}

bool RegKeyExists(HKEY root, const std::wstring& key) {
    HKEY h = nullptr;
    // Only the narrow KeyExistsAccess rights are asked for, so a key the user may read but not
    // change still counts as existing.
    if (::RegOpenKeyExW(root, NormalizeKeyPath(key).c_str(), 0, KeyExistsAccess, &h) != ERROR_SUCCESS) return false;
    ::RegCloseKey(h);
    return true;
}

bool RegHasSubKeys(HKEY root, const std::wstring& key) {
    UniqueKey h(OpenKeyReadOnly(root, key));
    if (!h) return false;
    DWORD count = 0;
    // A failed query reads as having no subkeys.
    return ::RegQueryInfoKeyW(h.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           count > 0;
}

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name) {
    UniqueKey h(OpenCreate(root, key));
    if (!h) return false;
    return ::RegQueryValueExW(h.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool ValuePresent(HKEY root, const std::wstring& key, const std::wstring& name) {
    UniqueKey h(OpenKeyReadOnly(root, key));
    return h && ::RegQueryValueExW(h.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegKeyWritable(HKEY root, const std::wstring& key) {
    // Answers without opening anything, so a missing key under HKEY_CURRENT_USER also counts as
    // writable.
    if (root == HKEY_CURRENT_USER) return true;
    UniqueKey h(OpenFull(root, key));
    return h.Valid();
}

bool RegRemoveKeyRaw(HKEY root, const std::wstring& key) {
    std::wstring path = key;
    if (path.empty()) return false;
    if (path.back() == L'\\') path.pop_back();
    size_t at = path.rfind(L'\\');
    // A path with no backslash after the trailing one is dropped has no parent to delete from:
    // "A\\B\\" deletes B below A, but "A" gives false.
    if (at == std::wstring::npos) return false;
    const std::wstring parentPath = path.substr(0, at);
    const std::wstring child = path.substr(at + 1);
    HKEY parent = nullptr;
    if (::RegOpenKeyExW(root, parentPath.c_str(), 0, RegAccessMask, &parent) != ERROR_SUCCESS) return false;
    UniqueKey owner(parent);
    return ::RegDeleteKeyW(parent, child.c_str()) == ERROR_SUCCESS;
}

bool RegRemoveKey(HKEY root, const std::wstring& key) {
    bool removed = false;
    const std::wstring path = NormalizeKeyPath(key);
    // The tree is deleted only when the key opens; otherwise, or when the tree deletion fails, the
    // single-key deletion is tried on the path as given.
    if (!path.empty() && RegKeyExists(root, path)) removed = DeleteTree(root, path);
    return removed || RegRemoveKeyRaw(root, key);
}

bool RegRemoveValue(HKEY root, const std::wstring& key, const std::wstring& name) {
    UniqueKey h(OpenFull(root, key));
    if (!h) return false;
    // Checked first so a missing value gives false without a delete attempt.
    if (::RegQueryValueExW(h.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    return ::RegDeleteValueW(h.Get(), name.c_str()) == ERROR_SUCCESS;
}

}  // namespace RegUnit
