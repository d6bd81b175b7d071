/*
 * Empties the scan's findings and paces the message loop for the long scan and clean loops.
 */
#include "junk/JunkState.h"

#include <windows.h>

#include "ui/Application.h"

namespace Unit3 {

void ClearFindings(JunkState& state) {
    state.FileList.Clear();
    state.ValueList.Clear();
    state.WalkedFolders.clear();
    state.FoundValueData.clear();
    state.TotalSize = 0;
}

void MessageLoopStep(JunkState& state) {
    const uint64_t now = ::GetTickCount64();
    // After ResetMessageLoopStep the count is already 64, so the next call raises it to 65 and
    // runs the loop at once.
    if (++state.StepsSinceLoop < StepsPerMessageLoop && now - state.LastLoopTick < MessageLoopIntervalMs) return;
    state.StepsSinceLoop = 0;
    state.LastLoopTick = now;
    ui::App().ProcessMessages();
}

void ResetMessageLoopStep(JunkState& state) { state.StepsSinceLoop = StepsPerMessageLoop; }

}  // namespace Unit3
