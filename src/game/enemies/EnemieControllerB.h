#pragma once
// Enemy kind B, on objects tagged "EnemieB": fires four shotgun pellets a blast.
#include "game/enemies/EnemyKind.h"

namespace game {

class EnemieControllerB : public EnemyKind<KindB> {
public:
    static void Declare(engine::Declaration<EnemieControllerB>& d) { DeclareFields(d); }
};

}  // namespace game
