// Weapon and skin purchases, the power-up budget and the coin video.
#include "menu/MenuFixture.h"

using world::ProgressStore;
using namespace menutest;

namespace {

using Snapshot = std::map<std::string, ProgressStore::Value, std::less<>>;

// The keys whose values differ between two snapshots, with the new values.
Snapshot Changes(const Snapshot& before, const Snapshot& after) {
    // The first pass finds added and changed keys, the second finds removed ones. A key written
    // for the first time counts as a change even if its value is 0, so an unexpected write shows
    // up whatever it stores.
    Snapshot out;
    for (auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v) out[k] = v;
    }
    // A removed key has no new value to report, so it gets a marker text; otherwise a deletion
    // would go unseen by tests that expect no changes.
    for (auto& [k, v] : before)
        if (!after.count(k)) out[k] = std::string("<gone>");
    return out;
}

class Shop : public MenuTest {
protected:
    void LaunchWithCoins(int coins, const MenuOptions& o = {}) {
        // The balance goes into the store before the menu starts, so start-up already sees these
        // coins.
        ProgressStore::WriteInt("Coin", coins);
        Launch(o);
    }
};

TEST_F(Shop, WeaponPurchases) {
    struct Case {
        const char* name;
        int coins;
        // Slots 0 to 3 exist, so -1 and 4 test just outside either end.
        int slot;
        std::string label;  // the price label of slot 1
        bool bought;
        int coinsAfter;
        bool logsBadPrice;
    };
    const Case cases[] = {
        {"a balance equal to the price buys", 100, 1, "100", true, 0, false},
        {"one coin short buys nothing", 99, 1, "100", false, 99, false},
        {"an owned weapon is not bought again", 500, 0, "100", false, 500, false},
        {"below the first slot", 500, -1, "100", false, 500, false},
        {"past the last slot", 500, 4, "100", false, 500, false},
        {"a price that is not a whole number", 500, 1, "1OO", false, 500, true},
        {"a price with trailing text", 500, 1, "100 coins", false, 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressStore::Reset();
        MenuOptions o;
        // The label always replaces the price of slot 1, even when the case presses another slot;
        // the refusal branch below relies on this when it reads that label back.
        o.weaponPrices[1] = c.label;
        LaunchWithCoins(c.coins, o);
        // Taken after the launch, so anything start-up writes is not mistaken for an effect of the
        // press.
        auto before = ProgressStore::Snapshot();
        auto disabledBefore = scene.Disabled();
        size_t clicks = Clicks();
        // Capturing begins only now, so the count below covers the press alone: one line for a
        // malformed price, none for an ordinary refusal.
        engine::Log::Capture log;

        scene.menu->WeaponsShop(c.slot);

        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_EQ(log.lines().size(), c.logsBadPrice ? 1u : 0u);
        auto changes = Changes(before, ProgressStore::Snapshot());
        if (c.bought) {
            std::string key = "Weapon" + std::to_string(c.slot);
            // The whole set of changes is compared, so a stray write fails too. With 100 coins and
            // a price of 100, exactly Weapon1 = 1 and Coin = 0 may change.
            EXPECT_EQ(changes, (Snapshot{{key, 1}, {"Coin", c.coinsAfter}}));
            EXPECT_EQ(scene.weaponLabels[size_t(c.slot)]->text(), "");
            EXPECT_FALSE(scene.Enabled("weapon" + std::to_string(c.slot)));
        } else {
            EXPECT_TRUE(changes.empty());
            EXPECT_EQ(scene.Disabled(), disabledBefore);
            EXPECT_EQ(scene.weaponLabels[1]->text(), c.label);
        }
        // The balance text is refreshed by a frame, not by the purchase itself, so one must run
        // before it is read.
        Frame();
        EXPECT_EQ(scene.coinText->text(), std::to_string(c.coinsAfter));
    }
}

TEST_F(Shop, BuyingASkinChoosesIt_ChoosingAnOwnedSkinWritesOnlyTheChoice) {
    LaunchWithCoins(250);
    auto* m = scene.menu;

    auto before = ProgressStore::Snapshot();
    m->SkinsShop(1);
    // The price of 200 leaves 50 of the 250 coins, which also makes skin 2, at 400, too dear for
    // the loop further down.
    EXPECT_EQ(Changes(before, ProgressStore::Snapshot()), (Snapshot{{"Coin", 50}, {"SkinID", 1}, {"Skin1", 1}}));
    EXPECT_EQ(scene.skinLabels[1]->text(), "");
    // The chosen skin is the disabled button, so a new choice must also enable the previous one.
    EXPECT_EQ(scene.Enabled("skin0"), true);
    EXPECT_EQ(scene.Enabled("skin1"), false);

    before = ProgressStore::Snapshot();
    m->SkinsShop(0);
    EXPECT_EQ(Changes(before, ProgressStore::Snapshot()), (Snapshot{{"SkinID", 0}}));
    EXPECT_FALSE(scene.Enabled("skin0"));
    EXPECT_TRUE(scene.Enabled("skin1"));

    // Too dear, and slots that do not exist: nothing changes but the click.
    for (int slot : {2, -1, 3}) {
        SCOPED_TRACE(slot);
        before = ProgressStore::Snapshot();
        size_t clicks = Clicks();
        m->SkinsShop(slot);
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_TRUE(Changes(before, ProgressStore::Snapshot()).empty());
        EXPECT_FALSE(scene.Enabled("skin0"));
        EXPECT_TRUE(scene.Enabled("skin1"));
        EXPECT_TRUE(scene.Enabled("skin2"));
    }

    // The bought skin is owned at the next menu start-up, and chosen for free.
    Launch();
    // The launch keeps the store, and the emptied price label shows that ownership was read back
    // from it.
    EXPECT_EQ(scene.skinLabels[1]->text(), "");
    before = ProgressStore::Snapshot();
    scene.menu->SkinsShop(1);
    EXPECT_EQ(Changes(before, ProgressStore::Snapshot()), (Snapshot{{"SkinID", 1}}));
}

// The steps build on each other, so their order matters. The store's "shop" value is the health
// spent: 50 for regeneration, 50 for the exploding bullet, 20 for double jump. A choice is refused
// if the sum would reach 100: 50 + 50 is refused, while 50 + 20 = 70 is accepted.
TEST_F(Shop, TheHealthBudget) {
    Launch();
    struct Step {
        int item;
        int shopAfter;
        std::set<std::string> chosen;  // the disabled side of each pair
        const char* bulletAfter;
        int doubleJumpAfter;
        int regenAfter;
    };
    const Step steps[] = {
        {12, 50, {"bullet", "jump", "regen"}, "bullet", 0, 1},           // regeneration accepted
        {14, 50, {"bullet", "jump", "regen"}, "bullet", 0, 1},           // exploding bullet refused at 100
        {10, 70, {"bullet", "doubleJump", "regen"}, "bullet", 1, 1},     // double jump accepted
        {13, 20, {"bullet", "doubleJump", "notRegen"}, "bullet", 1, 0},  // regeneration given back
        {14, 70, {"explosionBullet", "doubleJump", "notRegen"}, "explosionBullet", 1, 0},
        {12, 70, {"explosionBullet", "doubleJump", "notRegen"}, "explosionBullet", 1, 0},  // refused
        {9, 20, {"bullet", "doubleJump", "notRegen"}, "bullet", 1, 0},                     // plain bullet again
        {11, 0, {"bullet", "jump", "notRegen"}, "bullet", 0, 0},
        {8, 0, {"bullet", "jump", "notRegen"}, "bullet", 0, 0},   // not an item
        {15, 0, {"bullet", "jump", "notRegen"}, "bullet", 0, 0},  // not an item
    };
    const char* items[] = {"bullet", "explosionBullet", "jump", "doubleJump", "notRegen", "regen"};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        size_t clicks = Clicks();
        scene.menu->ShopItem(s.item);
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_EQ(ProgressStore::ReadInt("shop"), s.shopAfter);
        EXPECT_EQ(ProgressStore::ReadText("CurrentBullet"), s.bulletAfter);
        EXPECT_EQ(ProgressStore::ReadInt("doubleJump"), s.doubleJumpAfter);
        EXPECT_EQ(ProgressStore::ReadInt("regen"), s.regenAfter);
        // All six buttons are checked at each step, so choosing one side of a pair must also
        // release the other.
        for (const char* b : items) EXPECT_EQ(scene.Enabled(b), !s.chosen.count(b)) << b;
    }
}

TEST_F(Shop, NotAnItemChangesNothingButTheClick) {
    Launch();
    // Items run from 9 to 14: 8 and 15 are the nearest misses, and -9 is a valid number with its
    // sign flipped.
    for (int item : {8, 15, -9, 1000}) {
        SCOPED_TRACE(item);
        auto before = ProgressStore::Snapshot();
        auto disabled = scene.Disabled();
        size_t clicks = Clicks();
        scene.menu->ShopItem(item);
        EXPECT_EQ(Clicks(), clicks + 1);
        EXPECT_TRUE(Changes(before, ProgressStore::Snapshot()).empty());
        EXPECT_EQ(scene.Disabled(), disabled);
    }
}

TEST_F(Shop, ACoinVideoRaisesTheBalanceOnTheNextFrameAndPaysForPurchases) {
    LaunchWithCoins(20);
    size_t clicks = Clicks();

    // Nothing loaded yet: nothing shows.
    scene.menu->EarnCoin();
    EXPECT_TRUE(ads->videos->shown.empty());

    // Marking the unit as loaded is what lets the next request show a video.
    ads->videos->loaded.insert(kAdSettings.coinUnitId);
    scene.menu->EarnCoin();
    EXPECT_EQ(ads->videos->shown, std::vector<std::string>{kAdSettings.coinUnitId});
    EXPECT_EQ(Clicks(), clicks) << "earning coins plays no click";

    Frame();  // the video's events reach the ads service at the end of the frame
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 170);
    // The reward of 150 arrives after this frame has already refreshed the text, so the store
    // holds 170 while the screen still says 20 until the next frame.
    EXPECT_EQ(scene.coinText->text(), "20");
    Frame();
    EXPECT_EQ(scene.coinText->text(), "170");

    scene.menu->WeaponsShop(1);
    EXPECT_EQ(ProgressStore::ReadInt("Weapon1"), 1);
    // 170 less the weapon's price of 100; the starting 20 coins alone could not have paid for it.
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 70);
}

}  // namespace
