// The junk-file cleaner's state, which lives as long as one opening of its window: the busy and
// scan-done flags, the folders to scan, the files and registry values found, the size of the
// files, and the cleaner's own search environment. Also the turn its long loops give the message
// loop.
#pragma once

#include <cstdint>

#include "base/StringList.h"
#include "registry/PathTests.h"

namespace Unit3 {

extern bool Busy;                    // a scan or a clean runs; a confirmed Stop clears it
extern bool ScanDone;                // the lists hold the result of a finished or stopped scan
extern base::StringList FolderList;  // folders to scan, each ending with a backslash, in scan order
extern base::StringList FileList;    // found files: the folder as scanned plus the file name
extern base::StringList ValueList;   // found registry values as items "[HKCU]\key=name"
extern int64_t TotalSize;            // size of the found files in KB, each file rounded on its own
extern Unit2a::SearchEnvironment Env;  // the junk cleaner's own search environment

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
