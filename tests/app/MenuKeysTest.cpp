// The menu keys (arrows, Enter, Escape; the D-pad, A, B) on the real arena:
// with a full-screen advert over the round, whatever the screen beneath,
// the focus reaches the advert's close control and Back closes it, so a
// player without a mouse is never left under an advert; on the results,
// Back goes home and nothing pauses over them.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "app/MenuInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "game/player/PlayerController.h"
#include "sdk/simulated/AdOverlay.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"
#include "world/WorldContract.h"

namespace {

namespace tag = world::contract::tag;
using targets::MenuKey;
using Kind = sdk::AdOverlay::Kind;
constexpr double kFrame = 1.0 / 60;

// A fresh launch: the menu's start-up, then arena 1, as a round starts.
struct Arena {
    Arena() {
        world::ProgressStore::Reset();
        world::Settings::Reset();
        game::RegisterAllComponents(registry);
        library.InstallInto(engine);
        router.Install(engine);
        EXPECT_TRUE(engine.LoadSceneNow(world::contract::kMenuScene));
        engine.RunFrame(kFrame);
        EXPECT_TRUE(engine.LoadSceneNow(1));
        engine.RunFrame(kFrame);
    }
    ~Arena() {
        world::ProgressStore::Reset();
        world::Settings::Reset();
    }

    game::PlayerController& Player() { return *engine.FindWithTag(tag::Player)->Get<game::PlayerController>(); }
    // Keys pressed one turn of the loop apart, as a player presses them.
    void Keys(const std::vector<MenuKey>& keys) {
        for (MenuKey k : keys) {
            menus.Key(k);
            gate.Frame(kFrame);
        }
    }

    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
    engine::Engine engine{5};
    engine::InputRouter router;
    screens::PauseMenuGate gate{engine};
    app::MenuInput menus{engine, gate, &router};
};

struct AdvertCase {
    const char* name;
    Kind kind;
    // What the round went through before and while the advert shows.
    std::function<void(game::PlayerController&)> before, whileShown;
    std::vector<MenuKey> keys;
    std::string_view screenAfter;  // the tag of the screen shown once it closed
};

void GoDown(game::PlayerController& p) {
    p.PlayerHit(p.hp);
}
void Nothing(game::PlayerController&) {}

const AdvertCase kAdverts[] = {
    {"a revive video paid out: the offer is gone, arrows and Enter",
     Kind::RewardedVideo,
     GoDown,
     [](game::PlayerController& p) { p.Rise(); },
     {MenuKey::Down, MenuKey::Confirm},
     tag::GameScreen},
    {"a revive video paid out: the offer is gone, Escape",
     Kind::RewardedVideo,
     GoDown,
     [](game::PlayerController& p) { p.Rise(); },
     {MenuKey::Back},
     tag::GameScreen},
    {"a revive video left early from the offer, Escape",
     Kind::RewardedVideo,
     GoDown,
     Nothing,
     {MenuKey::Back},
     tag::RiseScreen},
    {"an interstitial over the results, Escape",
     Kind::Interstitial,
     [](game::PlayerController& p) {
         GoDown(p);
         p.Death();
     },
     Nothing,
     {MenuKey::Back},
     tag::RestartScreen},
};

TEST(ArenaKeys, TheKeysCloseAnAdvertOverTheRound) {
    for (const AdvertCase& c : kAdverts) {
        SCOPED_TRACE(c.name);
        Arena w;
        c.before(w.Player());
        w.engine.RunFrame(kFrame);
        sdk::AdOverlay::Open(w.engine, c.kind, 0, {});
        w.gate.Frame(kFrame);  // its countdown of nothing ends
        c.whileShown(w.Player());
        w.gate.Frame(kFrame);
        ASSERT_TRUE(w.engine.held());
        w.Keys(c.keys);
        EXPECT_FALSE(w.engine.held()) << "the advert is still up";
        EXPECT_FALSE(w.gate.paused());
        EXPECT_NE(w.engine.FindWithTag(c.screenAfter), nullptr) << "not back on " << c.screenAfter;
    }
}

}  // namespace

namespace {

// The round is over on the results screen: no pause is laid over it, and
// Escape goes back as it does in the menus, to the main menu.
TEST(ArenaKeys, OnTheResultsEscapeGoesHomeAndNothingPausesOverThem) {
    Arena w;
    GoDown(w.Player());
    w.Player().Death();
    w.gate.Frame(kFrame);
    ASSERT_NE(w.engine.FindWithTag(tag::RestartScreen), nullptr);
    w.Keys({MenuKey::Start});
    EXPECT_FALSE(w.gate.paused()) << "start paused over the results";
    w.Keys({MenuKey::Back, MenuKey::None});
    EXPECT_FALSE(w.gate.paused()) << "Escape paused over the results";
    EXPECT_EQ(w.engine.ActiveSceneIndex(), world::contract::kMenuScene);
}

}  // namespace

namespace {

// A click on what is already the player's reaches the button, which refuses
// it where it can be seen; it was swallowed before, as if nothing were there.
TEST(MenuClicks, AClickOnTheCurrentChoiceIsTakenAndRefused) {
    world::ProgressStore::Reset();
    world::Settings::Reset();
    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    game::RegisterAllComponents(registry);
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
    engine::Engine engine{5};
    library.InstallInto(engine);
    engine::InputRouter router;
    router.Install(engine);
    ASSERT_TRUE(engine.LoadSceneNow(world::contract::kMenuScene));
    engine.RunFrame(kFrame);
    auto find = [&](std::string_view path) -> engine::SceneObject* {
        for (engine::SceneObject* o : engine.AllObjects())
            if (o->Path() == path) return o;
        return nullptr;
    };
    auto click = [&](std::string_view path) {
        engine::Vec2 at = find(path)->Get<engine::Button>()->CenterOn({640, 360});
        router.MouseDown(at);
        engine.RunFrame(kFrame);
        router.MouseUp(at);
        engine.RunFrame(kFrame);
    };
    click("UI/MainMenuScreen/Shop");
    ASSERT_TRUE(find("UI/ShopScreen")->activeSelf());
    engine::Button* pistol = find("UI/ShopScreen/GunsTab/Weapon0")->Get<engine::Button>();
    click("UI/ShopScreen/GunsTab/Weapon0");
    EXPECT_EQ(pistol->refusedPresses, 1);
    EXPECT_EQ(find("UI/ShopScreen/Refusal")->Get<engine::Label>()->text(), "Already Owned");
    EXPECT_TRUE(find("UI/ShopScreen/GunsTab")->activeSelf());
    world::ProgressStore::Reset();
    world::Settings::Reset();
}

}  // namespace
