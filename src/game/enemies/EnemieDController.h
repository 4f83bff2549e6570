#pragma once
// Enemy kind D, on objects tagged "EnemieD": the toughest, firing bursts of
// three.
#include "game/enemies/EnemyKind.h"

namespace game {

class EnemieDController : public EnemyKind<KindD> {
public:
    static void Declare(engine::Declaration<EnemieDController>& d) { DeclareFields(d); }
};

}  // namespace game
