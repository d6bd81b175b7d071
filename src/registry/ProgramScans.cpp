#include "registry/ProgramScans.h"

#include <vector>

#include "base/Handle.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/ScanReport.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"

namespace Unit2a {

namespace {

// The count of a key whose message-loop step has run: its values and, while the tally is 0, the
// keys below it, each opened from it.
void CountOpenKeyValues(CleanerState& state, const RegUnit::KeyReader& key) {
    const int values = key.ValueCount();
    if (values < 0) return;
    state.TotalCount += values;
    if (state.TotalCount != 0) return;
    base::StringList names;
    key.GetKeyNames(names);
    for (const auto& name : names) {
        if (name.empty()) continue;
        MessageLoopStep();
        if (!state.Busy || state.TotalCount > 0) continue;
        CountOpenKeyValues(state, RegUnit::KeyReader(key, name));
    }
}

}  // namespace

void CountRegValues(CleanerState& state, HKEY root, const std::wstring& keyPath) {
    MessageLoopStep();
    if (!state.Busy || state.TotalCount > 0) return;
    if (keyPath.size() < 2) return;
    // The keys below are named from the path without its trailing backslash.
    const bool trailing = base::EndsWith(keyPath, L"\\");
    CountOpenKeyValues(state, RegUnit::KeyReader(root, trailing ? keyPath.substr(0, keyPath.size() - 1) : keyPath));
}

void CountRegValues(CleanerState& state, const RegUnit::KeyReader& key) {
    MessageLoopStep();
    if (!state.Busy || state.TotalCount > 0) return;
    CountOpenKeyValues(state, key);
}

void ScanAppPaths(CleanerState& state) {
    base::StringList names;
    RegUnit::RegGetKeyNames(HKEY_LOCAL_MACHINE, AppPathsKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        const std::wstring key = std::wstring(AppPathsKey) + L"\\" + name;
        const std::wstring value = RegUnit::RegReadString(HKEY_LOCAL_MACHINE, key, std::wstring());
        if (value.empty()) return;
        if (FileFound(state, ExtractCommandFile(state.Env, value))) return;
        ReportKey(state, state.ProgramPathCount, HKEY_LOCAL_MACHINE, key, WritableTest | ExclusionTest);
    });
}

void ScanCompatStore(CleanerState& state) {
    base::StringList names;
    RegUnit::RegGetValueNames(HKEY_CURRENT_USER, CompatStoreKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        // The exclusion test comes first here: an excluded program is not even looked for.
        const std::wstring item = ValueItem(HKEY_CURRENT_USER, CompatStoreKey, name);
        if (!IsReportable(CompatStoreKey, name) || IsExcluded(state, item)) return;
        const std::wstring drive = base::UpperAscii(name.substr(0, 1));
        if (base::Contains(state.Env.FixedDrives, drive) && FileInEitherView(state, name)) return;
        AppendFinding(state, state.ProgramPathCount, item, ValueDeletionBlock(HKEY_CURRENT_USER, CompatStoreKey, name));
    });
}

void ScanSharedDlls(CleanerState& state) {
    base::StringList names;
    RegUnit::RegGetValueNames(HKEY_LOCAL_MACHINE, SharedDllsKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        // The name is the library's path as it was registered: tested literally, never expanded.
        if (FileFound(state, name)) return;
        ReportValue(state, state.SharedDllCount, HKEY_LOCAL_MACHINE, SharedDllsKey, name, ExclusionTest);
    });
}

void ScanFileExts(CleanerState& state) {
    const RegUnit::KeyReader extensions(HKEY_CURRENT_USER, FileExtsKey);
    base::StringList names;
    extensions.GetKeyNames(names);
    ForEachName(
        state, names,
        [&state, &extensions](const std::wstring& name) {
            if (name.front() != L'.' || name.find_first_of(L"!?") != std::wstring::npos) return;
            const RegUnit::KeyReader key(extensions, name);
            // Only a key with subkeys is looked into; one without is reported whatever it holds.
            if (key.HasSubKeys()) {
                state.TotalCount = 0;
                CountRegValues(state, key);
                // A count that a Stop cut short proves nothing.
                if (!state.Busy || state.TotalCount > 0) return;
            }
            ReportKey(state, state.ExtensionCount, key, std::wstring(), WritableTest | ExclusionTest);
        },
        2);
}

}  // namespace Unit2a
