/*
 * Builds a full game around a simulated ad network and steers it by simulated clicks and fixed
 * 1/60 s frames. Construction resets the process-wide stores and installs the network before a
 * scene can load; destruction uninstalls it while the engine still exists. Loading, clicking and
 * settling each end in a frame, so tests that count frames must include those.
 */
#include "ads/AdsWorld.h"

#include <chrono>
#include <cmath>

#include "engine/ui/Button.h"
#include "game/GameComponents.h"
#include "world/ProgressStore.h"
#include "world/Settings.h"

namespace adstest {

namespace {
constexpr double kFrame = 1.0 / 60;
const engine::Vec2 kScreen{640, 360};
// Only a stuck worker ever gets near this.
constexpr std::chrono::seconds kWorkerBound{10};
}  // namespace

Config Instant() {
    Config c;
    c.loadDelaySeconds = 0;
    return c;
}

// Rounds because 1/60 is inexact: 4.9 s must give 294 frames even if the quotient lands just
// below.
int FramesOf(double seconds) {
    return int(std::lround(seconds / kFrame));
}

AdsWorld::AdsWorld(Config config, sdk::AdSettings units) {
    world::ProgressStore::Reset();
    world::Settings::Reset();
    game::RegisterAllComponents(registry);
    scenes = std::make_unique<world::SceneLibrary>(registry, SLOWMO_SOURCE_ASSETS);
    scenes->InstallInto(engine);
    input.Install(engine);
    ads = std::make_shared<sdk::SimulatedAdNetwork>(engine, config);
    sdk::UseAdNetwork(ads, std::move(units));
}

AdsWorld::~AdsWorld() {
    sdk::ResetAdNetwork();
    world::ProgressStore::Reset();
}

void AdsWorld::Load(int scene) {
    EXPECT_TRUE(engine.LoadSceneNow(scene)) << ::testing::PrintToString(log.lines());
    Frame();
}

void AdsWorld::Frame(int count) {
    engine.RunFrames(count, kFrame);
}

// Events delivered by this frame may make handlers start new loads; seeing those finish takes a
// second call.
void AdsWorld::Settle() {
    EXPECT_TRUE(ads->WaitUntilSettled(kWorkerBound)) << "the network's worker is stuck";
    Frame();
}

void AdsWorld::EnterArena(int arena) {
    Load(0);
    Settle();
    Load(arena);
    ASSERT_NE(player(), nullptr);
}

engine::SceneObject* AdsWorld::Find(const std::string& path) const {
    for (engine::SceneObject* o : engine.AllObjects())
        if (o->Path() == path) return o;
    return nullptr;
}

void AdsWorld::ClickAt(engine::Vec2 at) {
    input.MouseDown(at);
    input.MouseUp(at);
    Frame();
}

// Only the position is clicked, so an advert covering the button receives the click instead. A
// failed assertion leaves this function, not the calling test.
void AdsWorld::Click(const std::string& path) {
    engine::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->Get<engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    ClickAt(button->CenterOn(kScreen));
}

void AdsWorld::ClickCloseOnAdvert() {
    ASSERT_NE(advert(), nullptr);
    ClickAt(advert()->closeButton().CenterOn(kScreen));
}

// With 5 s left this runs 300 frames, plus the one in Settle().
void AdsWorld::WatchToEnd() {
    ASSERT_NE(advert(), nullptr);
    Frame(FramesOf(advert()->remainingSeconds()));
    Settle();
}

game::PlayerController* AdsWorld::player() const {
    engine::SceneObject* o = engine.FindWithTag("Player");
    return o ? o->Get<game::PlayerController>() : nullptr;
}

int AdsWorld::Coins() const {
    return world::ProgressStore::ReadInt("Coin");
}

}  // namespace adstest
