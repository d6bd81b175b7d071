// A timer whose tick runs on the user-interface thread through the message loop.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void Start();
    void Stop();
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

    unsigned interval_ = 1000;
    bool enabled_ = false;
    UINT_PTR id_ = 0;
};

}  // namespace ui
