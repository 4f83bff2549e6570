#pragma once
// Enemy kind A, on objects tagged "Enemie": the weakest, carrying one of five
// guns drawn when it appears.
#include "game/enemies/EnemyKind.h"

namespace game {

class EnemieController : public EnemyKind<KindA> {
public:
    static void Declare(engine::Declaration<EnemieController>& d) { DeclareFields(d); }
};

}  // namespace game
