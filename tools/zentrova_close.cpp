// A helper of the run script: asks a running Zentrova to close, with the request a later start
// with "/UNINSTALL" posts, but without touching the autostart value, and waits until it has ended.
// Exit code 0 when it ended (or none ran), 1 when it was still running after the wait.
#include <windows.h>

#include <cstdio>

#include "base/Handle.h"

int main() {
    HWND instance = ::FindWindowW(L"TForm1a", L"Zentrova");
    if (!instance) {
        std::puts("no Zentrova runs");
        return 0;
    }
    DWORD processId = 0;
    ::GetWindowThreadProcessId(instance, &processId);
    base::UniqueKernel process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
    ::PostMessageW(instance, ::RegisterWindowMessageW(L"ZTRClose"), 1134, 0);
    // A busy Zentrova refuses to close; the caller decides what to do then.
    const DWORD end = ::GetTickCount() + 30000;
    bool ended = false;
    while (!ended && static_cast<int>(end - ::GetTickCount()) > 0) {
        if (process) {
            ended = ::WaitForSingleObject(process.Get(), 100) == WAIT_OBJECT_0;
        } else {
            ended = !::IsWindow(instance);
            ::Sleep(100);
        }
    }
    std::puts(ended ? "Zentrova ended" : "Zentrova is still running");
    return ended ? 0 : 1;
}
