// A function run when a scope ends, however it ends: by its last line, a return, or an exception
// passing through. The windows put their busy flags back with it, so that a command that fails
// halfway never leaves its window busy.
#pragma once

#include <utility>

namespace base {

template <class Function>
class ScopeExit {
public:
    explicit ScopeExit(Function function) : function_(std::move(function)) {}
    ~ScopeExit() {
        // Runs while an exception may be passing through, so nothing may leave it.
        try {
            function_();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Function function_;
};

}  // namespace base
