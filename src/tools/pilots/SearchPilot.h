#pragma once
// A pilot that looks ahead on the game itself. Every few frames it makes a
// copy of the whole process per plan (fork), lets each copy play its plan
// for a moment of the game's own simulation, and follows the plan whose
// copy came out best: up rather than down, on the floor rather than in the
// pit, with more health, score and coins. Between searches, and where no
// copy can be made, the rules pilot plays; it also aims and fires in every
// plan. Copies end by themselves without touching the store's file, the
// recording or the log.
#include <functional>
#include <vector>

#include "tools/pilots/RulesPilot.h"

namespace tools {

class SearchPilot : public Pilot {
public:
    SearchPilot(uint64_t seed, std::function<void()> forkedCopy);
    Sticks Steer(engine::Engine& engine) override;

    // A left-stick plan: run at `run` (or as the rules say), maybe starting
    // with a jump, maybe with time slowed throughout.
    struct Plan {
        float run = 0;
        bool followRules = false;
        bool jump = false;
        bool slow = false;
    };
    static const std::vector<Plan>& Plans();
    static constexpr int kHorizonFrames = 45;
    static constexpr int kReplanFrames = 10;

private:
    struct Outcome;
    void Search(engine::Engine& engine);
    engine::Vec2 PlanLeft(const Plan& plan, int frame, engine::Vec2 rulesLeft) const;
    void PlayInCopy(engine::Engine& engine, size_t plan, int reportFd);

    RulesPilot rules_;
    std::function<void()> forkedCopy_;
    size_t chosen_ = 0;
    int planFrame_ = 0;
    bool copiesFail_ = false;
    // In a copy: what it plays and where it reports.
    bool inCopy_ = false;
    int reportFd_ = -1;
    float startHp_ = 0;
};

}  // namespace tools
