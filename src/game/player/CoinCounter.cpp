/*
 * Copies the coin count of the object tagged Player onto this object's label, rewriting the text
 * only when the count changes; shown_ starts at -1, so zero coins is written too.
 */
#include "game/player/CoinCounter.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Label.h"
#include "game/player/PlayerController.h"
#include "world/WorldContract.h"

namespace game {

void CoinCounter::StartUp() {
    if (auto* p = engine().FindWithTag(world::contract::tag::Player)) player_ = p->GetRef<PlayerController>();
    label_ = object().GetRef<engine::Label>();
}

void CoinCounter::FrameUpdate() {
    if (!player_ || !label_ || player_->coin == shown_) return;
    shown_ = player_->coin;
    label_->SetText(std::to_string(shown_));
}

}  // namespace game
