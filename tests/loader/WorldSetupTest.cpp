// The layers scenes are built with, and where the assets are found.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"
#include "world/WorldSetup.h"

namespace {

namespace layer = world::contract::layer;

// Two layer numbers and whether objects on them are expected to collide. The order of a and b
// carries no meaning, as the test asks both ways round.
struct Meeting {
    int a, b;
    bool meet;
};

// Each pair is listed once. A pair that is absent, such as Pickup with Prop, is simply not
// checked, so a new rule between layers needs its own row here.
const Meeting kMeetings[] = {
    {layer::PlayerBullet, layer::PlayerBullet, false},
    {layer::PlayerBullet, layer::EnemyBullet, false},
    {layer::EnemyBullet, layer::EnemyBullet, false},
    {layer::PlayerBullet, layer::Player, false},
    {layer::EnemyBullet, layer::Enemy, false},
    {layer::Enemy, layer::Enemy, false},
    {layer::Pickup, layer::Enemy, false},
    {layer::Pickup, layer::Environment, false},
    {layer::Pickup, layer::PlayerBullet, false},
    {layer::Pickup, layer::Player, true},
    {layer::PlayerBullet, layer::Enemy, true},
    {layer::EnemyBullet, layer::Player, true},
    {layer::PlayerBullet, layer::Prop, true},
    {layer::EnemyBullet, layer::Prop, true},
    {layer::Player, layer::Enemy, true},
    {layer::Zone, layer::Enemy, true},
    {layer::Zone, layer::Player, true},
    {layer::Environment, layer::Player, true},
    {layer::Environment, layer::Enemy, true},
    {layer::Environment, layer::PlayerBullet, true},
    {layer::Environment, layer::EnemyBullet, true},
    {layer::Environment, layer::Prop, true},
};

TEST(WorldSetup, LayersMeetAsTheGameNeeds) {
    engine::Engine engine;
    // The table expects Player and Enemy to meet, so the setup has to switch pairs on as well as
    // off; relying on the engine's defaults would fail here.
    engine.physics().SetLayersCollide(layer::Player, layer::Enemy, false);  // left over from another scene
    world::ApplyWorldSetup(engine);
    for (const Meeting& m : kMeetings) {
        SCOPED_TRACE(std::string(layer::kNames[size_t(m.a)]) + " and " + std::string(layer::kNames[size_t(m.b)]));
        EXPECT_EQ(engine.physics().LayersCollide(m.a, m.b), m.meet);
        EXPECT_EQ(engine.physics().LayersCollide(m.b, m.a), m.meet);
    }
}

TEST(WorldSetup, NamesEveryLayerInTheEngine) {
    engine::Engine engine;
    world::ApplyWorldSetup(engine);
    // A name's place in kNames is its layer number in the engine, so reordering the names
    // renumbers the layers.
    for (size_t i = 0; i < layer::kNames.size(); ++i) EXPECT_EQ(engine.LayerIndex(layer::kNames[i]), int(i));
    EXPECT_EQ(engine.LayerIndex("Nothing"), -1);
}

TEST(AssetsFolder, EnvironmentFirstThenTheSourceTree) {
    const char* before = std::getenv("SLOWMO_ASSETS");
    // Copied before the first setenv, because the pointer from getenv may no longer be valid once
    // the environment changes.
    std::string saved = before ? before : "";
    setenv("SLOWMO_ASSETS", "/somewhere/assets", 1);
    EXPECT_EQ(world::FindAssetsDir(), "/somewhere/assets");
    unsetenv("SLOWMO_ASSETS");
    EXPECT_EQ(world::FindAssetsDir(), SLOWMO_SOURCE_ASSETS);
    // The environment belongs to the whole process, so later tests would see a change left behind.
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (before) setenv("SLOWMO_ASSETS", saved.c_str(), 1);
}

}  // namespace
