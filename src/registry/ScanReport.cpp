#include "registry/ScanReport.h"

#include <vector>

#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "shell/RegUnit.h"

namespace Unit2a {

namespace {

void Report(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
            const std::wstring& item, const std::vector<std::wstring>& block, unsigned tests) {
    // An entry the item or the script could not name exactly would make the fix or the undo
    // backup act on another entry.
    if (!IsReportable(keyPath, valueName)) return;
    if ((tests & WritableTest) && !RegUnit::RegKeyWritable(root, keyPath)) return;
    if ((tests & ExclusionTest) && IsExcluded(item)) return;
    AppendFinding(counter, item, block);
}

}  // namespace

void ReportKey(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    Report(counter, root, keyPath, std::wstring(), KeyItem(root, keyPath), KeyDeletionBlock(root, keyPath), tests);
}

void ReportValue(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                 unsigned tests) {
    Report(counter, root, keyPath, valueName, ValueItem(root, keyPath, valueName),
           ValueDeletionBlock(root, keyPath, valueName), tests);
}

void ReportDefaultValue(int& counter, HKEY root, const std::wstring& keyPath, unsigned tests) {
    Report(counter, root, keyPath, std::wstring(), KeyItem(root, keyPath), DefaultValueDeletionBlock(root, keyPath),
           tests);
}

bool FileFound(const std::wstring& path) { return FileExists(path) || FileExistsInPath(Env, path); }

}  // namespace Unit2a
