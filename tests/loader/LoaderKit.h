#pragma once
// Test-only component kinds with one field of every kind a scene file can
// set, and a throw-away assets folder that tests write their files into.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace loadertest {

class Marker : public engine::Component {
public:
    static void Declare(engine::Declaration<Marker>&) {}
};

class Probe : public engine::Behaviour {
public:
    float speed = 0;
    int count = 0;
    bool armed = false;
    std::string label;
    engine::Vec2 size;
    engine::Vec3 offset;
    engine::Color tint;
    engine::Template spawn;
    std::vector<engine::Template> spawns;
    engine::ObjectRef target;
    std::vector<engine::ObjectRef> targets;
    engine::Ref<Marker> marker;
    std::vector<engine::Ref<Marker>> markers;
    engine::Picture look;
    std::vector<engine::Picture> looks;
    engine::LayerMask mask;

    int pings = 0;
    int picked = -1;
    void Ping() { ++pings; }
    void Pick(int i) { picked = i; }

    static void Declare(engine::Declaration<Probe>& d);
};

// Marker, Probe, and the engine's Button and Label.
void RegisterTestKinds(engine::ComponentRegistry& registry);

class AssetsFolder {
public:
    AssetsFolder();
    ~AssetsFolder();
    AssetsFolder(const AssetsFolder&) = delete;
    AssetsFolder& operator=(const AssetsFolder&) = delete;

    void Write(const std::string& relative, const std::string& text) const;
    void Write(const std::string& relative, const nlohmann::json& value) const { Write(relative, value.dump(2)); }
    void Remove(const std::string& relative) const;
    // Copies a folder of the real assets (scenes, templates) into this one.
    void CopyFrom(const std::filesystem::path& assets, const std::string& folder) const;
    // The file as problem lines name it.
    std::string Shown(const std::string& relative) const;
    std::string dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// The object at a path of names in a scene file ("HUD/RiseScreen") or a
// template file ("Coin/Value/Text"); throws when there is none.
nlohmann::json& Find(nlohmann::json& file, const std::string& path);
// The first component of `kind` on an object of a file; throws when none.
nlohmann::json& Component(nlohmann::json& object, const std::string& kind);

// True when some line equals `line`; else prints every line it got.
::testing::AssertionResult HasLine(const std::vector<std::string>& lines, const std::string& line);
// True when some line starts with `prefix`.
::testing::AssertionResult HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix);

// The game's components registered and an empty store, for tests that load
// the shipped scenes.
class GameScenes : public ::testing::Test {
protected:
    GameScenes();
    ~GameScenes() override;
    engine::ComponentRegistry registry;
};

}  // namespace loadertest
