#pragma once
// A gun box: if nobody picks it up it blinks for its last five seconds and
// vanishes 20 seconds after it appeared.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"

class GunBoxController : public engine::Behaviour {
public:
    void StartUp() override;
    engine::Routine GunBox();

    static void Declare(engine::Declaration<GunBoxController>&) {}
};
