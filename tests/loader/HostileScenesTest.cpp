// Hostile values in a shipped scene: numbers the physics library aborts on,
// a camera so close that one picture fills gigabytes, more objects than a
// frame can carry, and values that mean nothing (a negative volume). Each is
// refused at load with one line naming the file, the object and the field,
// and nothing of the scene is built.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/GameComponents.h"
#include "loader/LoaderKit.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"

namespace {

using loadertest::AssetsFolder;
using loadertest::Component;
using loadertest::Find;
using nlohmann::json;

const std::filesystem::path kAssets = SLOWMO_SOURCE_ASSETS;
const std::string kArena = "scenes/arena1.json";

// Sets one field of the first component of `kind` on the object at `path`.
std::function<void(json&)> Set(std::string path, std::string kind, std::string field, json value) {
    return [=](json& s) { Component(Find(s, path), kind)[field] = value; };
}
// Sets one key of the object at `path` itself.
std::function<void(json&)> Place(std::string path, std::string key, json value) {
    return [=](json& s) { Find(s, path)[key] = value; };
}

struct Hostile {
    const char* name;
    std::function<void(json&)> change;
    std::string line;  // after "<file>: "
};

const Hostile kHostile[] = {
    // What the physics library aborts on in its first step.
    {"player's box far off its body", Set("Player", "BoxCollider", "offset", {1e8, 1e8}),
     "Player: field 'offset' of BoxCollider: must be from -1000 to 1000, got [100000000.0,100000000.0]"},
    {"player scaled past the world", Place("Player", "scale", {1e10, 1e10}),
     "Player: \"scale\" must be at most 1000 along each axis, got [10000000000.0,10000000000.0]"},
    {"ground wider than floats hold soundly", Set("Arena/Ground", "BoxCollider", "size", {1e20, 1e20}),
     "Arena/Ground: field 'size' of BoxCollider: a size must be at most 1000, got [1e+20,1e+20]"},
    {"scales that multiply past the world",
     [](json& s) {
         Find(s, "Arena")["scale"] = {900, 900};
         Find(s, "Arena/Ground")["scale"] = {900, 1};
     },
     "Arena/Ground: \"scale\" with its parents' scales comes to 8.1e+05, beyond 1000"},
    {"player placed past the world", Place("Player", "position", {1e7, 0}),
     "Player: \"position\" must lie within 10000 units of its parent along each axis, got [10000000.0,0]"},
    {"places that a parent's scale carries past the world",
     [](json& s) {
         Find(s, "Gun")["position"] = {9000, 0};
         Find(s, "Gun")["scale"] = {900, 900};
         Find(s, "Gun/LaserOrigin")["position"] = {20, 0};
     },
     "Gun/LaserOrigin: \"position\" with its parents' positions and scales lies about 2.7e+04 units from the "
     "origin, beyond 20000"},
    {"player faster than anything in the world", Set("Player", "PlayerController", "speed", 1e9),
     "Player: field 'speed' of PlayerController: must be from 0 to 1000, got 1000000000.0"},
    // One picture pixel wider than a thousand screens.
    {"camera a hundredth of a unit high", Set("MainCamera", "Camera", "halfHeight", 0.01),
     "MainCamera: field 'halfHeight' of Camera: a size must be from 0.5 to 1000, got 0.01"},
    {"picture of a millionth of a pixel a unit", Set("Background", "SpriteRenderer", "pixelsPerUnit", 1e-6),
     "Background: field 'pixelsPerUnit' of SpriteRenderer: a size must be from 1 to 4096, got 1e-06"},
    // Values that mean nothing.
    {"negative font size", Set("HUD/GameScreen/Score", "Label", "fontSize", -20),
     "HUD/GameScreen/Score: field 'fontSize' of Label: a size must be above 0, got -20"},
    {"font size of 0", Set("HUD/GameScreen/Score", "Label", "fontSize", 0),
     "HUD/GameScreen/Score: field 'fontSize' of Label: a size must be above 0, got 0"},
    {"font a screen high and more", Set("HUD/GameScreen/Score", "Label", "fontSize", 1e6),
     "HUD/GameScreen/Score: field 'fontSize' of Label: a size must be at most 512, got 1000000.0"},
    {"negative volume", Set("Director", "SoundSource", "volume", -1),
     "Director: field 'volume' of SoundSource: must be from 0 to 1, got -1"},
    {"joystick of radius 0", Set("HUD/JoyStick1", "Joystick", "radius", 0),
     "HUD/JoyStick1: field 'radius' of Joystick: a size must be above 0, got 0"},
    {"joystick of negative opacity", Set("HUD/JoyStick2", "Joystick", "opacity", -1),
     "HUD/JoyStick2: field 'opacity' of Joystick: must be from 0 to 1, got -1"},
    {"picture of negative size", Set("Background", "SpriteRenderer", "size", {-5, -5}),
     "Background: field 'size' of SpriteRenderer: must be from 0 to 1000, got [-5,-5]"},
    {"negative pixels per unit", Set("Background", "SpriteRenderer", "pixelsPerUnit", -16),
     "Background: field 'pixelsPerUnit' of SpriteRenderer: a size must be above 0, got -16"},
    {"control of no width", Set("HUD/GameScreen/PauseButton", "Button", "size", {0, 60}),
     "HUD/GameScreen/PauseButton: field 'size' of Button: a size must be above 0, got [0,60]"},
    {"negative friction", Set("Arena/Ground", "BoxCollider", "friction", -1),
     "Arena/Ground: field 'friction' of BoxCollider: must be from 0 to 100, got -1"},
    {"negative mass", Set("Player", "RigidBody", "mass", -2),
     "Player: field 'mass' of RigidBody: a size must be above 0, got -2"},
    // More objects than a frame can carry: refused once, not read on.
    {"twenty thousand bodies",
     [](json& s) {
         json crate = {{"name", "Crate"},
                       {"components", {{{"kind", "RigidBody"}}, {{"kind", "BoxCollider"}, {"size", {1, 1}}}}}};
         for (int i = 0; i < 20000; ++i) s["objects"].push_back(crate);
     },
     "more than 2000 objects, the most a file may hold; the rest are not read"},
};

class HostileScenes : public loadertest::GameScenes {};

TEST_F(HostileScenes, EachIsRefusedAtLoadNamingObjectAndField) {
    std::ifstream in(kAssets / kArena);
    const json shipped = json::parse(in);
    for (const Hostile& hostile : kHostile) {
        SCOPED_TRACE(hostile.name);
        AssetsFolder assets;
        for (auto folder : {"scenes", "templates", "pictures"}) assets.CopyFrom(kAssets, folder);
        json scene = shipped;
        hostile.change(scene);
        assets.Write(kArena, scene);

        world::SceneLibrary library(registry, assets.dir());
        engine::Engine engine;
        std::vector<std::string> lines;
        EXPECT_FALSE(library.Build(engine, 1, &lines));
        EXPECT_EQ(engine.ObjectCount(), 0u);
        EXPECT_EQ(lines, std::vector<std::string>{assets.Shown(kArena) + ": " + hostile.line});
    }
}

}  // namespace
