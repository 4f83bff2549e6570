#include "tools/RoundReport.h"

#include <cstdio>

#include "engine/core/SceneObject.h"
#include "game/player/PlayerController.h"
#include "world/EnemyKinds.h"
#include "world/WorldContract.h"

namespace tools {

namespace contract = world::contract;

namespace {
// Below this height the player has left the arena.
constexpr float kFallOutHeight = -10;
// An explosion's reach and the player's size: a blast this close did it.
constexpr float kBlastReach = 2.2f;

bool BlastBeside(engine::Engine& e, const engine::SceneObject& player) {
    for (auto* blast : e.FindAllWithTag(contract::tag::Explosion))
        if ((blast->Position().xy() - player.Position().xy()).Length() < kBlastReach) return true;
    return false;
}
}  // namespace

void RoundReport::Observe(engine::Engine& e) {
    int scene = e.ActiveSceneIndex();
    auto* playerObject = e.FindWithTag(contract::tag::Player);
    auto* player = playerObject ? playerObject->Get<game::PlayerController>() : nullptr;
    // A freshly loaded arena is judged once its player has started up.
    if (scene < contract::kFirstArena || !player || !player->startedUp()) {
        lastScene_ = scene;
        return;
    }
    // A new arena load starts a new round (a restart reloads the same index).
    bool newRound = rounds_.empty() || scene != lastScene_ || playerObject->id() != lastPlayerId_;
    if (newRound) {
        RoundSummary r;
        r.arena = scene;
        r.coinsAtStart = player->coin;
        rounds_.push_back(r);
        for (auto& s : enemiesSeen_) s.clear();
        wasUp_ = true;
    }
    lastScene_ = scene;
    lastPlayerId_ = playerObject->id();
    RoundSummary& r = rounds_.back();
    bool up = player->IsActiveAndEnabled();
    r.frames++;
    r.gameTime += e.DeltaTime();
    if (up) r.timeAlive += e.DeltaTime();
    r.score = player->score;
    r.coins = player->coin;
    r.ended = e.FindWithTag(contract::tag::RestartScreen) != nullptr;
    r.state = r.ended ? "dead" : up ? "alive" : "down";
    if (wasUp_ && !up) {
        r.downs++;
        r.lastDown = playerObject->Position().y < kFallOutHeight ? "fell out"
                     : BlastBeside(e, *playerObject)             ? "blast"
                                                                 : "hit";
    }
    wasUp_ = up;

    // An enemy that vanished while the player stayed up was killed; going down
    // clears the arena without kills.
    for (size_t k = 0; k < 4; ++k) {
        std::set<uint64_t> now;
        for (auto* o : e.FindAllWithTag(world::kEnemyKinds[k].tag)) now.insert(o->id());
        if (up)
            for (uint64_t id : enemiesSeen_[k])
                if (!now.count(id)) r.kills[k]++;
        enemiesSeen_[k] = std::move(now);
    }
}

std::string RoundReport::Describe(const RoundSummary& r) const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "arena %d, score %d, kills A %d B %d C %d D %d, coins %d (%+d), time alive %.1f s of %.1f s, "
                  "%llu frames, player %s, downs %d, last down %s",
                  r.arena, r.score, r.kills[0], r.kills[1], r.kills[2], r.kills[3], r.coins, r.coins - r.coinsAtStart,
                  r.timeAlive, r.gameTime, static_cast<unsigned long long>(r.frames), r.state.c_str(), r.downs,
                  r.lastDown.c_str());
    return line;
}

}  // namespace tools
