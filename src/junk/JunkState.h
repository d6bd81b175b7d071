// The junk-file cleaner's state, which lives as long as one opening of its window: the busy and
// scan-done flags, the folders to scan, the files and registry values found with what the scan
// saw of them, the size of the files, and the cleaner's own search environment. Also the turn its
// long loops give the message loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/StringList.h"
#include "shared/PathTests.h"

namespace Unit3 {

extern bool Busy;                    // a scan or a clean runs; a confirmed Stop clears it
extern bool ScanDone;                // the lists hold the result of a finished or stopped scan
extern base::StringList FolderList;  // folders to scan, each ending with a backslash, in scan order
extern base::StringList FileList;    // found files: the folder as scanned plus the file name
extern base::StringList ValueList;   // found registry values as items "[HKCU]\key=name"
extern int64_t TotalSize;            // size of the found files in KB, each file rounded on its own
// What the scan saw, so that the clean acts only on that: each walked folder as the scan named it
// (the start of the lines of FileList) with the path the system resolved it to, and each item of
// ValueList with the data the value held.
extern std::map<std::wstring, std::wstring> WalkedFolders;
extern std::map<std::wstring, std::wstring> FoundValueData;
extern Unit2a::SearchEnvironment Env;  // the junk cleaner's own search environment

// Empties FileList and ValueList with what the scan saw of them, and sets TotalSize to 0.
void ClearFindings();

// Every step of the scans and the clean calls this, then tests Busy. A round of the message loop
// costs far more than a step (tens of microseconds under Wine), so the loop runs at every
// StepsPerMessageLoop-th step, or earlier once MessageLoopIntervalMs have passed since it last
// ran: the window stays painted and Stop answers within a few milliseconds, and the walk is not
// slowed down by an empty queue.
constexpr int StepsPerMessageLoop = 64;
constexpr uint64_t MessageLoopIntervalMs = 20;
void MessageLoopStep();
// The next MessageLoopStep runs the message loop (called when a scan or a clean starts).
void ResetMessageLoopStep();

}  // namespace Unit3
