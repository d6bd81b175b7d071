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
std::map<std::wstring, std::wstring> WalkedFolders;
std::map<std::wstring, std::wstring> FoundValueData;
Unit2a::SearchEnvironment Env;

void ClearFindings() {
    FileList.Clear();
    ValueList.Clear();
    WalkedFolders.clear();
    FoundValueData.clear();
    TotalSize = 0;
}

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
