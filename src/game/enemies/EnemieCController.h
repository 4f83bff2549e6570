#pragma once
// Enemy kind C, on objects tagged "EnemieC": a quick-firing rifle.
#include "game/enemies/EnemyKind.h"

namespace game {

class EnemieCController : public EnemyKind<KindC> {
public:
    static void Declare(engine::Declaration<EnemieCController>& d) { DeclareFields(d); }
};

}  // namespace game
