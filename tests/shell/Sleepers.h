// Real processes for the tests of the booster and the running-programs window: copies of the
// sleeper program started under a file name of the test's choosing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/Handle.h"
#include "support/TestSupport.h"

namespace shelltest {

// Processes started from a copy of the sleeper program under one file name; those still running
// at the end are ended.
class Sleepers {
public:
    Sleepers(const testsupport::ScratchDir& dir, const std::wstring& fileName);
    ~Sleepers();
    Sleepers(const Sleepers&) = delete;
    Sleepers& operator=(const Sleepers&) = delete;
    const std::wstring& Name() const { return name_; }

    // A new process at the priority class; its handle stays the object's.
    HANDLE Start(DWORD priorityClass = NORMAL_PRIORITY_CLASS);

private:
    std::wstring name_;
    std::wstring path_;
    std::vector<base::UniqueKernel> processes_;
};

bool Running(HANDLE process);
// Ends the process and waits until it has gone.
void End(HANDLE process);

}  // namespace shelltest
