#pragma once
// The round's coin count on the HUD: the label on this object shows the
// coins the player holds, kept up to date every frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"

namespace engine {
class Label;
}
namespace game {

class PlayerController;

class CoinCounter : public engine::Behaviour {
public:
    void StartUp() override;
    void FrameUpdate() override;
    static void Declare(engine::Declaration<CoinCounter>&) {}

private:
    engine::Ref<PlayerController> player_;
    engine::Ref<engine::Label> label_;
    int shown_ = -1;
};

}  // namespace game
