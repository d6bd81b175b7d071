// The junk-file cleaner's state, which lives as long as one opening of its window: the busy and
// scan-done flags, the folders to scan, the files and registry values found with what the scan
// saw of them, the size of the files, and the cleaner's own search environment. Also the turn its
// long loops give the message loop. The window owns one; the scans and the clean work on it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "base/StringList.h"
#include "shared/PathTests.h"

namespace Unit3 {

// Every step of the scans and the clean calls MessageLoopStep, then tests Busy. A round of the
// message loop costs far more than a step (tens of microseconds under Wine), so the loop runs at
// every StepsPerMessageLoop-th step, or earlier once MessageLoopIntervalMs have passed since it
// last ran: the window stays painted and Stop answers within a few milliseconds, and the walk is
// not slowed down by an empty queue.
constexpr int StepsPerMessageLoop = 64;
constexpr uint64_t MessageLoopIntervalMs = 20;

struct JunkState {
    bool Busy = false;                // a scan or a clean runs; a confirmed Stop clears it
    bool ScanDone = false;            // the lists hold the result of a finished or stopped scan
    base::StringList FolderList;      // folders to scan, each ending with a backslash, in scan order
    base::StringList FileList;        // found files: the folder as scanned plus the file name
    base::StringList ValueList;       // found registry values as items "[HKCU]\key=name"
    int64_t TotalSize = 0;            // size of the found files in KB, each file rounded on its own
    // What the scan saw, so that the clean acts only on that: each walked folder as the scan named
    // it (the start of the lines of FileList) with the path the system resolved it to, and each
    // item of ValueList with the data the value held.
    std::map<std::wstring, std::wstring> WalkedFolders;
    std::map<std::wstring, std::wstring> FoundValueData;
    Unit2a::SearchEnvironment Env;  // the junk cleaner's own search environment
    // While a command's work is still on the stack. A confirmed Stop clears Busy at once, but the
    // stopped loops keep letting the message loop run until they unwind; meanwhile no new scan or
    // clean may start inside them.
    bool CommandRunning = false;

    // Set by the window: shows the folder the scan is in (the window shortens it to its status
    // line). Called for every file found, with the folder that holds it, whenever that folder
    // differs from the one shown last.
    std::function<void(const std::wstring& folder)> ShowScanFolder;
    std::wstring ShownFolder;

    // The message loop's turn: steps since it last ran, and when.
    int StepsSinceLoop = StepsPerMessageLoop;
    uint64_t LastLoopTick = 0;
};

// Empties FileList and ValueList with what the scan saw of them, and sets TotalSize to 0.
void ClearFindings(JunkState& state);

// Runs the message loop when its turn has come (see StepsPerMessageLoop).
void MessageLoopStep(JunkState& state);
// The next MessageLoopStep runs the message loop (called when a scan or a clean starts).
void ResetMessageLoopStep(JunkState& state);

}  // namespace Unit3
