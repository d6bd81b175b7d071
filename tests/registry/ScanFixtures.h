// Helpers of the scan routines' tests: the cleaner's state reset before a scan, the findings of a
// scan paired with their script blocks, entries planted in the registry and on disk that go again
// with the test, a key the user may not change, and a Stop confirmed from the message-loop step.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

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

// Sets an environment variable of the process for as long as the object lives, then puts back
// what it was.
class EnvironmentVariable {
public:
    EnvironmentVariable(const std::wstring& name, const std::wstring& value);
    ~EnvironmentVariable();

private:
    std::wstring name_;
    bool wasSet_ = false;
    std::wstring previous_;
};

// Makes a folder the current folder of the process for as long as the object lives, so that a bare
// file name is not found in whatever folder the test started in.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder);
    ~CurrentDirectory();

private:
    std::wstring previous_;
};

}  // namespace scantest
