/*
 * Turns clock readings into running totals, worst times and frame counts for each phase. Begin
 * clears the current frame's times, each LapOn charges the time since the previous lap to one
 * phase, and End folds the sums into the lasting figures. Work timed outside the frame skips the
 * laps and comes in through Add.
 */
#include "engine/core/FrameProfile.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Indexed by the FramePhase value, so the order must match the enum.
constexpr std::array<std::string_view, kFramePhaseCount> kNames =
    {"input",        "startUps",  "behaviourPhysicsSteps", "physicsSteps", "contactDelivery",
     "frameUpdates", "routines",  "lateUpdates",           "removals",     "frameEnd",
     "drawing",      "presenting"};

double Seconds(FrameProfile::Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void Fold(FrameProfile::Figures& f, double seconds) {
    f.totalSeconds += seconds;
    f.worstSeconds = std::max(f.worstSeconds, seconds);
    ++f.frames;
}

nlohmann::json FiguresJson(const FrameProfile::Figures& f) {
    return {{"meanMs", f.MeanMs()},
            {"worstMs", 1e3 * f.worstSeconds},
            {"totalMs", 1e3 * f.totalSeconds},
            {"frames", f.frames}};
}

}  // namespace

std::string_view FramePhaseName(FramePhase phase) {
    return kNames[size_t(phase)];
}

void FrameProfile::Begin() {
    thisFrame_.fill(Clock::duration::zero());
    frameStart_ = lap_ = Clock::now();
}

void FrameProfile::LapOn(FramePhase phase) {
    Clock::time_point now = Clock::now();
    // Adds rather than assigns: laps of 2 ms and 3 ms for one phase in a frame fold as a single 5
    // ms.
    thisFrame_[size_t(phase)] += now - lap_;
    lap_ = now;
}

void FrameProfile::End() {
    // Drawing and Presenting are folded by Add; folding their zeros here too would count extra
    // frames and lower their means.
    for (size_t i = 0; i < kFramePhaseCount; ++i)
        if (FramePhase(i) != FramePhase::Drawing && FramePhase(i) != FramePhase::Presenting)
            Fold(phases_[i], Seconds(thisFrame_[i]));
    // Ends at the last lap, so time after it is not counted.
    Fold(frame_, Seconds(lap_ - frameStart_));
}

void FrameProfile::Add(FramePhase phase, Clock::duration spent) {
    Fold(phases_[size_t(phase)], Seconds(spent));
}

void FrameProfile::Reset() {
    phases_.fill(Figures{});
    frame_ = Figures{};
    physicsSteps_ = 0;
}

void FrameProfile::Merge(const FrameProfile& other) {
    auto add = [](Figures& to, const Figures& from) {
        to.totalSeconds += from.totalSeconds;
        // The worst is a maximum, not a sum: 4 ms and 7 ms merge to 7 ms.
        to.worstSeconds = std::max(to.worstSeconds, from.worstSeconds);
        to.frames += from.frames;
    };
    for (size_t i = 0; i < kFramePhaseCount; ++i) add(phases_[i], other.phases_[i]);
    add(frame_, other.frame_);
    physicsSteps_ += other.physicsSteps_;
}

nlohmann::json FrameProfile::ToJson() const {
    nlohmann::json phases = nlohmann::json::object();
    // Phases never folded are left out of the JSON.
    for (size_t i = 0; i < kFramePhaseCount; ++i)
        if (phases_[i].frames) phases[std::string(kNames[i])] = FiguresJson(phases_[i]);
    return {{"frames", frame_.frames},
            {"physicsSteps", physicsSteps_},
            {"frame", FiguresJson(frame_)},
            {"phases", std::move(phases)}};
}

}  // namespace engine
