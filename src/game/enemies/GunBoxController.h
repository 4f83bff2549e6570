#pragma once
// A gun box: if nobody picks it up it blinks for its last five seconds and
// vanishes 20 seconds after it appeared.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace game {

class GunBoxController : public engine::Behaviour {
public:
    void StartUp() override;
    engine::Routine GunBox();

    static void Declare(engine::Declaration<GunBoxController>&) {}
};

}  // namespace game
