#include "app/InterruptGuard.h"

#include "targets/Target.h"

namespace app {

namespace {

volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t inFrame = 0;

void Interrupt(int signal) {
    interrupted = signal;
    if (inFrame) targets::Target::Instance().SetExitDeadline(InterruptGuard::kGraceSeconds, 128 + signal);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    interrupted = 0;
    previousInt_ = std::signal(SIGINT, Interrupt);
    previousTerm_ = std::signal(SIGTERM, Interrupt);
}

InterruptGuard::~InterruptGuard() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
}

bool InterruptGuard::Interrupted() {
    return interrupted != 0;
}

InterruptGuard::Frame::Frame() {
    inFrame = 1;
    // Interrupted between frames: the run ends before this one gets long.
    if (interrupted) targets::Target::Instance().SetExitDeadline(kGraceSeconds, 128 + interrupted);
}

InterruptGuard::Frame::~Frame() {
    inFrame = 0;
    // The frame ended in time: the run ends its own way.
    if (interrupted) targets::Target::Instance().SetExitDeadline(0, 0);
}

}  // namespace app
