#pragma once
// The revive screen's coin offer: greyed while the player holds fewer coins
// than the revive costs, and a line that says how many are missing when it
// is pressed all the same. Its price label shows the tuning table's price.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class Label;
}  // namespace engine
namespace game {

class PlayerController;

class ReviveOffer : public engine::Behaviour {
public:
    engine::Ref<engine::Button> coinButton;
    engine::Ref<engine::Label> message;
    engine::Ref<engine::Label> price;  // optional

    void StartUp() override;
    void FrameUpdate() override;
    // Called by the coin revive when it refuses.
    void ShowShortfall(int missing);
    static void Declare(engine::Declaration<ReviveOffer>& d);

private:
    void OnActiveChanged() override;
    engine::Ref<PlayerController> player_;
};

}  // namespace game
