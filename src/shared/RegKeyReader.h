// A registry key held open for reading, for a scan that reads several values of one key and of
// the keys below it: each read then does not open the key again from the root. Every read gives
// what the registry routine of the same name gives for the full path (the key's path, a
// backslash and the subkey), in the same view and with the same rights:
// - the key is opened at its first read, with the three tries of the read routines;
// - a key below it is opened from it instead of from the root (the system checks the rights of
//   the key that is opened, whatever key it is opened from);
// - the key's counts answer for a subkey or a value it cannot hold (it has no subkeys, or a few
//   of which none bears the name; the value name is longer than any it holds) without asking; of a
//   key with a single subkey, the open of the one asked for names it;
// - nothing lies below a key that does not exist; a key that exists but does not open for reading
//   sends every read to the routine itself with the full path, since a key below it may still be
//   readable.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Handle.h"
#include "base/StringList.h"

namespace RegUnit {

class KeyReader {
public:
    // The key path as the registry routines take it.
    KeyReader(HKEY root, std::wstring keyPath);
    // A key below another one, opened from it; the parent must outlive it.
    KeyReader(const KeyReader& parent, const std::wstring& subKey);
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    HKEY Root() const { return root_; }
    const std::wstring& Path() const { return path_; }
    // The path of a key below this one, as the routines would be given it; the key's own path for
    // an empty subkey.
    std::wstring SubPath(const std::wstring& subKey) const;

    // RegGetKeyNames and RegGetValueNames of the key.
    int GetKeyNames(base::StringList& list) const;
    int GetValueNames(base::StringList& list) const;
    // RegHasSubKeys of the key.
    bool HasSubKeys() const;
    // The number of values the key holds; -1 when the key does not open or cannot be asked.
    int ValueCount() const;

    // RegReadString of SubPath(subKey).
    std::wstring ReadString(const std::wstring& subKey, const std::wstring& name) const;
    // When RegKeyExists of SubPath(subKey) is true, RegReadString of it; else nothing. One open
    // serves both where the key opens for reading.
    std::optional<std::wstring> ReadStringIfKeyExists(const std::wstring& subKey, const std::wstring& name) const;
    // RegReadInteger of the key.
    int64_t ReadInteger(const std::wstring& name) const;
    // RegKeyExists and RegKeyWritable of SubPath(subKey).
    bool KeyExists(const std::wstring& subKey) const;
    bool KeyWritable(const std::wstring& subKey) const;

private:
    enum class State { Unopened, Open, Missing, Unreadable };

    void Open() const;
    // Reads the key's counts once; false when they cannot be read.
    bool ReadInfo() const;
    // False only when the key's counts (and its names, where it has a few) show that no key below
    // it begins with subKey.
    bool MayHaveSubKey(const std::wstring& subKey) const;
    // Keeps what an open of subKey from this key told of a key with a single subkey: its name when
    // the open succeeded, an absent name when the key was not there.
    void NoteOpen(const std::wstring& subKey, LONG status) const;
    // False only when the key's counts show that it holds no value of that name.
    bool MayHaveValue(const std::wstring& name) const;
    // Whether the subkey opens from this key exactly as its full path does from the root.
    bool OpensFromHere(const std::wstring& subKey) const;
    // Whether the subkey opens with the access; routine answers for the full path where the
    // subkey cannot be opened from here.
    bool OpensWith(const std::wstring& subKey, REGSAM access, bool (*routine)(HKEY, const std::wstring&)) const;

    const KeyReader* parent_ = nullptr;
    HKEY root_;
    std::wstring path_;
    std::wstring subKey_;  // the path below the parent
    mutable State state_ = State::Unopened;
    mutable base::UniqueKey key_;
    mutable bool infoRead_ = false;
    mutable bool infoValid_ = false;
    mutable DWORD subKeyCount_ = 0;
    mutable DWORD valueCount_ = 0;
    mutable DWORD longestValueName_ = 0;
    mutable bool namesRead_ = false;
    mutable bool namesValid_ = false;
    mutable std::vector<std::wstring> subKeyNames_;
    mutable std::vector<std::wstring> absentSubKeys_;  // of a key with one subkey, names it does not hold
};

}  // namespace RegUnit
