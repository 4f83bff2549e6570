#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Game time is a sum of frame times; this keeps a wait that falls due on a
// frame from slipping to the next one by a rounding error.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Suspend(h.promise().entry, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    EndAll();
}

void RoutineScheduler::Start(SceneObject& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    uint64_t id = ++nextId_;
    h.promise().scheduler = this;
    h.promise().entry = id;
    entries_.push_back(Entry{h, &owner, id});
    ++starting_;
    h.resume();
    --starting_;
    if (h.done()) {
        // The first step may have started other routines: find the entry again.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->id == id) {
                it->handle = {};
                break;
            }
        }
        h.destroy();
        if (!resuming_ && starting_ == 0) Compact();
    }
}

void RoutineScheduler::Suspend(uint64_t entry, double seconds) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->id == entry) {
            it->wake = engine_.Time() + seconds;
            it->frameWaited = engine_.FrameCount();
            it->waiting = true;
            return;
        }
    }
}

void RoutineScheduler::ResumeDue(double gameTime, uint64_t frame) {
    resuming_ = true;
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.handle || !e.waiting || e.frameWaited >= frame || e.wake > gameTime + kTimeSlack) continue;
        e.waiting = false;
        Routine::Handle h = e.handle;
        h.resume();  // may append entries: do not hold `e` across this
        if (h.done()) {
            h.destroy();
            entries_[i].handle = {};
        }
    }
    resuming_ = false;
    Compact();
}

void RoutineScheduler::EndRoutinesOf(const SceneObject& owner) {
    for (auto& e : entries_) {
        if (e.handle && e.owner == &owner) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    if (!resuming_ && starting_ == 0) Compact();
}

void RoutineScheduler::EndAll() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    entries_.clear();
}

size_t RoutineScheduler::RunningCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.handle); }));
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace engine
