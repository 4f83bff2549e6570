/*
 * Checks a start store in two stages. The first pass proves every key known and every value of its
 * kind; the rules after it read through Int and Text, whose conversions rely on that. Missing keys
 * read as 0 or empty text, so a sparse store is judged like one with those values written out. The
 * first broken rule is returned and the rest go unchecked.
 */
#include "server/rules/StartStoreRules.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace server {

namespace {

namespace key = world::contract::key;
namespace stored = world::contract::stored;
using nlohmann::json;

// The menu's shop holds this many skins.
constexpr int kSkins = 4;

// The weapons and power-up prices are the game's tuning table (the one the
// verifier's game plays with), not numbers of the server's own.
int WeaponCount() {
    return int(world::Tuning::Current().weapons.size());
}

// "Weapon3" -> 3 for a family prefix and a count of members.
std::optional<int> FamilyIndex(std::string_view name, std::string_view prefix, int count) {
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    // Each member has one spelling: "Weapon0" passes, "Weapon03" does not, so two keys can't mean
    // the same weapon.
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    int index = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must use up all the digits, so "Weapon3x" fails, and "Weapon-1" parses but falls
    // to the range test. With a count of 4 the result is 0 to 3.
    if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= count) return std::nullopt;
    return index;
}

bool IsIntKey(std::string_view name) {
    for (auto k : key::kIntKeys)
        if (k == name) return true;
    // This asks whether an index was found, not whether it is nonzero, so member 0 counts as
    // known.
    return FamilyIndex(name, key::kWeaponPrefix, WeaponCount()) || FamilyIndex(name, key::kSkinPrefix, kSkins);
}

bool IsTextKey(std::string_view name) {
    for (auto k : key::kTextKeys)
        if (k == name) return true;
    return false;
}

// A missing key is 0. The conversion throws on a value that is not a number, so call this only
// once the key pass has run.
int64_t Int(const json& store, std::string_view name) {
    auto it = store.find(name);
    return it == store.end() ? 0 : it->get<int64_t>();
}

std::string Text(const json& store, std::string_view name) {
    auto it = store.find(name);
    return it == store.end() ? std::string() : it->get<std::string>();
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

std::string StartStoreRefusal(const json& store) {
    if (!store.is_object()) return "the start store is not an object";
    for (const auto& [name, value] : store.items()) {
        if (IsIntKey(name)) {
            // The unsigned test is needed because a huge number wraps when read as signed: 2^64-1
            // would come out as -1 and pass the range.
            if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX ||
                (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX))
                return "the start store's " + Quoted(name) + " is not a 32-bit whole number";
        } else if (IsTextKey(name)) {
            if (!value.is_string()) return "the start store's " + Quoted(name) + " is not a text";
        } else {
            // The key is the recording's own text, so the message quotes only its first 64 bytes.
            return "the start store holds an unknown key " + Quoted(name.substr(0, 64));
        }
    }
    // Flags hold 0 or 1.
    for (std::string_view flag : {key::doubleJump, key::regen, key::NewPlayer, key::Debuging, key::music})
        if (int64_t v = Int(store, flag); v != 0 && v != 1)
            return "the start store's " + Quoted(flag) + " is " + std::to_string(v) + ", not 0 or 1";
    for (int i = 0; i < WeaponCount(); ++i)
        if (int64_t v = Int(store, key::Weapon(i)); v != 0 && v != 1)
            return "the start store's " + Quoted(key::Weapon(i)) + " is neither bought nor not";
    for (int i = 0; i < kSkins; ++i)
        if (int64_t v = Int(store, key::Skin(i)); v != 0 && v != 1)
            return "the start store's " + Quoted(key::Skin(i)) + " is neither bought nor not";
    for (std::string_view count : {key::Coin, key::HighScore, key::DeathCount})
        if (Int(store, count) < 0) return "the start store's " + Quoted(count) + " is below 0";

    std::string bullet = Text(store, key::CurrentBullet);
    // No bullet stored is accepted, and costs nothing in the sum below.
    if (!bullet.empty() && bullet != stored::bullet && bullet != stored::explosionBullet)
        return "the start store's bullet " + Quoted(bullet.substr(0, 64)) + " is not one the shop sells";
    std::string gun = Text(store, key::CurrentGun);
    if (!gun.empty() && gun != stored::glock) return "the start store's gun is not one the game knows";

    // The power-ups are paid with starting health, and the shop keeps their
    // sum under the budget. The menu's first start-up clears regeneration and
    // the sum, so they only bind a store whose first run is behind it.
    bool firstRunDone = Int(store, key::NewPlayer) == 1 && Int(store, key::Debuging) == 1;
    // Double jump and the explosive bullet count at any time, regeneration only once the first run
    // is done. If they cost 20, 10 and 30, a store with all three sums to 60 after the first run
    // and to 50 before it.
    int64_t cost = (Int(store, key::doubleJump) == 1 ? int64_t(world::Tuning::Current().doubleJumpCost) : 0) +
                   (firstRunDone && Int(store, key::regen) == 1 ? int64_t(world::Tuning::Current().regenerationCost)
                                                                : 0) +
                   (bullet == stored::explosionBullet ? int64_t(world::Tuning::Current().explosiveBulletCost) : 0);
    // A cost equal to the budget is refused as well.
    if (cost >= int64_t(world::Tuning::Current().healthBudget))
        return "the start store's power-ups cost " + std::to_string(cost) + " health, over the budget of " +
               std::to_string(int64_t(world::Tuning::Current().healthBudget));
    // After the first run the stored sum must match exactly, neither more nor less; before it the
    // stored sum is not looked at.
    if (firstRunDone && Int(store, key::shop) != cost)
        return "the start store's health budget says " + std::to_string(Int(store, key::shop)) +
               " but its power-ups cost " + std::to_string(cost);

    // The weapon in hand at the start is the pistol or one bought; the skin
    // worn is the first or one bought.
    int64_t weapon = Int(store, key::WeaponID);
    // The range is tested first, so the narrowing to int and the key built from it only see a real
    // index. Index 0 needs no purchase; index 2 needs its own flag at 1.
    if (weapon < 0 || weapon >= WeaponCount() || (weapon != 0 && Int(store, key::Weapon(int(weapon))) != 1))
        return "the start store's weapon in hand (" + std::to_string(weapon) + ") was never bought";
    int64_t skin = Int(store, key::SkinID);
    if (skin < 0 || skin >= kSkins || (skin != 0 && Int(store, key::Skin(int(skin))) != 1))
        return "the start store's skin (" + std::to_string(skin) + ") was never bought";
    if (int64_t n = Int(store, key::WeaponCount); n < 0 || n > WeaponCount())
        return "the start store's weapon count is " + std::to_string(n);
    // Both ends are allowed, so with 4 skins the count may be 0 through 4.
    if (int64_t n = Int(store, key::SkinCount); n < 0 || n > kSkins)
        return "the start store's skin count is " + std::to_string(n);
    return {};
}

}  // namespace server
