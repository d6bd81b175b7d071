// The fixture of the tests of the registry cleaner's scan routines: it resets the cleaner's state,
// plants registry entries under the routines' fixed keys and removes them afterwards, measures
// what a routine adds to the counters against a run without the planted entries, reads back the
// findings (item with its script block) that name the test's own entries, and runs a routine
// with a hook at every message-loop step.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ScanFixtures.h"

namespace scanfixture {

// An item with the lines of its script block (without the closing empty line).
using Finding = scantest::Finding;
using Findings = std::vector<Finding>;
// A routine under test, run on the fixture's state.
using Scan = std::function<void(Unit2a::CleanerState&)>;
// Counter name to its change, only the counters that changed.
using CounterChanges = std::map<std::string, int>;

class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The registry cleaner's state as a scan starts: lists empty (the script holds its header),
    // counters zeroed, Busy set, the search environment of this machine.
    void ResetState();

    // Keys written here are deleted with their subtree when the test ends (64-bit view paths):
    // the key down to the component that holds the marker u, which every planted name holds.
    void PlantString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
    void PlantKey(HKEY root, const std::wstring& key);
    // A value under a fixed key that stays: only the value is deleted when the test ends.
    void PlantValue(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
    // Marks a key for deletion that the test wrote in another way.
    void Owns(HKEY root, const std::wstring& key);
    // Denies everyone the right to change the planted key (so it does not open with full
    // access); the right comes back before the key is deleted. False when the system refused.
    bool Lock(HKEY root, const std::wstring& key);

    // Runs the routine from a fresh state and keeps its counters (the entries the prefix itself
    // holds add to them); ChangesSinceBaseline compares the counters as they stand now with them.
    void RunBaseline(const Scan& scan);
    CounterChanges ChangesSinceBaseline() const;

    // Runs the routine from a fresh state with a hook at every message-loop step: Busy is cleared
    // at step stopAtStep (never when 0). Returns the number of steps; firstStepWith receives the
    // first step at whose end FoundList held watchedItem (0 when none did).
    int RunWithSteps(const Scan& scan, int stopAtStep, const std::wstring& watchedItem = L"",
                     int* firstStepWith = nullptr);

    // Runs the routine from a fresh state without a Stop and returns the number of the last
    // message-loop step before it reported the item; fails the test when it never did.
    int LastStepBeforeReport(const Scan& scan, const std::wstring& item);

    // The findings whose item contains the marker, in the order of reporting. Fails the test when
    // the script's blocks do not pair up with the items.
    Findings FindingsWith(const std::wstring& marker) const;

    // Adds an item to the exclusions.
    void Exclude(const std::wstring& item);

    Unit2a::CleanerState state;  // what the routines under test work on

    std::wstring u;     // unique to the test: in the name of every entry it plants
    std::wstring gone;  // a folder that does not exist, with a trailing backslash

private:
    std::vector<std::pair<HKEY, std::wstring>> keys_;
    struct Value {
        HKEY Root;
        std::wstring Key, Name;
    };
    std::vector<Value> values_;
    std::vector<std::pair<HKEY, std::wstring>> locked_;
    std::map<std::string, int> baseline_;
};

// The ten counters by name.
std::map<std::string, int> Counters(const Unit2a::CleanerState& state);

}  // namespace scanfixture
