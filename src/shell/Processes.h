// The process routines the booster and the running-programs window share: a walk over a fresh
// snapshot of the running processes, opening a process by its id, reading and setting a process's
// priority class, and whether the system marks a process critical.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace Processes {

struct ProcessEntry {
    DWORD id;
    std::wstring fileName;  // the program file's name as the snapshot gives it
};

// Walks a fresh snapshot of the running processes in the system's order; nothing when no
// snapshot can be taken.
void ForEachProcess(const std::function<void(const ProcessEntry&)>& visit);

// Opens a process by its id with the access rights, not inheritable; null when it cannot be
// opened. The routines here open processes through it. An id names a process only while it runs:
// the system soon gives an ended program's id to another process, which tests play here.
extern std::function<HANDLE(DWORD access, DWORD processId)> OpenProcessById;

// Sets a process's priority class; false when the process cannot be opened or changed.
bool SetPriorityOf(DWORD processId, DWORD priorityClass);
// A process's priority class; 0 when it cannot be read.
DWORD PriorityClassOf(DWORD processId);

// Whether the system marks the process critical (the system stops when it ends), asked through
// IsProcessCritical where the system has that function; where it has not, no process is. Empty
// when the process cannot be opened to ask. Tests put a query here that plays a critical process.
extern std::function<std::optional<bool>(DWORD processId)> ProcessIsCritical;

}  // namespace Processes
