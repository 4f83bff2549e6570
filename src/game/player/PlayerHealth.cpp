// Hits, healing, regeneration, gun boxes and the trigger contact (coins and
// explosions).
#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "game/effects/CombatEffects.h"
#include "game/player/PlayerController.h"
#include "game/player/SaturatingAdd.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace tag = world::contract::tag;

namespace {

const engine::Color kHitTint{1, 0.5f, 0.5f, 1};
const engine::Color kHealTint{0.5f, 1, 0.5f, 1};

// The whole text as a decimal 32-bit number; false for anything else.
bool ParseWhole(const std::string& text, int32_t& out) {
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit. So "12a" fails because ptr is short of the end, and "3000000000" fails through ec
    // as out of range.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && !text.empty();
}

}  // namespace

// Spawn protection blocks the damage, its effect and its sound, but the tint still plays. A player
// who is already down gets neither, so GoDown is not started again by later hits.
void PlayerController::PlayerHit(int hit) {
    if (down_) return;
    if (!spawnProtect) {
        hp -= hit;
        combat_effects::PlayerHurt(engine(), object().Position().xy(), hit);
        HealthBarRefresh();
        PlaySound(world::contract::sound::PlayerHit);
        if (hp <= 0) GoDown();
    }
    StartRoutine(HitParticle());
}

engine::Routine PlayerController::HitParticle() {
    if (auto* sprite = object().Get<engine::SpriteRenderer>()) sprite->color = kHitTint;
    co_await engine::Wait(0.25);
    // The sprite is looked up again because it may have gone during the wait; a pointer kept from
    // before could dangle.
    if (auto* sprite = object().Get<engine::SpriteRenderer>()) sprite->color = engine::Color::White();
}

void PlayerController::Heal(int amount) {
    // Health is capped at 100: 80 plus 50 gives 100, 30 plus 25 gives 55.
    hp = hp + amount < 100 ? hp + amount : 100;
    HealthBarRefresh();
    StartRoutine(HealParticle());
}

engine::Routine PlayerController::HealParticle() {
    if (auto* sprite = object().Get<engine::SpriteRenderer>()) sprite->color = kHealTint;
    co_await engine::Wait(0.25);
    if (auto* sprite = object().Get<engine::SpriteRenderer>()) sprite->color = engine::Color::White();
}

// regenB stays false from the start of the wait until the health has been added, which marks a
// regeneration as under way. The amount added is the one read before the wait.
engine::Routine PlayerController::regen() {
    regenB = false;
    const world::Tuning& tuning = world::Tuning::Current();
    int32_t amount = tuning.regenerationAmount;
    co_await engine::Wait(tuning.regenerationEvery);
    if (hp < 100) hp = std::min(hp + amount, 100);
    HealthBarRefresh();
    regenB = true;
}

void PlayerController::GunBoxPickUp(engine::SceneObject& box) {
    gunHealRandom = engine().random().Range(0, 4);
    if (gunHealRandom == 3) {
        Heal(50);
    } else if (ProgressStore::ReadInt(key::WeaponCount) < 2) {
        // No weapon slot to search (the menu has not run): treat it as no
        // weapon bought rather than searching for ever.
        Heal(50);
    } else {
        // The slots searched run from 1 to WeaponCount - 1. With a count of 4 and a start of 3,
        // the order is 3, 1, 2; if none is bought, the search is back at 3 and heals 50 instead.
        int32_t start = engine().random().Range(1, ProgressStore::ReadInt(key::WeaponCount));
        gunRandom = start;
        oldGunRandom = start;
        // The first bought weapon at or after the start, wrapping to 1.
        while (whileControl) {
            if (ProgressStore::ReadInt(key::Weapon(gunRandom)) == 1) {
                ProgressStore::WriteInt(key::WeaponID, gunRandom);
                // WeaponStep loads the new gun's magazine and numbers when it sees this flag.
                changeGun = true;
                Heal(25);
                whileControl = false;
            } else {
                gunRandom += 1;
                // The wrap must come before the comparison with the start. From start 1 with a
                // count of 4, slot 4 becomes 1 and ends the search; compared first, 4 would not
                // match and the loop would go round again.
                if (gunRandom == ProgressStore::ReadInt(key::WeaponCount)) gunRandom = 1;
                if (gunRandom == oldGunRandom) {
                    Heal(50);
                    whileControl = false;
                }
            }
        }
    }
    // Arms the search loop for the next box; left false, that box would give neither weapon nor
    // health from the search.
    whileControl = true;
    engine().Remove(box);
}

void PlayerController::TriggerContact(const engine::Contact& contact) {
    if (!contact.other) return;
    if (contact.other->CompareTag(tag::Coin)) {
        CollectCoin(*contact.other);
    } else if (contact.other->CompareTag(tag::Explosion)) {
        PlayerHit(world::Tuning::Current().explosionPlayerDamage);
    }
}

// The coin's worth is the text of a label on the first child of its first child. If a link in that
// chain is missing, the text stays empty and ParseWhole refuses it, yet the sound still plays and
// the coin is still removed.
void PlayerController::CollectCoin(engine::SceneObject& coinObject) {
    engine::SceneObject* holder = coinObject.ChildCount() > 0 ? coinObject.Child(0) : nullptr;
    engine::SceneObject* labelObject = holder && holder->ChildCount() > 0 ? holder->Child(0) : nullptr;
    engine::Label* label = labelObject ? labelObject->Get<engine::Label>() : nullptr;
    std::string text = label ? label->text() : std::string();
    int32_t value = 0;
    if (ParseWhole(text, value))
        coin = SaturatingAdd(coin, value);
    else
        engine::Log::Write("Coin '" + coinObject.Path() + "' has no whole-number label (\"" + text +
                           "\"); no coins added");
    PlaySound(world::contract::sound::PlayerCoin);
    engine().Remove(coinObject);
}

}  // namespace game
