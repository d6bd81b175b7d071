#include "junk/JunkState.h"

#include <windows.h>

#include "ui/Application.h"

namespace Unit3 {

bool Busy = false;
bool ScanDone = false;
base::StringList FolderList;
base::StringList FileList;
base::StringList ValueList;
int64_t TotalSize = 0;
Unit2a::SearchEnvironment Env;

namespace {
int stepsSinceLoop = StepsPerMessageLoop;
uint64_t lastLoopTick = 0;
}  // namespace

void MessageLoopStep() {
    const uint64_t now = ::GetTickCount64();
    if (++stepsSinceLoop < StepsPerMessageLoop && now - lastLoopTick < MessageLoopIntervalMs) return;
    stepsSinceLoop = 0;
    lastLoopTick = now;
    ui::App().ProcessMessages();
}

void ResetMessageLoopStep() { stepsSinceLoop = StepsPerMessageLoop; }

}  // namespace Unit3
