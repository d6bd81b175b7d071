/*
 * Implements the report step the scans end with. Each public ReportKey, ReportValue and
 * ReportDefaultValue builds the item text and its deletion block, then passes both to one Report
 * template. That template checks that the entry can be named, runs the optional writable and
 * exclusion tests, and appends the finding. The root-and-path overloads test writability by
 * opening the key from the root; the KeyReader overloads test it through the held key.
 * ClassesBranch looks identifiers up in both registry views, with its answers kept by KeyLookups.
 * The file and folder tests pass the scan's shared Answers along.
 */
#include "registry/ScanReport.h"

#include <cwctype>
#include <vector>

#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"

namespace Unit2a {

namespace {

// writable runs the writable test of the routines that have one.
template <class Writable>
bool Report(CleanerState& state, int& counter, const std::wstring& keyPath, const std::wstring& valueName,
            const std::wstring& item, const std::vector<std::wstring>& block, unsigned tests, Writable writable) {
    // An entry the item or the script could not name exactly would make the fix or the undo
    // backup act on another entry.
    if (!IsReportable(keyPath, valueName)) return false;
    // writable is a callable, so the registry is opened for this test only when the routine asks
    // for it. Writability is decided before the exclusion list is consulted.
    if ((tests & WritableTest) && !writable()) return false;
    if ((tests & ExclusionTest) && IsExcluded(state, item)) return false;
    AppendFinding(state, counter, item, block);
    return true;
}

// Used by routines that hold only a root and a path: the writable test opens the key from the
// root.
bool Report(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
            const std::wstring& item, const std::vector<std::wstring>& block, unsigned tests) {
    return Report(state, counter, keyPath, valueName, item, block, tests,
                  [root, &keyPath] { return RegUnit::RegKeyWritable(root, keyPath); });
}

}  // namespace

bool ReportKey(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    return Report(state, counter, root, keyPath, std::wstring(), KeyItem(root, keyPath),
                  KeyDeletionBlock(root, keyPath), tests);
}

// scriptName changes only the value line of the block. The item and the nameability check still
// use valueName.
bool ReportValue(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath,
                 const std::wstring& valueName, unsigned tests, const std::wstring& scriptName) {
    return Report(state, counter, root, keyPath, valueName, ValueItem(root, keyPath, valueName),
                  ValueDeletionBlock(root, keyPath, scriptName.empty() ? valueName : scriptName), tests);
}

// The item names the key itself, just as ReportKey's does; only the block differs, clearing the
// default value instead of deleting the key.
bool ReportDefaultValue(CleanerState& state, int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    return Report(state, counter, root, keyPath, std::wstring(), KeyItem(root, keyPath),
                  DefaultValueDeletionBlock(root, keyPath), tests);
}

bool ReportKey(CleanerState& state, int& counter, const RegUnit::KeyReader& key, const std::wstring& subKey,
               unsigned tests) {
    // An empty subKey makes keyPath the held key's own path.
    const std::wstring keyPath = key.SubPath(subKey);
    return Report(state, counter, keyPath, std::wstring(), KeyItem(key.Root(), keyPath),
                  KeyDeletionBlock(key.Root(), keyPath), tests, [&key, &subKey] { return key.KeyWritable(subKey); });
}

bool ReportValue(CleanerState& state, int& counter, const RegUnit::KeyReader& key, const std::wstring& valueName,
                 unsigned tests, const std::wstring& scriptName) {
    return Report(state, counter, key.Path(), valueName, ValueItem(key.Root(), key.Path(), valueName),
                  ValueDeletionBlock(key.Root(), key.Path(), scriptName.empty() ? valueName : scriptName), tests,
                  [&key] { return key.KeyWritable(std::wstring()); });
}

ClassesBranch::ClassesBranch(const CleanerState& state, const std::wstring& branch)
    : native_(HKEY_CLASSES_ROOT, branch),
      wow64_(HKEY_CLASSES_ROOT, L"WOW6432Node\\" + branch),
      twoViews_(Is64BitSystem(state.Env)),
      lookups_(state) {}

// The native view is asked first. WOW6432Node is asked only on a 64-bit system when the native
// view lacks the identifier. The combined answer is what lookups_ remembers for that identifier.
bool ClassesBranch::Holds(const std::wstring& identifier) const {
    return lookups_.Answer(identifier, [this, &identifier] {
        return native_.KeyExists(identifier) || (twoViews_ && wow64_.KeyExists(identifier));
    });
}

// remember_ is fixed at construction, so a ClassesBranch built while Answers is inactive never
// caches, even if Answers becomes active later.
KeyLookups::KeyLookups(const CleanerState& state) : remember_(state.Answers.Active()) {}

// The search folders are consulted only when the path itself is not found.
bool FileFound(CleanerState& state, const std::wstring& path) {
    return FileExists(path, &state.Answers) || FileExistsInPath(state.Env, path, &state.Answers);
}

bool FileInEitherView(CleanerState& state, const std::wstring& path) {
    return FileExistsInEitherView(state.Env, path, &state.Answers);
}

bool FolderInEitherView(CleanerState& state, const std::wstring& path) {
    return DirectoryExistsInEitherView(state.Env, path, &state.Answers);
}

bool IsPlaceholder(const std::wstring& path) {
    // The check c < 128 keeps non-ASCII letters from counting as name characters, whatever the
    // locale accepts.
    auto isNameCharacter = [](wchar_t c) { return (c < 128 && iswalnum(c)) || c == L'_' || c == L'%'; };
    if (path.size() < 2 || path[0] != L'%') return false;
    const wchar_t mark = path[1];
    // The mark must be * or an ASCII letter or digit, so "%~" and "%%" are not placeholders.
    if (!(mark == L'*' || (mark < 128 && iswalnum(mark)))) return false;
    // "%SystemRoot%" and the like are variables, not placeholders.
    return path.size() == 2 || !isNameCharacter(path[2]);
}

}  // namespace Unit2a
