/*
 * Gathers the process routines: a walk over a process snapshot, opening a process through the
 * replaceable OpenProcessById, reading and setting priority classes, and a critical-process check.
 * The check's system function is looked up only once. Each opened handle is held in one of base's
 * handle wrappers for as long as the routine runs.
 */
#include "shell/Processes.h"

#include <tlhelp32.h>

#include "base/Handle.h"
#include "base/Text.h"

namespace Processes {

namespace {

using IsProcessCriticalFunction = BOOL(WINAPI*)(HANDLE process, PBOOL critical);

// Looked up once: older systems (and Wine) do not offer it.
IsProcessCriticalFunction CriticalQuery() {
    // A function-local static is initialised once, even when first calls run at the same time, so
    // GetProcAddress runs at most once.
    static const IsProcessCriticalFunction query = [] {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<IsProcessCriticalFunction>(
                            reinterpret_cast<void*>(::GetProcAddress(kernel, "IsProcessCritical")))
                      : nullptr;
    }();
    return query;
}

}  // namespace

void ForEachProcess(const std::function<void(const ProcessEntry&)>& visit) {
    base::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W entry{};
    // The snapshot routines require dwSize to be set before the first call.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        visit(ProcessEntry{entry.th32ProcessID, base::FromBuffer(entry.szExeFile, MAX_PATH)});
}

std::function<HANDLE(DWORD, DWORD)> OpenProcessById = [](DWORD access, DWORD processId) {
    return ::OpenProcess(access, FALSE, processId);
};

bool SetPriorityOf(DWORD processId, DWORD priorityClass) {
    base::UniqueKernel process(OpenProcessById(PROCESS_SET_INFORMATION, processId));
    return process && ::SetPriorityClass(process.Get(), priorityClass);
}

DWORD PriorityClassOf(DWORD processId) {
    base::UniqueKernel process(OpenProcessById(PROCESS_QUERY_INFORMATION, processId));
    // GetPriorityClass itself answers 0 on failure, so 0 covers both a process that cannot be
    // opened and one whose class cannot be read.
    return process ? ::GetPriorityClass(process.Get()) : 0;
}

std::function<std::optional<bool>(DWORD)> ProcessIsCritical = [](DWORD processId) -> std::optional<bool> {
    const IsProcessCriticalFunction query = CriticalQuery();
    // Without the system function, every process counts as not critical; this is an answer, not an
    // empty result.
    if (!query) return false;
    base::UniqueKernel process(OpenProcessById(PROCESS_QUERY_LIMITED_INFORMATION, processId));
    BOOL critical = FALSE;
    if (!process || !query(process.Get(), &critical)) return std::nullopt;
    return critical != FALSE;
};

}  // namespace Processes
