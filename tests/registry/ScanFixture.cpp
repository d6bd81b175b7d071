/*
 * Sets up and tears down the registry scan tests. ResetScanState puts the cleaner's state back to
 * how a scan starts. AllFindings splits the fix script into blocks and pairs each block with the
 * item of FoundList at the same position. Planted records only the registry keys, values and files
 * it brings into being, and its destructor removes them newest first. ScanFixture tracks what a
 * test plants or locks and undoes it in TearDown. It also compares counters against a baseline
 * run, and it runs routines with a hook on ui::App().OnProcessMessages that counts message-loop
 * steps and can clear Busy.
 */
#include "ScanFixture.h"

#include <aclapi.h>
#include <sddl.h>

#include "base/Handle.h"
#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace scantest {

using namespace Unit2a;
using testsupport::SetKeyAccess;


// Env is replaced by a default-built SearchEnvironment before GetSearchPaths refills it, so
// nothing an earlier test set in it (such as IsWow64) carries over; Busy is left true so a routine
// runs until something clears it.
void ResetScanState(Unit2a::CleanerState& state) {
    state.FoundList.Clear();
    state.ExclusionList.Clear();
    Unit2a::StartFixScript(state);
    Unit2a::ZeroCounters(state);
    state.TotalCount = 0;
    state.Busy = true;
    state.ScanDone = false;
    state.Env = Unit2a::SearchEnvironment();
    Unit2a::GetSearchPaths(state.Env);
}

void PrintTo(const Finding& finding, std::ostream* os) {
    *os << ::testing::PrintToString(finding.Item) << " with " << ::testing::PrintToString(finding.Block);
}

// Example: lines [header, "", a1, a2, "", b1, ""] split on empty lines into [[a1, a2], [b1], []],
// and dropping the trailing empty block leaves two blocks, paired with FoundList[0] and
// FoundList[1].
std::vector<Finding> AllFindings(const Unit2a::CleanerState& state) {
    std::vector<Finding> findings;
    const auto& script = state.FixList.Lines();
    EXPECT_GE(script.size(), 2u);
    if (script.size() < 2) return findings;
    EXPECT_EQ(script[0], Unit2a::ScriptHeader);
    EXPECT_EQ(script[1], L"");
    std::vector<std::vector<std::wstring>> blocks(1);
    for (size_t i = 2; i < script.size(); ++i) {
        if (script[i].empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(script[i]);
    }
    // Every block closes with an empty line, so a well-formed script always ends in an empty
    // trailing block, which pop_back discards.
    EXPECT_TRUE(blocks.back().empty()) << "the last block ends with an empty line";
    blocks.pop_back();
    EXPECT_EQ(blocks.size(), static_cast<size_t>(state.FoundList.Count())) << "one block per item";
    // Bounded by both counts, so a mismatch is reported by the EXPECT above without indexing past
    // either list.
    for (size_t i = 0; i < blocks.size() && i < static_cast<size_t>(state.FoundList.Count()); ++i)
        findings.push_back({state.FoundList[static_cast<int>(i)], blocks[i]});
    return findings;
}

// Keeps the script's order; the match is a plain substring search, so a marker also selects items
// that contain it inside a longer name.
std::vector<Finding> FindingsWith(const Unit2a::CleanerState& state, const std::wstring& marker) {
    std::vector<Finding> selected;
    for (auto& finding : AllFindings(state))
        if (finding.Item.find(marker) != std::wstring::npos) selected.push_back(finding);
    return selected;
}

// Undoes entries newest first, so a value recorded under a freshly created key is deleted before
// that key's tree goes.
Planted::~Planted() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        base::UniqueKey key;
        if (it->IsValue) {
            if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_SET_VALUE | it->View, key.Receive()) == ERROR_SUCCESS)
                ::RegDeleteValueW(key.Get(), it->Value.c_str());
            continue;
        }
        // RegDeleteTreeW with a null subkey empties the key of subkeys and values; the key itself
        // is then deleted by path in the same view, after the handle is given up.
        if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_ALL_ACCESS | it->View, key.Receive()) == ERROR_SUCCESS)
            ::RegDeleteTreeW(key.Get(), nullptr);
        key.Attach(nullptr);
        ::RegDeleteKeyExW(it->Root, it->Key.c_str(), it->View, 0);
    }
    // Files go last; a file that cannot be deleted is silently left.
    for (const auto& file : files_) ::DeleteFileW(file.c_str());
}

// Example: for "A\\B\\C" with A present and B absent, the first prefix tested is "A" (the search
// starts at index 1), then "A\\B", which is recorded and ends the walk; when every prefix exists
// nothing is recorded and the key stays after the test.
void Planted::TrackKey(HKEY root, const std::wstring& key, REGSAM view) {
    size_t end = 0;
    do {
        end = key.find(L'\\', end + 1);
        const std::wstring part = key.substr(0, end);
        if (!testsupport::KeyExists(root, part, view)) {
            entries_.push_back({root, part, std::wstring(), false, view});
            return;
        }
    } while (end != std::wstring::npos);
}

void Planted::TrackValue(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    TrackKey(root, key, view);
    // Only a value that was absent is recorded; it is pushed after its key's entry, so the
    // destructor reaches it first.
    if (!testsupport::ValueExists(root, key, name, view)) entries_.push_back({root, key, name, true, view});
}

void Planted::Key(HKEY root, const std::wstring& key, REGSAM view) {
    TrackKey(root, key, view);
    testsupport::CreateKey(root, key, view);
}

void Planted::String(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& data,
                     REGSAM view) {
    TrackValue(root, key, name, view);
    testsupport::WriteString(root, key, name, data, REG_SZ, view);
}

// Always the 64-bit view, whatever view String would take.
void Planted::Dword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD data) {
    TrackValue(root, key, name, KEY_WOW64_64KEY);
    testsupport::WriteDword(root, key, name, data);
}

std::wstring Planted::File(const std::wstring& path) {
    // Recorded before creation, so the path is deleted even when CreateFileW fails; CREATE_ALWAYS
    // truncates an existing file to empty.
    files_.push_back(path);
    base::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.Valid()) << "creating a test file";
    return path;
}

// busy is held by reference and must outlive the object; the condition is asked only while busy
// holds, so it is not evaluated after the stop.
StopWhen::StopWhen(bool& busy, std::function<bool()> condition)
    : testsupport::StopWhen([&busy, condition] { return busy && condition(); }, [&busy] { busy = false; }) {}


namespace {

// Everyone may do everything; the locked form denies setting values and creating subkeys.
const wchar_t* const OpenAccess = L"D:(A;;KA;;;WD)";
// The deny entry comes before the allow entry, and access checks take the first entry that decides
// a right, so setting values and creating subkeys stay refused.
const wchar_t* const LockedAccess = L"D:(D;;0x6;;;WD)(A;;KA;;;WD)";

}  // namespace

// Keys are the counter names, so the map, and every comparison built on it, runs in alphabetical
// order.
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

void ScanFixture::ResetState() { ResetScanState(state); }

void ScanFixture::SetUp() {
    ResetState();
    u = testsupport::UniqueName();
    // Example: with u = "x1", gone is "C:\\x1_gone\\", a folder named after this test alone.
    gone = L"C:\\" + u + L"_gone\\";
}

void ScanFixture::TearDown() {
    // The hook goes first, so nothing the test set up runs from the message loop while cleanup
    // proceeds.
    ui::App().OnProcessMessages = nullptr;
    state.Busy = false;
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
            ::RegDeleteValueW(key, it->Name.c_str());
            ::RegCloseKey(key);
        }
    }
    // Access is opened up again before the trees are deleted, because a locked key refuses to be
    // opened with full access.
    for (const auto& [root, key] : locked_) SetKeyAccess(root, key, OpenAccess);
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) testsupport::DeleteKeyTree(it->first, it->second);
}

void ScanFixture::Owns(HKEY root, const std::wstring& key) {
    // Example: with u = "x1", "Software\\a_x1\\sub" is cut at the backslash after the marker to
    // "Software\\a_x1"; without the marker, or with it in the last component, the whole key is
    // kept.
    const size_t at = key.find(u);
    const size_t end = at == std::wstring::npos ? std::wstring::npos : key.find(L'\\', at);
    keys_.emplace_back(root, key.substr(0, end));
}

bool ScanFixture::Lock(HKEY root, const std::wstring& key) {
    // Recorded even when SetKeyAccess fails, so TearDown resets the access of every key passed
    // here.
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
    // The key is not passed to Owns: only this value is removed in TearDown.
    values_.push_back({root, key, name});
    testsupport::WriteString(root, key, name, value);
}

void ScanFixture::RunBaseline(const Scan& scan) {
    // Env is saved because ResetState rebuilds it from the system, which would undo a test's
    // changes such as IsWow64.
    const SearchEnvironment env = state.Env;
    ResetState();
    state.Env = env;
    scan(state);
    baseline_ = Counters(state);
    // A second reset leaves the test to run its own scan from a fresh state, with the baseline's
    // findings cleared.
    ResetState();
    state.Env = env;
}

CounterChanges ScanFixture::ChangesSinceBaseline() const {
    CounterChanges changes;
    for (const auto& [name, value] : Counters(state)) {
        auto base = baseline_.find(name);
        // Example: baseline ComCount 3 and now 5 gives {"ComCount": 2}; a counter missing from the
        // baseline counts from 0, and unchanged counters are left out.
        const int change = value - (base == baseline_.end() ? 0 : base->second);
        if (change != 0) changes[name] = change;
    }
    return changes;
}

int ScanFixture::RunWithSteps(const Scan& scan, int stopAtStep, const std::wstring& watchedItem, int* firstStepWith) {
    int steps = 0;
    if (firstStepWith) *firstStepWith = 0;
    // steps is already 1 when it is first compared, so a stopAtStep of 0 never clears Busy; an
    // empty watchedItem is never looked up.
    ui::App().OnProcessMessages = [&] {
        ++steps;
        if (steps == stopAtStep) state.Busy = false;
        if (firstStepWith && *firstStepWith == 0 && !watchedItem.empty() && state.FoundList.IndexOf(watchedItem) >= 0)
            *firstStepWith = steps;
    };
    scan(state);
    // The hook captures locals by reference, so it must be removed before they go out of scope.
    ui::App().OnProcessMessages = nullptr;
    return steps;
}

int ScanFixture::LastStepBeforeReport(const Scan& scan, const std::wstring& item) {
    const SearchEnvironment env = state.Env;
    ResetState();
    state.Env = env;
    int firstStepWith = 0;
    // Example: when the item first shows at the end of step 4, it was reported during step 4 after
    // the hook of step 3, so the result is 3.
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

}  // namespace scantest
