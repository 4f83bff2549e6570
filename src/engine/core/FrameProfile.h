#pragma once
// Where each frame's time goes, phase by phase: the engine laps a clock at
// each phase boundary of its frame, and whoever draws times the drawing.
// A dozen clock reads per frame, nothing allocated: cheap natively, but a
// fifth of a frame in a browser, whose clock is a call out of WebAssembly;
// so it can be switched off where nobody reads it.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class FramePhase : uint8_t {
    Input,                  // the input hook
    StartUps,               // pending start-ups, in and out of physics steps
    BehaviourPhysicsSteps,  // behaviours' physics steps
    PhysicsSteps,           // the physics world's steps (with its sync)
    ContactDelivery,        // begun contacts handed to behaviours
    FrameUpdates,
    Routines,
    LateUpdates,
    Removals,    // with a requested scene load
    FrameEnd,    // end-of-frame hooks: render state, the store's commit
    Drawing,     // timed by the renderer's caller, outside the frame
    Presenting,  // handing the drawn picture to the screen, also outside; in
                 // software it waits for the copy, often most of a frame
};
inline constexpr size_t kFramePhaseCount = size_t(FramePhase::Presenting) + 1;

// The name a profile file gives the phase.
std::string_view FramePhaseName(FramePhase phase);

class FrameProfile {
public:
    using Clock = std::chrono::steady_clock;

    struct Figures {
        double totalSeconds = 0;
        double worstSeconds = 0;  // in one frame
        uint64_t frames = 0;      // frames in which the phase was timed
        double MeanMs() const { return frames ? 1e3 * totalSeconds / double(frames) : 0; }
    };

    // Off, nothing is timed (on from the start).
    void SetOn(bool on) { on_ = on; }
    bool on() const { return on_; }

    // The engine's frame: Begin, then a Lap at the end of each phase, End.
    void BeginFrame() {
        if (on_) Begin();
    }
    void Lap(FramePhase phase) {
        if (on_) LapOn(phase);
    }
    void EndFrame() {
        if (on_) End();
    }
    void CountPhysicsStep() { ++physicsSteps_; }

    // Work timed outside the frame (drawing): one call per frame.
    void Add(FramePhase phase, Clock::duration spent);
    class Timer {
    public:
        Timer(FrameProfile& profile, FramePhase phase)
            : profile_(profile), phase_(phase), start_(profile.on() ? Clock::now() : Clock::time_point{}) {}
        ~Timer() {
            if (profile_.on()) profile_.Add(phase_, Clock::now() - start_);
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

    private:
        FrameProfile& profile_;
        FramePhase phase_;
        Clock::time_point start_;
    };
    Timer Time(FramePhase phase) { return Timer(*this, phase); }

    const Figures& Phase(FramePhase phase) const { return phases_[size_t(phase)]; }
    // Whole engine frames (without the drawing, which comes after).
    const Figures& Frame() const { return frame_; }
    uint64_t PhysicsSteps() const { return physicsSteps_; }
    // Forgets everything measured so far (say, after a warm-up).
    void Reset();
    // Adds another profile's figures to these (runs measured apart).
    void Merge(const FrameProfile& other);

    // {"frames", "physicsSteps", "frame": {...}, "phases": {name: {"meanMs",
    // "worstMs", "totalMs", "frames"}}}
    nlohmann::json ToJson() const;

private:
    void Begin();
    void LapOn(FramePhase phase);
    void End();

    bool on_ = true;
    std::array<Figures, kFramePhaseCount> phases_{};
    std::array<Clock::duration, kFramePhaseCount> thisFrame_{};
    Figures frame_{};
    Clock::time_point frameStart_{};
    Clock::time_point lap_{};
    uint64_t physicsSteps_ = 0;
};

}  // namespace engine
