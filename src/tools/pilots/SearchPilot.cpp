#include "tools/pilots/SearchPilot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/player/PlayerController.h"
#include "world/WorldContract.h"

namespace tools {

namespace contract = world::contract;
using engine::Vec2;

namespace {

// Below every arena's floors: a copy that ends here is falling out.
constexpr float kInThePit = -5.5f;
// A floor above this catches a fall before it leaves the arena.
constexpr float kSafeFloorHeight = -8.5f;

game::PlayerController* PlayerOf(engine::Engine& e) {
    auto* o = e.FindWithTag(contract::tag::Player);
    return o ? o->Get<game::PlayerController>() : nullptr;
}

}  // namespace

// What a copy saw at the end of its plan.
struct SearchPilot::Outcome {
    int32_t reported = 0;  // 1 when the copy got to its end
    int32_t down = 0;
    int32_t inPit = 0;
    int32_t overPit = 0;  // no floor below to land on
    int32_t hp = 0;
    int32_t score = 0;
    int32_t coins = 0;

    // Falls count worst, then going down, then health; score and coins break ties.
    double Value() const {
        if (!reported) return -1e9;
        return (inPit ? -3000.0 : 0.0) + (overPit ? -1500.0 : 0.0) + (down ? -2000.0 : 0.0) + 10.0 * hp + 0.01 * score +
               2.0 * coins;
    }
};

SearchPilot::SearchPilot(uint64_t seed, std::function<void()> forkedCopy)
    : rules_(seed), forkedCopy_(std::move(forkedCopy)) {}

const std::vector<SearchPilot::Plan>& SearchPilot::Plans() {
    static const std::vector<Plan> plans = [] {
        std::vector<Plan> p = {{0, true, false, false}};  // first, so that it wins a tie
        for (float run : {-1.f, -0.5f, 0.f, 0.5f, 1.f}) {
            p.push_back({run, false, false, false});
            p.push_back({run, false, true, false});
            if (run != 0.5f && run != -0.5f) p.push_back({run, false, false, true});
        }
        return p;
    }();
    return plans;
}

Vec2 SearchPilot::PlanLeft(const Plan& plan, int frame, Vec2 rulesLeft) const {
    if (plan.followRules) return rulesLeft;
    // Two frames just past half-way up start a jump and keep most of the run.
    if (plan.jump && frame < 2) return {plan.run * 0.84f, 0.53f};
    return {plan.run, plan.slow ? -1.f : 0.f};
}

Sticks SearchPilot::Steer(engine::Engine& e) {
    Sticks rules = rules_.Steer(e);
    if (!inCopy_ && !copiesFail_ && (planFrame_ >= kReplanFrames || planFrame_ == 0)) Search(e);
    Sticks out{PlanLeft(Plans()[chosen_], planFrame_, rules.left), rules.right};
    ++planFrame_;
    return out;
}

void SearchPilot::Search(engine::Engine& e) {
    const auto& plans = Plans();
    std::vector<pid_t> copies;
    std::vector<int> reports;
    for (size_t i = 0; i < plans.size(); ++i) {
        int fd[2];
        pid_t pid = -1;
        if (pipe(fd) == 0) {
            pid = fork();
            if (pid < 0) {
                close(fd[0]);
                close(fd[1]);
            }
        }
        if (pid < 0) {
            std::fprintf(stderr, "Search pilot: cannot copy the game (%s); the rules pilot plays on.\n",
                         std::strerror(errno));
            copiesFail_ = true;
            break;
        }
        if (pid == 0) {
            for (int other : reports) close(other);
            close(fd[0]);
            PlayInCopy(e, i, fd[1]);
            return;
        }
        close(fd[1]);
        copies.push_back(pid);
        reports.push_back(fd[0]);
    }
    double best = -std::numeric_limits<double>::infinity();
    size_t bestPlan = 0;
    for (size_t i = 0; i < copies.size(); ++i) {
        Outcome o;
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&o);
        while (got < sizeof o) {
            ssize_t n = read(reports[i], bytes + got, sizeof o - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != sizeof o) o = Outcome{};
        close(reports[i]);
        while (waitpid(copies[i], nullptr, 0) < 0 && errno == EINTR) {}
        // Keeping to the plan in hand is worth a little: no dithering.
        double value = o.Value() + (i == chosen_ ? 1.0 : 0.0);
        if (value > best) best = value, bestPlan = i;
    }
    chosen_ = copiesFail_ ? 0 : bestPlan;
    planFrame_ = 0;
}

void SearchPilot::PlayInCopy(engine::Engine& e, size_t plan, int reportFd) {
    inCopy_ = true;
    chosen_ = plan;
    planFrame_ = 0;
    reportFd_ = reportFd;
    if (forkedCopy_) forkedCopy_();
    game::PlayerController* player = PlayerOf(e);
    const int32_t startScore = player ? player->score : 0, startCoins = player ? player->coin : 0;
    e.AddFrameEndHook([this, startScore, startCoins](engine::Engine& en) {
        game::PlayerController* p = PlayerOf(en);
        bool down = !p || !p->IsActiveAndEnabled();
        if (!down && planFrame_ < kHorizonFrames) return;
        Outcome o;
        o.reported = 1;
        o.down = down;
        o.inPit = p && p->object().Position().y < kInThePit;
        if (p && !o.inPit) {
            // Still in the air over the pit when the plan ends: falling, only slower.
            engine::Vec2 at = p->object().Position().xy();
            o.overPit = !en.physics().Raycast(at, {0, -1}, at.y - kSafeFloorHeight,
                                              engine::LayerMask::Of(contract::layer::Environment));
        }
        o.hp = p ? p->hp : 0;
        o.score = p ? p->score - startScore : 0;
        o.coins = p ? p->coin - startCoins : 0;
        ssize_t ignored = write(reportFd_, &o, sizeof o);
        static_cast<void>(ignored);
        _exit(0);
    });
}

}  // namespace tools
