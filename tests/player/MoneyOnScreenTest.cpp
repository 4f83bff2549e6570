// The coins a player holds are on screen in the shipped arenas: the HUD's
// count follows every change, and the revive offer greys its coin revive
// below the price and, pressed all the same, says how many coins are missing
// while the player stays down.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "game/player/PlayerController.h"
#include "store/TempFolder.h"
#include "support/TunedTable.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace {

namespace tag = world::contract::tag;

// Looks only at direct children and gives the first match. A null parent falls through to the null
// return because the loop condition tests it. The callers go straight on to Get, so the names they
// ask for must exist in the loaded arena.
engine::SceneObject* Named(engine::SceneObject* parent, const std::string& name) {
    for (size_t i = 0; parent && i < parent->ChildCount(); ++i)
        if (parent->Child(i)->name() == name) return parent->Child(i);
    return nullptr;
}

class MoneyOnScreen : public ::testing::TestWithParam<int> {
protected:
    // The coins are stored before the scene loads, because the round starts from the stored count.
    // An ASSERT in a helper leaves only that helper, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would run on with null pointers.
    void Enter(int coins) {
        world::ProgressStore::WriteInt("Coin", coins);
        game::RegisterAllComponents(registry_);
        scenes_ = std::make_unique<world::SceneLibrary>(registry_, world::FindAssetsDir());
        scenes_->InstallInto(engine);
        ASSERT_TRUE(engine.LoadSceneNow(GetParam()));
        engine.RunFrames(2);
        player = engine.FindWithTag(tag::Player)->Get<game::PlayerController>();
        auto* game = engine.FindWithTag(tag::GameScreen);
        hudCoins = Named(game, "Coins")->Get<engine::Label>();
        riseScreen = player->riseScreen.get();  // hidden: not found by tag
        coinRevive = Named(riseScreen, "ReviveWithCoin")->Get<engine::Button>();
        refusal = Named(riseScreen, "Refusal")->Get<engine::Label>();
    }
    void GoDown() {
        player->PlayerHit(1000);
        engine.RunFrame(1.0 / 60);
        ASSERT_TRUE(riseScreen->activeSelf());
    }

    engine::Log::Capture quiet;
    store_test::TempFolder folder;
    // Members are destroyed in reverse order, so the engine goes before the scene library
    // installed into it and the registry that library was built with. Keep this order.
    engine::ComponentRegistry registry_;
    std::unique_ptr<world::SceneLibrary> scenes_;
    engine::Engine engine{3};
    // These point into the loaded arena and own nothing; they are null until Enter has run.
    game::PlayerController* player = nullptr;
    engine::Label* hudCoins = nullptr;
    engine::SceneObject* riseScreen = nullptr;
    engine::Button* coinRevive = nullptr;
    engine::Label* refusal = nullptr;
};

}  // namespace

TEST_P(MoneyOnScreen, TheHudShowsTheCoinsHeld) {
    ASSERT_NO_FATAL_FAILURE(Enter(120));
    EXPECT_EQ(hudCoins->text(), "120");
    player->coin += 5;  // a coin picked up
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(hudCoins->text(), "125");
}

TEST_P(MoneyOnScreen, TheCoinReviveIsGreyedBelowItsPriceAndSaysWhatIsMissing) {
    ASSERT_NO_FATAL_FAILURE(Enter(120));
    ASSERT_NO_FATAL_FAILURE(GoDown());
    EXPECT_TRUE(coinRevive->dimmed);
    EXPECT_EQ(refusal->text(), "");
    // A dimmed button still takes the press, which is then refused: 500 - 120 = 380 coins are
    // missing.
    coinRevive->Press();
    EXPECT_EQ(refusal->text(), "Not Enough Coins: 380 More");
    engine.RunFrame(1.0 / 60);
    EXPECT_TRUE(riseScreen->activeSelf()) << "still down";
    EXPECT_EQ(player->coin, 120);
}

TEST_P(MoneyOnScreen, WithThePriceTheCoinReviveIsOfferedAndWorks) {
    // Holding exactly the price is the boundary case: it must be enough, and it leaves 0 coins.
    ASSERT_NO_FATAL_FAILURE(Enter(world::Tuning::Current().revivePrice));
    ASSERT_NO_FATAL_FAILURE(GoDown());
    EXPECT_FALSE(coinRevive->dimmed);
    coinRevive->Press();
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(riseScreen->activeSelf());
    EXPECT_EQ(refusal->text(), "");
    EXPECT_EQ(hudCoins->text(), "0");
}

// The parameter is the scene index given to LoadSceneNow. The suite's tests below this line are
// run for each value too.
INSTANTIATE_TEST_SUITE_P(EveryArena, MoneyOnScreen, ::testing::Values(1, 2, 3));

// A designer's revive price is the one shown, greyed below and charged.
TEST_P(MoneyOnScreen, ATunedRevivePriceIsShownAndCharged) {
    // The price is tuned before Enter, so the arena is built with it.
    testsupport::InstallTuning(R"({"coins": {"revivePrice": 150}})");
    ASSERT_NO_FATAL_FAILURE(Enter(149));
    ASSERT_NO_FATAL_FAILURE(GoDown());
    EXPECT_EQ(Named(riseScreen, "Price")->Get<engine::Label>()->text(), "150 COINS");
    EXPECT_TRUE(coinRevive->dimmed);
    coinRevive->Press();
    EXPECT_EQ(refusal->text(), "Not Enough Coins: 1 More");
    // The greying follows the coins only once a frame has run. The paid revive then leaves 200 -
    // 150 = 50.
    player->coin = 200;
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(coinRevive->dimmed);
    coinRevive->Press();
    engine.RunFrame(1.0 / 60);
    EXPECT_FALSE(riseScreen->activeSelf());
    EXPECT_EQ(player->coin, 50);
}
