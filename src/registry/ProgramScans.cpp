#include "registry/ProgramScans.h"

#include <vector>

#include "base/Handle.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "registry/ScanReport.h"
#include "shell/RegUnit.h"

namespace Unit2a {

void CountRegValues(HKEY root, const std::wstring& keyPath) {
    MessageLoopStep();
    if (!Busy || TotalCount > 0) return;
    if (keyPath.size() < 2) return;
    const std::wstring path = base::EndsWith(keyPath, L"\\") ? keyPath : keyPath + L"\\";
    base::UniqueKey key(RegUnit::OpenKeyReadOnly(root, path));
    if (!key) return;
    DWORD values = 0;
    if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    TotalCount += static_cast<int>(values);
    if (TotalCount != 0) return;
    base::StringList names;
    RegUnit::EnumNames(key.Get(), false, names);
    for (const auto& name : names)
        if (!name.empty()) CountRegValues(root, path + name + L"\\");
}

void ScanAppPaths() {
    base::StringList names;
    RegUnit::RegGetKeyNames(HKEY_LOCAL_MACHINE, AppPathsKey, names);
    ForEachName(names, [](const std::wstring& name) {
        const std::wstring key = std::wstring(AppPathsKey) + L"\\" + name;
        const std::wstring value = RegUnit::RegReadString(HKEY_LOCAL_MACHINE, key, std::wstring());
        if (value.empty()) return;
        if (FileFound(ExtractCommandFile(Env, value))) return;
        ReportKey(ProgramPathCount, HKEY_LOCAL_MACHINE, key, WritableTest | ExclusionTest);
    });
}

void ScanCompatStore() {
    base::StringList names;
    RegUnit::RegGetValueNames(HKEY_CURRENT_USER, CompatStoreKey, names);
    ForEachName(names, [](const std::wstring& name) {
        // The exclusion test comes first here: an excluded program is not even looked for.
        const std::wstring item = ValueItem(HKEY_CURRENT_USER, CompatStoreKey, name);
        if (!IsReportable(CompatStoreKey, name) || IsExcluded(item)) return;
        const std::wstring drive = base::UpperAscii(name.substr(0, 1));
        if (base::Contains(Env.FixedDrives, drive) && FileExistsUnredirected(Env, name)) return;
        AppendFinding(ProgramPathCount, item, ValueDeletionBlock(HKEY_CURRENT_USER, CompatStoreKey, name));
    });
}

void ScanSharedDlls() {
    base::StringList names;
    RegUnit::RegGetValueNames(HKEY_LOCAL_MACHINE, SharedDllsKey, names);
    ForEachName(names, [](const std::wstring& name) {
        // The name is the library's path as it was registered: tested literally, never expanded.
        if (FileFound(name)) return;
        ReportValue(SharedDllCount, HKEY_LOCAL_MACHINE, SharedDllsKey, name, ExclusionTest);
    });
}

void ScanFileExts() {
    base::StringList names;
    RegUnit::RegGetKeyNames(HKEY_CURRENT_USER, FileExtsKey, names);
    ForEachName(
        names,
        [](const std::wstring& name) {
            if (name.front() != L'.' || name.find_first_of(L"!?") != std::wstring::npos) return;
            const std::wstring key = std::wstring(FileExtsKey) + L"\\" + name;
            // Only a key with subkeys is looked into; one without is reported whatever it holds.
            if (RegUnit::RegHasSubKeys(HKEY_CURRENT_USER, key)) {
                TotalCount = 0;
                CountRegValues(HKEY_CURRENT_USER, key + L"\\");
                // A count that a Stop cut short proves nothing.
                if (!Busy || TotalCount > 0) return;
            }
            ReportKey(ExtensionCount, HKEY_CURRENT_USER, key, WritableTest | ExclusionTest);
        },
        2);
}

}  // namespace Unit2a
