#pragma once
// A duck bomb: a bullet sets it off; if none does it blinks for its last
// five seconds and vanishes 50 seconds after it appeared, without exploding.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace game {

class DuckBombController : public engine::Behaviour {
public:
    void StartUp() override;
    engine::Routine DuckBomb();

    static void Declare(engine::Declaration<DuckBombController>&) {}
};

}  // namespace game
