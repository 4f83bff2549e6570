#pragma once
// The power-up loadouts: double jump, regeneration and the exploding bullet
// each take part of the player's starting health, and the shop takes them
// only within the tuning table's budget (with the shipped table, 100:
// regeneration and the exploding bullet exclude each other).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tools {

struct BalanceLoadout {
    std::string_view name;
    bool doubleJump = false;
    bool regen = false;
    bool explosionBullet = false;

    // What the shop's budget holds for these choices.
    int32_t HealthCost() const;
    // Whether the shop takes these choices together under the tuning table.
    bool WithinBudget() const;
    // Writes the choices as the shop would, and marks the first run as done
    // so that the menu's first start-up does not take regeneration back.
    void WriteToStore() const;

    // Every allowed loadout, "none" first.
    static std::span<const BalanceLoadout> All();
    static const BalanceLoadout* Find(std::string_view name);
    // "none, doubleJump, ..." for messages and the help.
    static std::string Names();
};

}  // namespace tools
