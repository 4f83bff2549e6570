/*
 * Holds the fixed table of power-up choices, prices them and puts one into the progress store.
 * Costs and budget are read from the current tuning table at each call, so a loadout can fit under
 * one table and not under another. The entries last as long as the program, so pointers from Find
 * stay valid and can serve as identity.
 */
#include "tools/balance/BalanceLoadout.h"

#include <array>

#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace key = world::contract::key;
namespace stored = world::contract::stored;

namespace tools {

namespace {

// The names are also written into plan files and looked up again, so renaming an entry makes
// existing plans unreadable.
constexpr std::array<BalanceLoadout, 6> kLoadouts{{
    {"none", false, false, false},
    {"doubleJump", true, false, false},
    {"regen", false, true, false},
    {"explosionBullet", false, false, true},
    {"doubleJump+regen", true, true, false},
    {"doubleJump+explosionBullet", true, false, true},
}};

}  // namespace

int32_t BalanceLoadout::HealthCost() const {
    const world::Tuning& t = world::Tuning::Current();
    return (doubleJump ? t.doubleJumpCost : 0) + (regen ? t.regenerationCost : 0) +
           (explosionBullet ? t.explosiveBulletCost : 0);
}

bool BalanceLoadout::WithinBudget() const {
    // The comparison is strict: with a budget of 100, a cost of 99 fits and a cost of 100 does
    // not.
    return HealthCost() < world::Tuning::Current().healthBudget;
}

void BalanceLoadout::WriteToStore() const {
    using world::ProgressStore;
    // Choices that are off are written too, so nothing from an earlier loadout stays in the store.
    ProgressStore::WriteInt(key::doubleJump, doubleJump ? 1 : 0);
    ProgressStore::WriteInt(key::regen, regen ? 1 : 0);
    ProgressStore::WriteText(key::CurrentBullet, explosionBullet ? stored::explosionBullet : stored::bullet);
    ProgressStore::WriteInt(key::shop, HealthCost());
    ProgressStore::WriteInt(key::NewPlayer, 1);
    ProgressStore::WriteInt(key::Debuging, 1);
}

std::span<const BalanceLoadout> BalanceLoadout::All() {
    return kLoadouts;
}

const BalanceLoadout* BalanceLoadout::Find(std::string_view name) {
    for (const auto& l : kLoadouts)
        if (l.name == name) return &l;
    // The match is exact, including case and the order around the plus sign; callers must handle
    // null.
    return nullptr;
}

std::string BalanceLoadout::Names() {
    std::string out;
    for (const auto& l : kLoadouts) {
        if (!out.empty()) out += ", ";
        out += l.name;
    }
    return out;
}

}  // namespace tools
