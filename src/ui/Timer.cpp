/*
 * Runs each Timer through a windowless thread timer whose callback finds its owner by id in a map
 * shared by all timers; Start and Stop keep that map in step with the live system timers.
 */
#include "ui/Timer.h"

#include <map>

namespace ui {

namespace {

std::map<UINT_PTR, Timer*>& Timers() {
    static std::map<UINT_PTR, Timer*> timers;
    return timers;
}

}  // namespace

Timer::~Timer() { Stop(); }

void Timer::SetInterval(unsigned milliseconds) {
    interval_ = milliseconds;
    if (enabled_) {
        Stop();
        Start();
    }
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) Start();
    else Stop();
}

void Timer::Start() {
    // An interval of 0 leaves the timer stopped even while it is enabled, and a timer that is
    // already running is not started twice.
    if (id_ || interval_ == 0) return;
    id_ = ::SetTimer(nullptr, 0, interval_, Tick);
    if (id_) Timers()[id_] = this;
}

void Timer::Stop() {
    if (!id_) return;
    ::KillTimer(nullptr, id_);
    Timers().erase(id_);
    id_ = 0;
}

void CALLBACK Timer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Timers().find(id);
    if (it == Timers().end()) return;
    Timer* timer = it->second;
    try {
        if (timer->enabled_ && timer->OnTimer) timer->OnTimer();
    } catch (...) {
        // No exception may cross into the system's code.
    }
}

}  // namespace ui
