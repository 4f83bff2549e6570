/*
 * Writes the world contract's layer table into the engine and answers lookups from that same
 * table, where a layer's number is its position in kNames.
 */
#include "world/WorldSetup.h"

#include "engine/physics/PhysicsWorld.h"
#include "world/WorldContract.h"

namespace world {

namespace layer = contract::layer;

void ApplyWorldSetup(engine::Engine& engine) {
    constexpr int count = int(layer::kNames.size());
    for (int i = 0; i < count; ++i) engine.SetLayerName(i, std::string(layer::kNames[size_t(i)]));

    engine::PhysicsWorld& physics = engine.physics();
    // Allowing each pair first, a layer with itself included, clears what an earlier run left; the
    // exceptions below must come after it or they would be lost.
    for (int a = 0; a < count; ++a)
        for (int b = a; b < count; ++b) physics.SetLayersCollide(a, b, true);

    physics.SetLayersCollide(layer::PlayerBullet, layer::PlayerBullet, false);
    physics.SetLayersCollide(layer::PlayerBullet, layer::EnemyBullet, false);
    physics.SetLayersCollide(layer::EnemyBullet, layer::EnemyBullet, false);
    // This passes (4, 2) where the loop set (2, 4), so a pair must mean the same in either order.
    physics.SetLayersCollide(layer::PlayerBullet, layer::Player, false);
    physics.SetLayersCollide(layer::EnemyBullet, layer::Enemy, false);
    physics.SetLayersCollide(layer::Enemy, layer::Enemy, false);
    // A coin is picked up by touch and is nothing to anyone else.
    for (int other = 0; other < count; ++other)
        if (other != layer::Player) physics.SetLayersCollide(layer::Pickup, other, false);
}

int LayerByName(std::string_view name) {
    // The match is exact, case included: "Pickup" gives 6, "pickup" gives -1.
    for (size_t i = 0; i < layer::kNames.size(); ++i)
        if (layer::kNames[i] == name) return int(i);
    return -1;
}

std::string LayerNameList() {
    std::string out;
    for (auto name : layer::kNames) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace world
