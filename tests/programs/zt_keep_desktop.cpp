// Holds the Wine desktop of a test run for as long as the run lasts. Wine starts its desktop
// process for the first program that needs it and ends it soon after the last one has gone; a
// desktop process started by a test program inherits that test's error output, and CTest then
// waits for it as if the test ran on. Started by the test script with its output going nowhere,
// this program keeps one desktop process, with that output, alive until the Wine server stops.
#include <windows.h>

int main() {
    // A window that is never shown makes the program a user of the desktop.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"zt_keep_desktop", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    MSG msg;
    while (window && ::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}
