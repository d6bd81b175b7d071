/*
 * Runs copies of the sleeper program under file names the test chooses, for tests that need real
 * processes with known names. The constructor copies the sleeper executable from beside the test
 * program into the scratch directory. Each Start launches one more process from that copy and
 * keeps its handle, and the destructor ends every process it started. Running polls without
 * waiting; End terminates a live process and then waits for it.
 */
#include "Sleepers.h"

#include <gtest/gtest.h>

#include "base/Text.h"
#include "ui/Application.h"

namespace shelltest {

Sleepers::Sleepers(const testsupport::ScratchDir& dir, const std::wstring& fileName)
    : name_(fileName), path_(dir.Path() + fileName) {
    const std::wstring sleeper = base::ExtractFileDir(ui::App().ExeName()) + L"\\zt_sleeper.exe";
    EXPECT_TRUE(::CopyFileW(sleeper.c_str(), path_.c_str(), FALSE)) << "copying the sleeper program";
}

Sleepers::~Sleepers() {
    for (auto& process : processes_) End(process.Get());
}

HANDLE Sleepers::Start(DWORD priorityClass) {
    // The sleeper is given the argument 120.
    std::wstring commandLine = L"\"" + path_ + L"\" 120";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Without a console of its own: a console host would keep the test's output open.
    if (!::CreateProcessW(path_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &info)) {
        ADD_FAILURE() << "starting " << testing::PrintToString(path_);
        return nullptr;
    }
    ::CloseHandle(info.hThread);
    processes_.emplace_back(info.hProcess);
    if (priorityClass != NORMAL_PRIORITY_CLASS) {
        // The class is set after the process has started, so each process briefly runs at normal
        // priority.
        EXPECT_TRUE(::SetPriorityClass(info.hProcess, priorityClass));
    }
    return info.hProcess;
}

bool Running(HANDLE process) { return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

void End(HANDLE process) {
    // Terminates only a process still running, with exit code 0, then waits at most five seconds.
    if (Running(process)) ::TerminateProcess(process, 0);
    ::WaitForSingleObject(process, 5000);
}

}  // namespace shelltest
