#pragma once
// SIGINT and SIGTERM for the life of a run. The run ends after the frame in
// progress, as after its last frame: the recording, the summary and the
// state dump are still written. A frame (or a scene's start) that is still
// running a second after the signal is not waited for: the process ends
// there with status 128 + the signal, as a kill would end it. The store
// survives that as it survives a kill: every commit made stays, and the
// frame's own writes were never committed.
#include <csignal>

namespace app {

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool Interrupted();

    // Marks a frame in progress: only then does an interrupt set a deadline.
    class Frame {
    public:
        Frame();
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    };

    // How long a frame may go on after an interrupt.
    static constexpr unsigned kGraceSeconds = 1;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

}  // namespace app
