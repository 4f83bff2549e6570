/*
 * Keeps the revive screen's coin offer in step with the player's coins. StartUp finds the player
 * and writes the price, then FrameUpdate compares the balance with the tuning table's price again
 * and again, so the button follows coins gained or spent. A refusal text stays until the offer's
 * active state changes.
 */
#include "game/player/ReviveOffer.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/RefusalTexts.h"
#include "game/player/PlayerController.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

void ReviveOffer::StartUp() {
    if (auto* p = engine().FindWithTag(world::contract::tag::Player)) player_ = p->GetRef<PlayerController>();
    if (price) price->SetText(std::to_string(world::Tuning::Current().revivePrice) + " COINS");
    FrameUpdate();
}

void ReviveOffer::FrameUpdate() {
    // Holding exactly the price is enough: at a price of 100, 99 coins dim the button and 100 do
    // not.
    if (player_ && coinButton) coinButton->dimmed = player_->coin < world::Tuning::Current().revivePrice;
}

void ReviveOffer::ShowShortfall(int missing) {
    if (message) message->SetText(refusal::NotEnoughCoins(missing));
}

// Each offer starts without the last one's refusal.
void ReviveOffer::OnActiveChanged() {
    if (message) message->SetText("");
}

void ReviveOffer::Declare(engine::Declaration<ReviveOffer>& d) {
    d.Field("coinButton", &ReviveOffer::coinButton);
    d.Field("message", &ReviveOffer::message);
    d.Field("price", &ReviveOffer::price);
}

}  // namespace game
