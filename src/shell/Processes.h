// The process routines the booster and the running-programs window share: a walk over a fresh
// snapshot of the running processes, and reading and setting a process's priority class.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace Processes {

struct ProcessEntry {
    DWORD id;
    std::wstring fileName;  // the program file's name as the snapshot gives it
};

// Walks a fresh snapshot of the running processes in the system's order; nothing when no
// snapshot can be taken.
void ForEachProcess(const std::function<void(const ProcessEntry&)>& visit);
// Sets a process's priority class; false when the process cannot be opened or changed.
bool SetPriorityOf(DWORD processId, DWORD priorityClass);
// A process's priority class; 0 when it cannot be read.
DWORD PriorityClassOf(DWORD processId);

}  // namespace Processes
