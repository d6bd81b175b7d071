#include "ScanFixture.h"

#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace scanfixture {

using namespace Unit2a;
using testsupport::SetKeyAccess;

namespace {

// Everyone may do everything; the locked form denies setting values and creating subkeys.
const wchar_t* const OpenAccess = L"D:(A;;KA;;;WD)";
const wchar_t* const LockedAccess = L"D:(D;;0x6;;;WD)(A;;KA;;;WD)";

}  // namespace

std::map<std::string, int> Counters(const CleanerState& state) {
    return {{"ProgramPathCount", state.ProgramPathCount},
            {"SharedDllCount", state.SharedDllCount},
            {"ExtensionCount", state.ExtensionCount},
            {"RegProgramCount", state.RegProgramCount},
            {"ComCount", state.ComCount},
            {"StartupCount", state.StartupCount},
            {"UninstallCount", state.UninstallCount},
            {"InstallerFolderCount", state.InstallerFolderCount},
            {"HelpSoundCount", state.HelpSoundCount},
            {"FontSoundCount", state.FontSoundCount}};
}

void ScanFixture::ResetState() { scantest::ResetScanState(state); }

void ScanFixture::SetUp() {
    ResetState();
    u = testsupport::UniqueName();
    gone = L"C:\\" + u + L"_gone\\";
}

void ScanFixture::TearDown() {
    ui::App().OnProcessMessages = nullptr;
    state.Busy = false;
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
            ::RegDeleteValueW(key, it->Name.c_str());
            ::RegCloseKey(key);
        }
    }
    for (const auto& [root, key] : locked_) SetKeyAccess(root, key, OpenAccess);
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) testsupport::DeleteKeyTree(it->first, it->second);
}

void ScanFixture::Owns(HKEY root, const std::wstring& key) {
    const size_t at = key.find(u);
    const size_t end = at == std::wstring::npos ? std::wstring::npos : key.find(L'\\', at);
    keys_.emplace_back(root, key.substr(0, end));
}

bool ScanFixture::Lock(HKEY root, const std::wstring& key) {
    locked_.emplace_back(root, key);
    return SetKeyAccess(root, key, LockedAccess);
}

void ScanFixture::PlantKey(HKEY root, const std::wstring& key) {
    Owns(root, key);
    testsupport::CreateKey(root, key);
}

void ScanFixture::PlantString(HKEY root, const std::wstring& key, const std::wstring& name,
                              const std::wstring& value) {
    Owns(root, key);
    testsupport::WriteString(root, key, name, value);
}

void ScanFixture::PlantValue(HKEY root, const std::wstring& key, const std::wstring& name,
                             const std::wstring& value) {
    values_.push_back({root, key, name});
    testsupport::WriteString(root, key, name, value);
}

void ScanFixture::RunBaseline(const Scan& scan) {
    const SearchEnvironment env = state.Env;
    ResetState();
    state.Env = env;
    scan(state);
    baseline_ = Counters(state);
    ResetState();
    state.Env = env;
}

CounterChanges ScanFixture::ChangesSinceBaseline() const {
    CounterChanges changes;
    for (const auto& [name, value] : Counters(state)) {
        auto base = baseline_.find(name);
        const int change = value - (base == baseline_.end() ? 0 : base->second);
        if (change != 0) changes[name] = change;
    }
    return changes;
}

int ScanFixture::RunWithSteps(const Scan& scan, int stopAtStep, const std::wstring& watchedItem, int* firstStepWith) {
    int steps = 0;
    if (firstStepWith) *firstStepWith = 0;
    ui::App().OnProcessMessages = [&] {
        ++steps;
        if (steps == stopAtStep) state.Busy = false;
        if (firstStepWith && *firstStepWith == 0 && !watchedItem.empty() && state.FoundList.IndexOf(watchedItem) >= 0)
            *firstStepWith = steps;
    };
    scan(state);
    ui::App().OnProcessMessages = nullptr;
    return steps;
}

int ScanFixture::LastStepBeforeReport(const Scan& scan, const std::wstring& item) {
    const SearchEnvironment env = state.Env;
    ResetState();
    state.Env = env;
    int firstStepWith = 0;
    const int steps = RunWithSteps(scan, 0, item, &firstStepWith);
    const bool reported = state.FoundList.IndexOf(item) >= 0;
    ResetState();
    state.Env = env;
    EXPECT_TRUE(reported) << "without a Stop the routine reports the item";
    if (!reported) return 0;
    // The hook runs at the end of each step: the item shows at the step after its report, or
    // never when its name was the last.
    return firstStepWith ? firstStepWith - 1 : steps;
}

Findings ScanFixture::FindingsWith(const std::wstring& marker) const { return scantest::FindingsWith(state, marker); }

void ScanFixture::Exclude(const std::wstring& item) { state.ExclusionList.Add(item); }

}  // namespace scanfixture
