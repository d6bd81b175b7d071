#include "registry/ScanReport.h"

#include <cwctype>
#include <vector>

#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "shell/RegUnit.h"

namespace Unit2a {

namespace {

bool Report(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
            const std::wstring& item, const std::vector<std::wstring>& block, unsigned tests) {
    // An entry the item or the script could not name exactly would make the fix or the undo
    // backup act on another entry.
    if (!IsReportable(keyPath, valueName)) return false;
    if ((tests & WritableTest) && !RegUnit::RegKeyWritable(root, keyPath)) return false;
    if ((tests & ExclusionTest) && IsExcluded(item)) return false;
    AppendFinding(counter, item, block);
    return true;
}

}  // namespace

bool ReportKey(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    return Report(counter, root, keyPath, std::wstring(), KeyItem(root, keyPath), KeyDeletionBlock(root, keyPath), tests);
}

bool ReportValue(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                 unsigned tests, const std::wstring& scriptName) {
    return Report(counter, root, keyPath, valueName, ValueItem(root, keyPath, valueName),
                  ValueDeletionBlock(root, keyPath, scriptName.empty() ? valueName : scriptName), tests);
}

bool ReportDefaultValue(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    return Report(counter, root, keyPath, std::wstring(), KeyItem(root, keyPath), DefaultValueDeletionBlock(root, keyPath),
           tests);
}

bool ClassesKeyExists(const std::wstring& key) {
    return RegUnit::RegKeyExists(HKEY_CLASSES_ROOT, key) ||
           (Env.IsWow64 && RegUnit::RegKeyExists(HKEY_CLASSES_ROOT, L"WOW6432Node\\" + key));
}

// FileExistsInPath tests the path itself first, with the redirection off.
bool FileFound(const std::wstring& path) { return FileExistsInPath(Env, path); }

bool IsPlaceholder(const std::wstring& path) {
    auto isNameCharacter = [](wchar_t c) { return (c < 128 && iswalnum(c)) || c == L'_' || c == L'%'; };
    if (path.size() < 2 || path[0] != L'%') return false;
    const wchar_t mark = path[1];
    if (!(mark == L'*' || (mark < 128 && iswalnum(mark)))) return false;
    // "%SystemRoot%" and the like are variables, not placeholders.
    return path.size() == 2 || !isNameCharacter(path[2]);
}

}  // namespace Unit2a
