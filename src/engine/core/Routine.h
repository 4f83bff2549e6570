#pragma once
// Timed routines: C++20 coroutines that wait in seconds of game time.
//
//   Routine Blink() { SetGrey(); co_await Wait(0.5f); SetWhite(); }
//   StartRoutine(Blink());
//
// A routine does nothing until it is started; its first step then runs inside
// the starting call. Each later step runs after the frame updates of the first
// frame whose game time has reached its wake-up time (never in the frame in
// which it began waiting). A routine ends with the object it was started on.
#include <cstdint>
#include <exception>
#include "engine/core/portable/Coroutine.h"

namespace engine {

class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint64_t entry = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is simply dropped.
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Awaitable wait of a number of seconds of game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds Wait(double seconds) {
    return WaitSeconds{seconds};
}

}  // namespace engine
