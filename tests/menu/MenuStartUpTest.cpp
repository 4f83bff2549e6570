// The menu's start-up against the stored progress, its coin labels and Play.
#include "menu/MenuFixture.h"

using world::ProgressStore;
using namespace menutest;

namespace {

using Names = std::set<std::string>;

class MenuStartUp : public MenuTest {};

TEST_F(MenuStartUp, FirstLaunchOnAFreshStore) {
    // Started before Launch, since the lines checked below are written while the menu starts.
    engine::Log::Capture log;
    Launch();

    EXPECT_EQ(scene.highscoreText->text(), "HIGHSCORE : 0");
    EXPECT_EQ(scene.coinText->text(), "0");
    EXPECT_EQ(scene.coinText2->text(), "0");
    // The current choices: single jump, no regeneration, plain bullet, skin 0,
    // the pistol that is never for sale, and the weapons tab.
    EXPECT_EQ(scene.Disabled(), (Names{"jump", "notRegen", "bullet", "skin0", "weapon0", "gunsButton"}));
    EXPECT_TRUE(log.Contains("Notregen Interactable False."));
    // The capital R tells this line from the "Notregen" one above, even if only part of a line has
    // to match.
    EXPECT_FALSE(log.Contains("Regen Interactable False."));

    // The first two follow from the default options, which list three skin prices and four weapon
    // prices.
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{
             {"SkinCount", 3}, {"WeaponCount", 4}, {"NewPlayer", 1}, {"Debuging", 1}, {"shop", 0}, {"regen", 0}})
        EXPECT_EQ(ProgressStore::ReadInt(key), value) << key;
    EXPECT_EQ(ProgressStore::ReadText("CurrentBullet"), "bullet");
    EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "glock");

    ASSERT_EQ(services->reports.size(), 1u);
    // A score is reported even when none has been stored yet; it is then 0.
    EXPECT_EQ(services->reports[0].score, 0);
    EXPECT_EQ(services->signIns, 1);

    // Only the main menu screen and the weapons page stay shown.
    for (const char* tag : kScreenTags)
        EXPECT_EQ(scene.Shown(tag), std::string(tag) == "MainMenuScreen" || std::string(tag) == "GunsTab") << tag;
    EXPECT_FALSE(scene.mainMenuBackground->picture.empty());
    // One picture serves both the menu and the shop, whichever of the two backgrounds was picked.
    EXPECT_EQ(scene.mainMenuBackground->picture, scene.shopBackground->picture);
}

TEST_F(MenuStartUp, StoredProgressSetsTheButtons) {
    // The ints and texts are put in the store before the launch; the other fields are what must be
    // found after it. Keys left out of a case are absent from the store, which is not the same as
    // being written as 0: the second case turns on the missing Debuging.
    struct Case {
        const char* name;
        std::map<std::string, int> ints;
        std::map<std::string, std::string> texts;
        Names disabled;
        int shopAfter;
        int regenAfter;
        const char* logLine;
    };
    // In the second case the reset takes shop from 50 to 0 and regen from 1 to 0, and the buttons
    // show jump and notRegen. The log line still names regen, the choice stored before the reset.
    // In the last case SkinID 7 lies beyond the three skins, so no skin button is in the set.
    const Case cases[] = {
        {"choices kept on a later launch",
         {{"NewPlayer", 1}, {"Debuging", 1}, {"shop", 70}, {"regen", 1}, {"doubleJump", 1}},
         {{"CurrentBullet", "bullet"}},
         {"doubleJump", "regen", "bullet", "skin0", "weapon0", "gunsButton"},
         70,
         1,
         "Regen Interactable False."},
        {"NewPlayer without Debuging gets the first-run reset once more",
         {{"NewPlayer", 1}, {"shop", 50}, {"regen", 1}},
         {{"CurrentBullet", "bullet"}},
         {"jump", "notRegen", "bullet", "skin0", "weapon0", "gunsButton"},
         0,
         0,
         "Regen Interactable False."},
        {"exploding bullet selected",
         {{"NewPlayer", 1}, {"Debuging", 1}, {"shop", 50}},
         {{"CurrentBullet", "explosionBullet"}},
         {"jump", "notRegen", "explosionBullet", "skin0", "weapon0", "gunsButton"},
         50,
         0,
         "Notregen Interactable False."},
        {"bought weapon, bought and chosen skin",
         {{"NewPlayer", 1}, {"Debuging", 1}, {"Weapon2", 1}, {"Skin1", 1}, {"SkinID", 1}},
         {{"CurrentBullet", "bullet"}},
         {"jump", "notRegen", "bullet", "skin1", "weapon0", "weapon2", "gunsButton"},
         0,
         0,
         "Notregen Interactable False."},
        {"a chosen skin beyond the list marks no button",
         {{"NewPlayer", 1}, {"Debuging", 1}, {"SkinID", 7}},
         {{"CurrentBullet", "bullet"}},
         {"jump", "notRegen", "bullet", "weapon0", "gunsButton"},
         0,
         0,
         "Notregen Interactable False."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture empties the store once per test, not once per case. Without this, Weapon2
        // from the fourth case would still be owned in the fifth.
        ProgressStore::Reset();
        for (auto& [k, v] : c.ints) ProgressStore::WriteInt(k, v);
        for (auto& [k, v] : c.texts) ProgressStore::WriteText(k, v);
        engine::Log::Capture log;
        Launch();
        EXPECT_EQ(scene.Disabled(), c.disabled);
        EXPECT_EQ(ProgressStore::ReadInt("shop"), c.shopAfter);
        EXPECT_EQ(ProgressStore::ReadInt("regen"), c.regenAfter);
        EXPECT_EQ(ProgressStore::ReadInt("NewPlayer"), 1);
        EXPECT_EQ(ProgressStore::ReadInt("Debuging"), 1);
        EXPECT_TRUE(log.Contains(c.logLine));
        // Owned items show no price.
        EXPECT_EQ(scene.weaponLabels[2]->text(), c.ints.count("Weapon2") ? "" : "300");
        EXPECT_EQ(scene.skinLabels[1]->text(), c.ints.count("Skin1") ? "" : "200");
    }
}

// The second Launch builds every object anew, so whatever survives must have gone through the
// store.
TEST_F(MenuStartUp, ASecondLaunchKeepsWhatTheShopLeft) {
    Launch();
    scene.menu->ShopItem(12);  // regeneration
    scene.menu->ShopItem(10);  // double jump
    ProgressStore::WriteInt("HighScore", 321);

    Launch();  // the menu scene loads again
    EXPECT_EQ(ProgressStore::ReadInt("shop"), 70);
    EXPECT_EQ(ProgressStore::ReadInt("regen"), 1);
    EXPECT_EQ(scene.Disabled(), (Names{"doubleJump", "regen", "bullet", "skin0", "weapon0", "gunsButton"}));
    EXPECT_EQ(scene.highscoreText->text(), "HIGHSCORE : 321");
    // Every menu start-up signs in and reports the stored high score again.
    EXPECT_EQ(services->signIns, 2);
    // Stops the test when the second report is missing, since the next line indexes it.
    ASSERT_EQ(services->reports.size(), 2u);
    EXPECT_EQ(services->reports[1].score, 321);
}

TEST_F(MenuStartUp, ACoinChangeInTheStoreShowsOnTheNextFrame) {
    ProgressStore::WriteInt("Coin", 40);
    Launch();
    EXPECT_EQ(scene.coinText->text(), "40");
    ProgressStore::WriteInt("Coin", 250);
    // Writing to the store does not touch the label; the menu picks up the new amount when a frame
    // runs.
    EXPECT_EQ(scene.coinText->text(), "40");
    Frame();
    EXPECT_EQ(scene.coinText->text(), "250");
    EXPECT_EQ(scene.coinText2->text(), "250");
}

// With 600 draws each arena should come up about 200 times, and counts from 141 to 259 pass. For
// an even draw the standard deviation is about 11.5, so the margin of 60 is some five times that,
// while an arena favoured clearly over the others falls outside.
TEST_F(MenuStartUp, PlayLoadsOnlyTheThreeArenasEachAboutEquallyOften) {
    Launch();
    std::map<int, int> counts;
    constexpr int kDraws = 600;
    for (int i = 0; i < kDraws; ++i) {
        // Read afresh in each round because only the difference counts; the total keeps growing
        // over the test.
        size_t clicks = Clicks();
        scene.menu->Play();
        EXPECT_EQ(Clicks(), clicks + 1);
        Frame();  // the arena replaces the menu
        // The load happens in the frame after Play, so only now is the last entry the arena. Read
        // before the frame, it would still be the menu's 0.
        ++counts[loadedScenes.back()];
        // Brings back a live menu for the next round, as the arena load ended the one that
        // scene.menu pointed to.
        ASSERT_TRUE(engine->LoadSceneNow(0));
        Frame();
    }
    // Must come before the loop below: indexing the map adds a missing arena with count 0, which
    // would raise the size to 3 and hide the gap.
    EXPECT_EQ(counts.size(), 3u);
    for (int arena = 1; arena <= 3; ++arena) {
        EXPECT_GT(counts[arena], kDraws / 3 - 60) << arena;
        EXPECT_LT(counts[arena], kDraws / 3 + 60) << arena;
    }
}

TEST_F(MenuStartUp, ScreensAndTabs) {
    Launch();
    auto* m = scene.menu;
    struct Case {
        void (game::MainMenuController::*open)();
        const char* page;
        const char* tabButton;
    };
    // Guns comes last because its page is already open when the shop is first entered. In this
    // order every press has to change the page.
    const Case tabs[] = {{&game::MainMenuController::BulletsTab, "BulletsTab", "bulletsButton"},
                         {&game::MainMenuController::PowerupsTab, "PowerupsTab", "powerupsButton"},
                         {&game::MainMenuController::SkinsTab, "SkinTab", "skinsTabButton"},
                         {&game::MainMenuController::GunsTab, "GunsTab", "gunsButton"}};
    const char* pages[] = {"GunsTab", "BulletsTab", "PowerupsTab", "SkinTab"};
    const char* tabButtons[] = {"gunsButton", "bulletsButton", "powerupsButton", "skinsTabButton"};

    m->Shop();
    EXPECT_FALSE(scene.Shown("MainMenuScreen"));
    EXPECT_TRUE(scene.Shown("ShopScreen"));
    for (const auto& c : tabs) {
        SCOPED_TRACE(c.page);
        size_t clicks = Clicks();
        (m->*c.open)();
        EXPECT_EQ(Clicks(), clicks + 1);
        // Checks all four pages and all four tab buttons after each press, so a page left open or
        // a button left disabled from the tab before is caught as well as a missing new one.
        for (const char* p : pages) EXPECT_EQ(scene.Shown(p), std::string(p) == c.page) << p;
        for (const char* b : tabButtons) EXPECT_EQ(scene.Enabled(b), std::string(b) != c.tabButton) << b;
    }

    // The shop opens again on the page that was open last.
    m->SkinsTab();
    m->Back();
    EXPECT_TRUE(scene.Shown("MainMenuScreen"));
    EXPECT_FALSE(scene.Shown("ShopScreen"));
    m->Shop();
    EXPECT_TRUE(scene.Shown("SkinTab"));
    EXPECT_FALSE(scene.Shown("GunsTab"));
    EXPECT_FALSE(scene.Enabled("skinsTabButton"));

    // The other screens are entered from the main menu, so each visit starts and ends with Back.
    // The last check finds all three closed and the main menu showing.
    m->Back();
    m->HowToPlay();
    EXPECT_TRUE(scene.Shown("HowToPlayScreen"));
    EXPECT_FALSE(scene.Shown("MainMenuScreen"));
    m->Back();
    m->Bug();
    EXPECT_TRUE(scene.Shown("BugScreen"));
    EXPECT_FALSE(scene.Shown("MainMenuScreen"));
    m->Back();
    for (const char* tag : {"ShopScreen", "HowToPlayScreen", "BugScreen"}) EXPECT_FALSE(scene.Shown(tag)) << tag;
    EXPECT_TRUE(scene.Shown("MainMenuScreen"));
}

}  // namespace
