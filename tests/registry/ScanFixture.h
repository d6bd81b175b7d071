// The one fixture of the registry scans' tests: the cleaner's state reset as a scan starts, the
// findings of a scan (item with its script block) read back from the fix script, registry entries
// and files planted for a test and removed again with it, keys the user may not change, counters
// measured against a run without the planted entries, and routines run with a hook at every
// message-loop step (a Stop confirmed there).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "registry/FoundItems.h"
#include "support/UiDriver.h"

namespace scantest {


// The state as a scan starts: lists emptied, the script's header in FixList, counters zeroed, Busy
// set, a fresh search environment read from the system.
void ResetScanState(Unit2a::CleanerState& state);

struct Finding {
    std::wstring Item;
    std::vector<std::wstring> Block;  // the block's lines, without its closing empty line
    bool operator==(const Finding& other) const { return Item == other.Item && Block == other.Block; }
};
void PrintTo(const Finding& finding, std::ostream* os);

// The one reader of the fix script the tests use: every item of FoundList with its block of
// FixList, in order. Fails the test when FixList is not
// the header, the empty line and one block per item.
std::vector<Finding> AllFindings(const Unit2a::CleanerState& state);
// The findings whose item contains marker.
std::vector<Finding> FindingsWith(const Unit2a::CleanerState& state, const std::wstring& marker);

// Registry entries and files a test plants; gone again when the object goes, with every key the
// planting created.
class Planted {
public:
    Planted() = default;
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;
    ~Planted();

    void Key(HKEY root, const std::wstring& key, REGSAM view = KEY_WOW64_64KEY);
    void String(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& data,
                REGSAM view = KEY_WOW64_64KEY);
    void Dword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD data);
    // An empty file (its folder must exist); returns the path.
    std::wstring File(const std::wstring& path);

private:
    // Records the first key of the path that does not exist yet, so removing it removes all.
    void TrackKey(HKEY root, const std::wstring& key, REGSAM view);
    void TrackValue(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);

    struct Entry {
        HKEY Root;
        std::wstring Key;
        std::wstring Value;
        bool IsValue;
        REGSAM View;
    };
    std::vector<Entry> entries_;
    std::vector<std::wstring> files_;
};

// Clears busy in the message-loop step in which condition first holds (a confirmed Stop), and
// counts the steps taken while it lives.
class StopWhen : public testsupport::StopWhen {
public:
    StopWhen(bool& busy, std::function<bool()> condition);
};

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

}  // namespace scantest
