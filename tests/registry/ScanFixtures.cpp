/*
 * Provides the shared helpers of the scan routine tests. The cleaner's state is reset as a scan
 * starts, and each FoundList item is paired with its block of the fix script. Registry entries and
 * files that a test creates are recorded and deleted again, newest first. Environment variables
 * and the process's current folder are changed only for a scope and then put back.
 */
#include "ScanFixtures.h"

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "base/Handle.h"
#include "registry/FoundItems.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

namespace scantest {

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

// The script must be the header, an empty line, then one block per item, each block closed by an
// empty line; any other layout fails the test through the EXPECTs.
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
    EXPECT_TRUE(blocks.back().empty()) << "the last block ends with an empty line";
    blocks.pop_back();
    EXPECT_EQ(blocks.size(), static_cast<size_t>(state.FoundList.Count())) << "one block per item";
    for (size_t i = 0; i < blocks.size() && i < static_cast<size_t>(state.FoundList.Count()); ++i)
        findings.push_back({state.FoundList[static_cast<int>(i)], blocks[i]});
    return findings;
}

std::vector<Finding> FindingsWith(const Unit2a::CleanerState& state, const std::wstring& marker) {
    std::vector<Finding> selected;
    for (auto& finding : AllFindings(state))
        if (finding.Item.find(marker) != std::wstring::npos) selected.push_back(finding);
    return selected;
}

Planted::~Planted() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        base::UniqueKey key;
        if (it->IsValue) {
            if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_SET_VALUE | it->View, key.Receive()) == ERROR_SUCCESS)
                ::RegDeleteValueW(key.Get(), it->Value.c_str());
            continue;
        }
        if (::RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_ALL_ACCESS | it->View, key.Receive()) == ERROR_SUCCESS)
            ::RegDeleteTreeW(key.Get(), nullptr);
        key.Attach(nullptr);
        ::RegDeleteKeyExW(it->Root, it->Key.c_str(), it->View, 0);
    }
    for (const auto& file : files_) ::DeleteFileW(file.c_str());
}

// Records only the shortest prefix of the path that does not exist yet; deleting that prefix's
// tree later removes every key the planting created beneath it.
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

void Planted::Dword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD data) {
    TrackValue(root, key, name, KEY_WOW64_64KEY);
    testsupport::WriteDword(root, key, name, data);
}

std::wstring Planted::File(const std::wstring& path) {
    files_.push_back(path);
    base::UniqueFile file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.Valid()) << "creating a test file";
    return path;
}

StopWhen::StopWhen(bool& busy, std::function<bool()> condition)
    : testsupport::StopWhen([&busy, condition] { return busy && condition(); }, [&busy] { busy = false; }) {}

// The old value is captured before the new one is written, so the destructor can restore it.
EnvironmentVariable::EnvironmentVariable(const std::wstring& name, const std::wstring& value) : name_(name) {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
    // GetEnvironmentVariableW returns 0 for an unset variable and a size of 32768 or more when the
    // buffer is too small, so only a value that fit is kept. A variable that is set but empty also
    // returns 0, so it is removed afterwards rather than restored.
    wasSet_ = n > 0 && n < 32768;
    if (wasSet_) previous_.assign(buffer, n);
    ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

EnvironmentVariable::~EnvironmentVariable() {
    ::SetEnvironmentVariableW(name_.c_str(), wasSet_ ? previous_.c_str() : nullptr);
}

CurrentDirectory::CurrentDirectory(const std::wstring& folder) {
    wchar_t buffer[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    // The previous folder is read before the change, so the destructor can return to it.
    previous_ = buffer;
    // A folder that cannot be made current fails the test but does not stop it.
    EXPECT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
}

CurrentDirectory::~CurrentDirectory() { ::SetCurrentDirectoryW(previous_.c_str()); }

}  // namespace scantest
