// The report step the scan routines end with once an entry has failed its test: the entry must
// be nameable in an item and a script line, the key must be one the user may change (for the
// routines that delete what they judge), the item must not be excluded; then the counter, the
// item and its block. Also the file test most routines judge a path by.
#pragma once

#include <windows.h>

#include <string>

#include "base/Remembered.h"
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

// The answers of one routine run to lookups of keys by name: while a scan runs, each name is asked
// of the registry once (many entries name the same few classes); a routine called alone asks
// every time.
class KeyLookups {
public:
    explicit KeyLookups(const CleanerState& state);
    // ask gives the registry's answer for the name.
    template <class Ask>
    bool Answer(const std::wstring& name, Ask ask) {
        return remember_ ? base::RememberedAnswer(answers_, name, ask) : ask();
    }

private:
    bool remember_;
    base::RememberedAnswers answers_;
};

// A branch of HKEY_CLASSES_ROOT that a routine looks identifiers up in ("CLSID", "AppID",
// "TypeLib"), held open for the routine together with its WOW6432Node twin: on 64-bit Windows a
// 32-bit program registers its classes there, and 32-bit clients find them there, whatever the
// bitness of the cleaner itself.
class ClassesBranch {
public:
    ClassesBranch(const CleanerState& state, const std::wstring& branch);
    // Whether the branch holds the identifier in either registry view.
    bool Holds(const std::wstring& identifier) const;

private:
    RegUnit::KeyReader native_;
    RegUnit::KeyReader wow64_;
    bool twoViews_;  // the system is 64-bit Windows
    mutable KeyLookups lookups_;
};

// Whether a file of the path exists as this process sees it, or FileExistsInPath finds it (with
// the file-system redirection off: the path itself, then its bare name in the search folders).
bool FileFound(CleanerState& state, const std::wstring& path);
// FileExistsInEitherView and DirectoryExistsInEitherView in the cleaner's search environment, with
// the answers of the running scan.
bool FileInEitherView(CleanerState& state, const std::wstring& path);
bool FolderInEitherView(CleanerState& state, const std::wstring& path);

// Whether a path cut out of an icon reference or a command is a placeholder that the shell fills
// in (%1, %L, %*, ...) rather than a file: there is nothing on disk to look for.
bool IsPlaceholder(const std::wstring& path);

}  // namespace Unit2a
