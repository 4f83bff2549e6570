// The settings screen of the real menu: its buttons step and switch the
// settings within their ranges, every change is in the file at once and
// comes back at the next launch, a broken file starts the screen from the
// defaults; the arenas' joysticks follow the size and opacity; with screen
// shake off a shake still slows time and resets the depth but never moves
// the camera.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "game/enemies/CameraShake.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"

namespace {

namespace fs = std::filesystem;
using world::Settings;
using Number = Settings::Number;
using Flag = Settings::Flag;

// Walks the whole object list and returns the first exact match of the full path, or null when
// none matches. The list has to include inactive objects, because ScreenShown looks up the
// settings screen while it is closed. Shown and ScreenShown use the result unchecked, so the paths
// they build must exist.
engine::SceneObject* ObjectAt(const engine::Engine& e, const std::string& path) {
    for (engine::SceneObject* o : e.AllObjects())
        if (o->Path() == path) return o;
    return nullptr;
}

// A file that can't be opened reads as an empty string, so comparing before and after a press also
// works when the press is what creates the file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Settings and the progress store are static and outlive a test, so the fixture resets both before
// and after each one. The folder is fresh per test, which makes the first launch run without a
// settings file unless the test writes one.
class SettingsScreenTest : public ::testing::Test {
protected:
    SettingsScreenTest() {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "slowmo-settingsui-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        world::ProgressStore::Reset();
        Settings::Reset();
        game::RegisterAllComponents(registry);
    }
    ~SettingsScreenTest() override {
        // The engine goes before the static stores are reset and the folder is removed, so nothing
        // in a scene outlives what it was started with.
        engine_.reset();
        world::ProgressStore::Reset();
        Settings::Reset();
        fs::remove_all(folder);
    }

    // A launch: the settings file read, then the menu built and started.
    void Launch() {
        // Without this the previous launch's engine would live on through the load and until the
        // new one had been built.
        engine_.reset();
        Settings::Load(folder);
        engine_ = std::make_unique<engine::Engine>(3);
        library.InstallInto(*engine_);
        ASSERT_TRUE(engine_->LoadSceneNow(0));
        engine_->RunFrame(1.0 / 60);
    }

    // All presses land before the single frame that follows, so each press must take effect by
    // itself: twelve presses are twelve steps, with no frame in between.
    void Press(const std::string& path, int times = 1) {
        engine::SceneObject* o = ObjectAt(*engine_, path);
        ASSERT_TRUE(o && o->Get<engine::Button>()) << path;
        for (int i = 0; i < times; ++i) o->Get<engine::Button>()->Press();
        engine_->RunFrame(1.0 / 60);
    }

    // What the screen shows for a row: the value label or the switch.
    std::string Shown(const std::string& row) {
        // Number rows have a Value label and switch rows don't, so the label is tried first and
        // the switch's caption is the fallback.
        std::string base = "Settings/Screen/" + row;
        if (engine::SceneObject* value = ObjectAt(*engine_, base + "/Value"))
            return value->Get<engine::Label>()->text();
        return ObjectAt(*engine_, base + "/Switch")->Get<engine::Button>()->caption;
    }

    bool ScreenShown() { return ObjectAt(*engine_, "Settings/Screen")->IsActive(); }

    engine::Log::Capture log;
    fs::path folder;
    engine::ComponentRegistry registry;
    // Built from the registry, so it must stay declared after it. The components are registered
    // later, in the constructor's body, but before any Launch.
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
    std::unique_ptr<engine::Engine> engine_;
};

struct Change {
    const char* button;  // under Settings/Screen
    // Presses past a limit must be lost, not remembered. Twelve steps of 10% down from 100% stop
    // at 0%, and four up then give 40%; had the two extra steps counted, it would be 20%. A switch
    // needs an odd number to end up changed.
    int presses;
    const char* row;
    const char* shown;
};

// From the defaults; each row's value is kept as the file stores it.
const Change kChanges[] = {
    {"MasterVolume/Less", 3, "MasterVolume", "70%"},
    {"EffectsVolume/Less", 12, "EffectsVolume", "0%"},  // no lower than silence
    {"EffectsVolume/More", 4, "EffectsVolume", "40%"},
    {"JoystickSize/More", 15, "JoystickSize", "200%"},  // no larger than twice
    {"JoystickSize/Less", 5, "JoystickSize", "150%"},
    {"JoystickOpacity/Less", 9, "JoystickOpacity", "20%"},  // never invisible
    {"Fullscreen/Switch", 1, "Fullscreen", "ON"},
    {"ScreenShake/Switch", 1, "ScreenShake", "OFF"},
    {"FrameRate/Switch", 3, "FrameRate", "ON"},
    {"StickLayout/Switch", 1, "StickLayout", "FLOATING"},
};

TEST_F(SettingsScreenTest, ChangesAreSavedAtOnceAndComeBackAtTheNextLaunch) {
    Launch();
    EXPECT_FALSE(ScreenShown());
    Press("UI/MainMenuScreen/OpenSettings");
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(ObjectAt(*engine_, "UI/MainMenuScreen")->IsActive()) << "the menu's own screens are left alone";

    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.button);
        // Taken anew for each entry, so every entry must end on a value other than the one it
        // started from, or the file would not differ.
        std::string before = ReadFile(folder / "settings.json");
        Press(std::string("Settings/Screen/") + c.button, c.presses);
        EXPECT_EQ(Shown(c.row), c.shown);
        EXPECT_NE(ReadFile(folder / "settings.json"), before) << "saved with the press";
    }
    Press("Settings/Screen/Close");
    EXPECT_FALSE(ScreenShown());

    // Clears the values held in memory, so what the next launch shows has to come from the file.
    Settings::Reset();
    Launch();
    EXPECT_DOUBLE_EQ(Settings::Get(Number::MasterVolume), 0.7);
    EXPECT_DOUBLE_EQ(Settings::Get(Number::EffectsVolume), 0.4);
    EXPECT_DOUBLE_EQ(Settings::Get(Number::JoystickSize), 1.5);
    EXPECT_DOUBLE_EQ(Settings::Get(Number::JoystickOpacity), 0.2);
    EXPECT_TRUE(Settings::Get(Flag::Fullscreen));
    EXPECT_FALSE(Settings::Get(Flag::ScreenShake));
    EXPECT_TRUE(Settings::Get(Flag::ShowFrameRate));
    EXPECT_TRUE(Settings::Get(Flag::FloatingSticks));
    Press("UI/MainMenuScreen/OpenSettings");
    EXPECT_EQ(Shown("StickLayout"), "FLOATING");
    for (const char* row : {"MasterVolume", "EffectsVolume", "JoystickSize", "JoystickOpacity"}) {
        SCOPED_TRACE(row);
        std::string last;
        // Later entries overwrite earlier ones, as the presses did: EffectsVolume goes through
        // "0%" and ends as "40%".
        for (const Change& c : kChanges)
            if (std::string(c.row) == row) last = c.shown;
        EXPECT_EQ(Shown(row), last);
    }
}

struct BrokenFile {
    const char* name;
    const char* contents;
    const char* masterVolume;  // shown at launch
    const char* screenShake;
};

// Unparsable text gives the defaults even for values before the break: 0.3 is not taken. In a
// readable object each value stands alone, so a volume of 7 doesn't stop screenShake from being
// read as false. The last row tells limiting from defaulting: -2 shows 0%, while the default would
// show 100%.
const BrokenFile kBrokenFiles[] = {
    {"not JSON", "{\"masterVolume\": 0.3,", "100%", "ON"},
    {"not an object", "[1, 2, 3]", "100%", "ON"},
    {"values of the wrong kind", R"({"format": 1, "masterVolume": "loud", "screenShake": 0})", "100%", "ON"},
    {"values out of range", R"({"format": 1, "masterVolume": 7, "screenShake": false})", "100%", "OFF"},
    {"a value below its range", R"({"format": 1, "masterVolume": -2})", "0%", "ON"},
};

TEST_F(SettingsScreenTest, ABrokenFileStartsFromWhatCanBeReadAndTheNextChangeIsKept) {
    for (const BrokenFile& f : kBrokenFiles) {
        SCOPED_TRACE(f.name);
        for (auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before Launch reads them.
        std::ofstream(folder / "settings.json") << f.contents;
        Settings::Reset();
        Launch();
        Press("UI/MainMenuScreen/OpenSettings");
        EXPECT_EQ(Shown("MasterVolume"), f.masterVolume);
        EXPECT_EQ(Shown("ScreenShake"), f.screenShake);

        // Two steps from 100% give 80%. This save rewrites a file that was broken, and after the
        // relaunch the master volume must still show what it showed before the change.
        Press("Settings/Screen/EffectsVolume/Less", 2);
        Settings::Reset();
        Launch();
        Press("UI/MainMenuScreen/OpenSettings");
        EXPECT_EQ(Shown("EffectsVolume"), "80%");
        EXPECT_EQ(Shown("MasterVolume"), f.masterVolume);
    }
}

struct StickLook {
    double size;
    double opacity;
    bool floating;
};

TEST_F(SettingsScreenTest, ArenaJoysticksTakeTheSizeOpacityAndLayoutWhenTheArenaStartsAndAtOnce) {
    // The joysticks as the arena file makes them.
    engine::Vec2 size;
    float radius = 0;
    engine::Vec3 position;
    {
        // Measured at the default settings, as the baseline that every later look is multiplied
        // from.
        Launch();
        ASSERT_TRUE(engine_->LoadSceneNow(1));
        engine_->RunFrame(1.0 / 60);
        auto* stick = engine_->FindWithTag("JoyStick1")->Get<engine::Joystick>();
        size = stick->size;
        radius = stick->radius;
        position = stick->object().LocalPosition();
        EXPECT_EQ(stick->opacity, 1.f);
        EXPECT_FALSE(stick->floating) << "fixed unless the player chooses otherwise";
    }
    // Expected values scale from the baseline, not from the previous look, so scaling that
    // compounds is caught: after 1.5, a size of 0.5 must give half the baseline, not 0.75 of it.
    // Both sticks must share one size and radius. The position was measured on JoyStick1 alone, so
    // it is checked there alone; x and y scale, z stays.
    auto expectLook = [&](const StickLook& look) {
        for (const char* tag : {"JoyStick1", "JoyStick2"}) {
            SCOPED_TRACE(tag);
            auto* stick = engine_->FindWithTag(tag)->Get<engine::Joystick>();
            float k = float(look.size);
            EXPECT_EQ(stick->size, size * k);
            EXPECT_EQ(stick->radius, radius * k);
            EXPECT_EQ(stick->opacity, float(look.opacity));
            EXPECT_EQ(stick->floating, look.floating);
            engine::Vec3 at = stick->object().LocalPosition();
            if (std::string(tag) == "JoyStick1") {
                EXPECT_EQ(at, engine::Vec3(position.x * k, position.y * k, position.z));
            }
        }
    };

    // Set before the arena loads, to cover sticks that take the settings as they start.
    Settings::Set(Number::JoystickSize, 1.5);
    Settings::Set(Number::JoystickOpacity, 0.4);
    Settings::Set(Flag::FloatingSticks, true);
    ASSERT_TRUE(engine_->LoadSceneNow(3));
    engine_->RunFrame(1.0 / 60);
    expectLook({1.5, 0.4, true});

    // Applied in turn to the running arena without a reload. The first and third change just the
    // size, the second the opacity and layout, the last all three.
    const StickLook kLooks[] = {{0.5, 0.4, true}, {0.5, 1.0, false}, {1.0, 1.0, false}, {2.0, 0.2, true}};
    for (const StickLook& look : kLooks) {
        SCOPED_TRACE(std::to_string(look.size) + " " + std::to_string(look.opacity) + " " +
                     std::to_string(look.floating));
        Settings::Set(Number::JoystickSize, look.size);
        Settings::Set(Number::JoystickOpacity, look.opacity);
        Settings::Set(Flag::FloatingSticks, look.floating);
        engine_->RunFrame(1.0 / 60);
        expectLook(look);
    }
}

// A camera with its shake, started by hand; frame by frame: the time scale,
// and the camera's position.
struct Sample {
    float timeScale;
    engine::Vec3 position;
};

// Each call builds its own engine and camera, so two runs differ only by the settings in force.
// The first frame runs before the shake starts. The first sample is taken right after Shake() with
// no frame between, and 40 frames follow, about 0.67 s, giving 41 samples.
std::vector<Sample> Shake() {
    engine::Engine e;
    engine::SceneObject& camera = e.CreateObject("Camera");
    camera.SetPosition({2, 1, -10});
    auto& shake = camera.Add<game::CameraShake>();
    e.RunFrame(1.0 / 60);
    shake.Shake();
    std::vector<Sample> samples{{e.TimeScale(), camera.Position()}};
    for (int i = 0; i < 40; ++i) {
        e.RunFrame(1.0 / 60);
        samples.push_back({e.TimeScale(), camera.Position()});
    }
    return samples;
}

TEST(ScreenShakeSetting, OffKeepsTheSlowedTimeAndTheDepthButNotTheMoves) {
    Settings::Reset();
    std::vector<Sample> on = Shake();
    Settings::Set(Flag::ScreenShake, false);
    std::vector<Sample> off = Shake();
    Settings::Reset();

    // Fatal, because the loop indexes both runs by the length of the first.
    ASSERT_EQ(on.size(), off.size());
    bool moved = false;
    for (size_t i = 0; i < on.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        EXPECT_EQ(off[i].timeScale, on[i].timeScale);
        EXPECT_EQ(off[i].position, engine::Vec3(2, 1, -10));
        // Collected over the whole run, since single samples may sit at the start position.
        // Without it, a shake that never moved anything would pass the comparison above.
        moved = moved || on[i].position != engine::Vec3(2, 1, -10);
    }
    EXPECT_TRUE(moved) << "with the setting on the camera shakes";
    // The slowdown must be there before any frame has run, and be gone by the last sample. Of the
    // final position just the depth is checked, not x and y.
    EXPECT_EQ(on.front().timeScale, 0.7f);
    EXPECT_EQ(on.back().timeScale, 1.f);
    EXPECT_EQ(on.back().position.z, -10.f);
}

}  // namespace
