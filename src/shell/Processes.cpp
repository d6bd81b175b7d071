#include "shell/Processes.h"

#include <tlhelp32.h>

#include "base/Handle.h"
#include "base/Text.h"

namespace Processes {

void ForEachProcess(const std::function<void(const ProcessEntry&)>& visit) {
    base::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        visit(ProcessEntry{entry.th32ProcessID, base::FromBuffer(entry.szExeFile, MAX_PATH)});
}

bool SetPriorityOf(DWORD processId, DWORD priorityClass) {
    base::UniqueKernel process(::OpenProcess(PROCESS_SET_INFORMATION, FALSE, processId));
    return process && ::SetPriorityClass(process.Get(), priorityClass);
}

DWORD PriorityClassOf(DWORD processId) {
    base::UniqueKernel process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    return process ? ::GetPriorityClass(process.Get()) : 0;
}

}  // namespace Processes
