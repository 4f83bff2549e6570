#pragma once
// The enemy kinds the game knows, in the order the director starts their
// spawn cycles. A kind is added here, in assets/tuning.json (its numbers),
// as a template file and as a class over EnemyKind (game/enemies).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "world/WorldContract.h"

namespace world {

struct EnemyKindName {
    std::string_view tag;        // of its objects, and its name in the tuning table
    std::string_view behaviour;  // its component kind
    std::string_view field;      // the director's template field
    std::string_view particle;   // the director's spawn particle field
    std::string_view gunField;   // its gun picture field,
    size_t gunCount;             // with this many pictures
    uint32_t burstColor;         // of its kill burst: its body's colour
};

inline constexpr std::array<EnemyKindName, 4> kEnemyKinds{{
    {contract::tag::Enemie, "EnemieController", "enemie", "cloneParticle", "guns", size_t(contract::count::kKindAGuns),
     0x6fbf4a},
    {contract::tag::EnemieB, "EnemieControllerB", "enemieB", "cloneParticleB", "gun", 1, 0xd8403a},
    {contract::tag::EnemieC, "EnemieCController", "enemieC", "cloneParticleC", "gun", 1, 0xa86ee0},
    {contract::tag::EnemieD, "EnemieDController", "enemieD", "cloneParticleD", "gun", 1, 0xffd23f},
}};

// The kind's place in kEnemyKinds, or nothing for a tag of no enemy.
inline std::optional<size_t> EnemyKindIndex(std::string_view tag) {
    for (size_t i = 0; i < kEnemyKinds.size(); ++i)
        if (kEnemyKinds[i].tag == tag) return i;
    return std::nullopt;
}

inline bool IsEnemyTag(std::string_view tag) {
    return EnemyKindIndex(tag).has_value();
}

}  // namespace world
