// The report step the scan routines end with once an entry has failed its test: the entry must
// be nameable in an item and a script line, the key must be one the user may change (for the
// routines that delete what they judge), the item must not be excluded; then the counter, the
// item and its block. Also the file test most routines judge a path by.
#pragma once

#include <windows.h>

#include <string>

#include "shared/RegKeyReader.h"

namespace Unit2a {

struct CleanerState;

// Which of the optional tests of the report step a routine runs.
enum ReportTests : unsigned {
    NoTests = 0,
    WritableTest = 1,   // RegKeyWritable on the root and the key the block deletes or changes
    ExclusionTest = 2,  // ExclusionList holds the item: not reported
};

// Each returns whether the entry was reported.
// A key item with the key-deletion block.
bool ReportKey(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath, unsigned tests);
// A value item with the value-deletion block; scriptName is the name the block's value line gives
// (empty: the value name itself).
bool ReportValue(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath,
                 const std::wstring& valueName, unsigned tests, const std::wstring& scriptName = std::wstring());
// A key item with the block that clears the key's default value.
bool ReportDefaultValue(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath, unsigned tests);
// The same for a key below (or, with an empty subkey, of) a key the routine holds open: the item
// and the block name its full path, and the writable test opens it from the held key.
bool ReportKey(CleanerState& state, int& counter, const RegUnit::KeyReader& key, const std::wstring& subKey,
               unsigned tests);
bool ReportValue(CleanerState& state, int& counter, const RegUnit::KeyReader& key, const std::wstring& valueName,
                 unsigned tests, const std::wstring& scriptName = std::wstring());

// Whether HKEY_CLASSES_ROOT holds the key; a 32-bit program on 64-bit Windows registers it under
// WOW6432Node, which counts as well when the cleaner runs under WoW64.
bool ClassesKeyExists(const CleanerState& state, const std::wstring& key);

// A branch of HKEY_CLASSES_ROOT that a routine looks identifiers up in ("CLSID", "AppID",
// "TypeLib"), held open for the routine together with its WOW6432Node twin.
class ClassesBranch {
public:
    ClassesBranch(const CleanerState& state, const std::wstring& branch);
    // ClassesKeyExists of the branch, a backslash and the identifier.
    bool Holds(const std::wstring& identifier) const;
    // RegKeyExists of the same key: the 64-bit view's branch alone.
    bool HoldsNative(const std::wstring& identifier) const;

private:
    RegUnit::KeyReader native_;
    RegUnit::KeyReader wow64_;
    bool isWow64_;  // the cleaner runs under WoW64
};

// Whether a file of the path exists or FileExistsInPath finds it in the cleaner's search
// environment; like every file test of the scans, with the file-system redirection off.
bool FileFound(const CleanerState& state, const std::wstring& path);

// Whether a path cut out of an icon reference or a command is a placeholder that the shell fills
// in (%1, %L, %*, ...) rather than a file: there is nothing on disk to look for.
bool IsPlaceholder(const std::wstring& path);

}  // namespace Unit2a
