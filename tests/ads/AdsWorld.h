#pragma once
// The shipped menu and arena scenes running on the desktop's simulated
// advertising network, driven through the input layer as a player would.
// The network raises its events on its worker thread; Settle() waits for the
// worker to finish what it can do now and then runs a frame, whose end hands
// the raised events to the handlers on the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRouter.h"
#include "game/player/PlayerController.h"
#include "sdk/simulated/AdOverlay.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "world/SceneLibrary.h"

namespace adstest {

using Config = sdk::SimulatedAdNetwork::Config;

// Loads fill as soon as the worker gets to them.
Config Instant();

inline const sdk::AdSettings kUnits{"app", "unit-interstitial", "unit-coin", "unit-revive"};

// Frames of 1/60 s that a countdown of `seconds` takes.
int FramesOf(double seconds);

class AdsWorld {
public:
    explicit AdsWorld(Config config = Instant(), sdk::AdSettings units = kUnits);
    ~AdsWorld();
    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;

    // Loads a scene and runs its first frame.
    void Load(int scene);
    void Frame(int count = 1);
    void Settle();
    // The menu once, so that the ads service exists, then an arena.
    void EnterArena(int arena);
    // A click on the control at an object path ("UI/MainMenuScreen/EarnCoins"),
    // through the input layer; the frame that samples it runs.
    void Click(const std::string& path);
    void ClickCloseOnAdvert();
    // Runs the frames of the advert's countdown, then settles.
    void WatchToEnd();

    engine::SceneObject* Find(const std::string& path) const;
    sdk::AdOverlay* advert() const { return ads->overlay(); }
    game::PlayerController* player() const;
    int Coins() const;

    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    std::unique_ptr<world::SceneLibrary> scenes;
    engine::Engine engine;
    engine::InputRouter input;
    std::shared_ptr<sdk::SimulatedAdNetwork> ads;

private:
    void ClickAt(engine::Vec2 at);
};

}  // namespace adstest
