#include "registry/ScanReport.h"

#include "registry/FoundItems.h"
#include "shell/RegUnit.h"

namespace Unit2a {

namespace {

// The tests of the report step that come before the item is known to be new.
bool MayReport(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, WritableTest writable) {
    if (!IsReportable(keyPath, valueName)) return false;
    return writable == WritableTest::No || RegUnit::RegKeyWritable(root, keyPath);
}

}  // namespace

bool ReportKey(int& counter, HKEY root, const std::wstring& keyPath, WritableTest writable) {
    if (!MayReport(root, keyPath, std::wstring(), writable)) return false;
    const std::wstring item = KeyItem(root, keyPath);
    if (IsExcluded(item)) return false;
    AppendFinding(counter, item, KeyDeletionBlock(root, keyPath));
    return true;
}

bool ReportValue(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                 WritableTest writable, const std::wstring& scriptName) {
    if (!MayReport(root, keyPath, valueName, writable)) return false;
    const std::wstring item = ValueItem(root, keyPath, valueName);
    if (IsExcluded(item)) return false;
    AppendFinding(counter, item, ValueDeletionBlock(root, keyPath, scriptName.empty() ? valueName : scriptName));
    return true;
}

}  // namespace Unit2a
