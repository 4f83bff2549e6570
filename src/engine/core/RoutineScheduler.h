#pragma once
// Keeps the started routines, wakes them when their wait has ended and ends
// them with their object.
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();

    void Start(SceneObject& owner, Routine routine);
    // Resumes the routines whose wake-up time has come (not those that began
    // waiting in this frame).
    void ResumeDue(double gameTime, uint64_t frame);
    // Ends every routine of the object.
    void EndRoutinesOf(const SceneObject& owner);
    void EndAll();
    size_t RunningCount() const;

    // Called by a routine's wait.
    void Suspend(uint64_t entry, double seconds);

private:
    struct Entry {
        Routine::Handle handle;
        const SceneObject* owner;
        uint64_t id;
        double wake = 0;
        uint64_t frameWaited = 0;
        bool waiting = false;
    };
    void Compact();

    Engine& engine_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 0;
    bool resuming_ = false;
    int starting_ = 0;  // nested starts in progress
};

}  // namespace engine
