// The report step the scan routines end with once an entry has failed its test: the entry must
// be nameable in an item and a script line, the key must be one the user may change (for the
// routines that delete what they judge), the item must not be excluded; then the counter, the
// item and its block. Also the file test most routines judge a path by.
#pragma once

#include <windows.h>

#include <string>

namespace Unit2a {

// Which of the optional tests of the report step a routine runs.
enum ReportTests : unsigned {
    NoTests = 0,
    WritableTest = 1,   // RegKeyWritable on the root and the key the block deletes or changes
    ExclusionTest = 2,  // ExclusionList holds the item: not reported
};

// Each returns whether the entry was reported.
// A key item with the key-deletion block.
bool ReportKey(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests);
// A value item with the value-deletion block; scriptName is the name the block's value line gives
// (empty: the value name itself).
bool ReportValue(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                 unsigned tests, const std::wstring& scriptName = std::wstring());
// A key item with the block that clears the key's default value.
bool ReportDefaultValue(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests);

// Whether HKEY_CLASSES_ROOT holds the key; a 32-bit program on 64-bit Windows registers it under
// WOW6432Node, which counts as well when the cleaner runs under WoW64.
bool ClassesKeyExists(const std::wstring& key);

// Whether a file of the path exists or FileExistsInPath finds it in the cleaner's search
// environment; like every file test of the scans, with the file-system redirection off.
bool FileFound(const std::wstring& path);

// Whether a path cut out of an icon reference or a command is a placeholder that the shell fills
// in (%1, %L, %*, ...) rather than a file: there is nothing on disk to look for.
bool IsPlaceholder(const std::wstring& path);

}  // namespace Unit2a
