// The arena music switch, kept in the store across rounds and launches, and
// the restart and main-menu buttons.
#include <gtest/gtest.h>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/director/GameController.h"
#include "store/TempFolder.h"
#include "world/ProgressStore.h"

using world::ProgressStore;

namespace {

// Tests the director's Mute, Restart and MainMenu against a real engine with small arenas and a
// silent audio output. Launch makes an engine whose scene builder notes each load and refills
// `arena`, so after a restart the same names lead to the new round's objects. The music switch
// passes from one engine to the next through ProgressStore alone, which is what the first test
// follows. Scene changes asked for by a button take effect at the end of the next frame, so the
// tests step frames between call and check.
struct Arena {
    game::GameController* director = nullptr;
    engine::SoundSource* music = nullptr;
    engine::Button* muteButton = nullptr;
};

// Only what the round controls use: the director with its click and music,
// and the mute button.
Arena BuildArena(engine::Engine& e) {
    Arena a;
    auto& object = e.CreateObject("Director");
    object.Add<engine::SoundSource>().clip = "click";
    a.music = &object.Add<engine::SoundSource>();
    a.music->clip = "music_arena";
    a.music->volume = 0.6f;
    a.director = &object.Add<game::GameController>();
    a.muteButton = &e.CreateObject("MuteButton").Add<engine::Button>();
    a.director->muteButton = a.muteButton->object().GetRef<engine::Button>();
    a.director->mute = {"icon_mute"};
    a.director->muted = {"icon_muted"};
    return a;
}

class RoundControls : public ::testing::Test {
protected:
    // A new run of the app: a new engine over whatever the store holds.
    void Launch(int scene) {
        // Replaces the engine of an earlier Launch, which leaves the pointers in `arena` stale
        // until the builder below fills them again.
        engine = std::make_unique<engine::Engine>(3);
        engine->SetSceneBuilder([this](engine::Engine& e, int index) {
            loads.push_back(index);
            // Scene 0 is the menu and gets no objects. `arena` is not refilled then, so its
            // pointers must not be used after a change to the menu.
            if (index != 0) arena = BuildArena(e);
            return true;
        });
        // A failed ASSERT leaves Launch but not the test that called it.
        ASSERT_TRUE(engine->LoadSceneNow(scene));
        // The components start up in this frame; before it the stored switch has not yet reached
        // the music or the button.
        Frame();
    }
    void Frame() { engine->RunFrame(1.0 / 60.0); }
    const std::vector<engine::SilentAudioOutput::Played>& played() const {
        // The cast holds as long as the engine is built with the silent output, as it is here by
        // default.
        return static_cast<engine::SilentAudioOutput&>(engine->audio()).played();
    }
    size_t Clicks() const { return static_cast<engine::SilentAudioOutput&>(engine->audio()).CountOf("click"); }

    engine::Log::Capture quiet;  // the director notes that these arenas have no player
    store_test::TempFolder folder;
    std::unique_ptr<engine::Engine> engine;
    Arena arena;
    // Not cleared by Launch, so it grows across launches and the tests look at its last entry.
    std::vector<int> loads;
};

TEST_F(RoundControls, TheMusicSwitchLastsAcrossRestartsAndLaunches) {
    const std::string path = folder / "progress.db";
    ASSERT_TRUE(ProgressStore::Open(path));
    Launch(2);
    EXPECT_FLOAT_EQ(arena.music->volume, 0.6f) << "never switched: the scene's volume";
    // The picture names run against the state: icon_muted shows while the music plays, icon_mute
    // while it is silent.
    EXPECT_EQ(arena.muteButton->image.name, "icon_muted");

    arena.director->Mute();
    ASSERT_EQ(played().size(), 1u);
    EXPECT_EQ(played()[0].clip, "click");
    EXPECT_FLOAT_EQ(arena.music->volume, 0);
    // The store holds 1 for silent and 0 for playing.
    EXPECT_EQ(ProgressStore::ReadInt("music"), 1);
    EXPECT_EQ(arena.muteButton->image.name, "icon_muted") << "the picture follows at the next frame update";
    Frame();
    EXPECT_EQ(arena.muteButton->image.name, "icon_mute");

    arena.director->Restart();
    Frame();  // the same arena loads at the end of this frame
    EXPECT_EQ(loads.back(), 2);
    Frame();  // and starts up in the next
    EXPECT_FLOAT_EQ(arena.music->volume, 0) << "a new round starts silent";
    EXPECT_EQ(arena.muteButton->image.name, "icon_mute");

    // Stands for quitting the app: the store is closed and reset, then opened from the same path,
    // so the silence checked below has to come from the file.
    ProgressStore::Close();
    ProgressStore::Reset();
    ASSERT_TRUE(ProgressStore::Open(path));
    // Another arena than before, which shows that the switch belongs to the whole game and not to
    // one arena.
    Launch(1);
    EXPECT_FLOAT_EQ(arena.music->volume, 0) << "a new launch starts silent";

    arena.director->Mute();
    EXPECT_FLOAT_EQ(arena.music->volume, 1) << "full volume, not the scene's";
    EXPECT_EQ(ProgressStore::ReadInt("music"), 0);
    Frame();
    EXPECT_EQ(arena.muteButton->image.name, "icon_muted");
    ProgressStore::Close();
}

TEST_F(RoundControls, RestartReloadsTheRunningArenaAndMainMenuLoadsTheMenu) {
    struct Case {
        void (game::GameController::*operation)();
        int from;
        int loaded;
    };
    // Restart is tried from three arenas so that a fixed scene number could not pass; MainMenu
    // starts from 2 and must reach 0.
    const Case cases[] = {{&game::GameController::Restart, 1, 1},
                          {&game::GameController::Restart, 2, 2},
                          {&game::GameController::Restart, 3, 3},
                          {&game::GameController::MainMenu, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Launch(c.from);
        game::GameController* director = arena.director;
        (director->*c.operation)();
        // One click per case, since each Launch brings a new engine with an empty list of played
        // sounds.
        EXPECT_EQ(Clicks(), 1u);
        EXPECT_EQ(loads.back(), c.from) << "nothing loads before the end of the frame";
        Frame();
        EXPECT_EQ(loads.back(), c.loaded);
        EXPECT_EQ(engine->ActiveSceneIndex(), c.loaded);
    }
}

}  // namespace
