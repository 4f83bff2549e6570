#pragma once
// On the results screen's new-high-score line, with an online board: where
// the new best stands there, as the services learn it ("RANK PENDING" while
// the server replays the run, then "GLOBAL RANK 12"). Added only when the
// services report online, so that without a server the screen is as ever.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "sdk/GameServices.h"

namespace game {

class NewBestRank : public engine::Behaviour {
public:
    explicit NewBestRank(int64_t score) : score_(score) {}

    void FrameUpdate() override;
    // The line for a report in this state of the new best `score`.
    static std::string Text(const sdk::GameServices::BestReport& report, int64_t score);

private:
    int64_t score_;
};

}  // namespace game
