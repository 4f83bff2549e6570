// The shipped scene and template files, against the game's own components:
// every scene builds and runs, and the contract check catches the faults a
// scene author is likely to make in them.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "game/GameComponents.h"
#include "loader/LoaderKit.h"
#include "support/TunedTable.h"
#include "world/PictureCatalog.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/TemplateLibrary.h"

namespace {

using loadertest::AssetsFolder;
using loadertest::Component;
using loadertest::Find;
using nlohmann::json;

// The source folder itself, so tests must not write here; those that change or remove a file work
// on an AssetsFolder copy.
const std::filesystem::path kAssets = SLOWMO_SOURCE_ASSETS;

// A missing or malformed file makes the parser throw, which fails the calling test at once.
json ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

class ShippedScenes : public loadertest::GameScenes {};

// One library serves all the scenes, while each scene gets a new engine, so objects of one cannot
// help or disturb the next.
TEST_F(ShippedScenes, EverySceneBuildsAndRuns) {
    world::SceneLibrary library(registry, kAssets.string());
    for (int index = 0; index < world::SceneLibrary::SceneCount(); ++index) {
        SCOPED_TRACE("scene " + std::to_string(index));
        engine::Engine engine;
        // Captures from before the load on, so that a failed load can print the lines logged
        // during it.
        engine::Log::Capture log;
        library.InstallInto(engine);
        ASSERT_TRUE(engine.LoadSceneNow(index)) << ::testing::PrintToString(log.lines());
        // Building alone does not show that the components work together; running 120 frames does
        // more. The index is compared afterwards to show that nothing switched scenes on the way.
        engine.RunFrames(120);
        EXPECT_EQ(engine.ActiveSceneIndex(), index);
    }
}

// A restart builds the scene from what its first load read and checked: the
// same objects without reading the file again, and a tuning table installed
// since is checked again.
TEST_F(ShippedScenes, ALoadAgainBuildsWhatTheFirstCheckedUnderTheSameTuning) {
    // A copy, because the test removes a scene file part-way through.
    AssetsFolder assets;
    for (auto folder : {"scenes", "templates", "pictures"}) assets.CopyFrom(kAssets, folder);
    world::SceneLibrary library(registry, assets.dir());
    // Sums up each object as its path, tag and number of components, in the engine's order. Field
    // values are not compared, so a difference there would go unnoticed by this test.
    auto objects = [](const engine::Engine& engine) {
        std::vector<std::string> out;
        for (auto* o : engine.AllObjects())
            out.push_back(o->Path() + " " + o->tag() + " " + std::to_string(o->components().size()));
        return out;
    };
    engine::Engine first, again;
    ASSERT_TRUE(library.Build(first, 1));
    // With the file gone, the second build can succeed only from what the library kept from the
    // first.
    assets.Remove("scenes/arena1.json");
    ASSERT_TRUE(library.Build(again, 1));
    // Two empty lists would be equal as well, so the comparison below needs this to mean anything.
    EXPECT_FALSE(objects(first).empty());
    EXPECT_EQ(objects(again), objects(first));

    // Adds a ninth weapon to the table, which makes the kept scene out of date.
    testsupport::InstallTuning(R"({"weapons": {"laser": {"id": 8, "fireDelay": 0.1, "knockback": 0, "magazine": 50,
                                                 "enemyDamage": 4, "playerDamage": 1}}})");
    engine::Engine tuned;
    std::vector<std::string> lines;
    // The missing file serves as the probe here: the complaint that it cannot be read shows that
    // the library went back to disk and did not reuse the scene checked under the earlier tuning.
    EXPECT_FALSE(library.Build(tuned, 1, &lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), assets.Shown("scenes/arena1.json") + ": cannot read the file");
    EXPECT_EQ(tuned.ObjectCount(), 0u);
}

TEST_F(ShippedScenes, EveryTemplateFileReadsCleanly) {
    world::PictureCatalog pictures(kAssets / "pictures");
    world::TemplateLibrary templates(registry, kAssets / "templates", pictures);
    size_t count = 0;
    for (auto& file : std::filesystem::directory_iterator(kAssets / "templates")) {
        // Templates are looked up by file name without its extension: coin.json is asked for as
        // "coin".
        std::string name = file.path().stem().string();
        SCOPED_TRACE(name);
        const world::TemplateEntry* t = templates.Get(name);
        // Stops on a null entry before its problems are read below.
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->problems.empty()) << ::testing::PrintToString(t->problems.lines());
        ++count;
    }
    // Guards against an empty or wrong folder, where the loop would check nothing and the test
    // would pass. It is a lower bound, so adding templates does not break it.
    EXPECT_GE(count, 18u);
}

TEST_F(ShippedScenes, ArenasHaveASkinTriggerForEverySkinOfTheShop) {
    json menu = ReadFile(kAssets / "scenes/menu.json");
    // The menu's list of skin buttons sets how many skins there are, so a skin added to the shop
    // without a trigger in the arenas fails here.
    size_t skins = Component(Find(menu, "MenuController"), "MainMenuController")["skinsButton"].size();
    ASSERT_GE(skins, 4u);
    world::SceneLibrary library(registry, kAssets.string());
    // Scene 0 is the menu; the arenas are scenes 1 to 3.
    for (int arena = 1; arena <= 3; ++arena) {
        SCOPED_TRACE("arena " + std::to_string(arena));
        engine::Engine engine;
        ASSERT_TRUE(library.Build(engine, arena));
        auto* animator = engine.FindWithTag("Player")->Get<engine::Animator>();
        ASSERT_TRUE(animator);
        // Skin 0 is left out of the trigger check. With 4 skins, skinTrigger1 to skinTrigger3 must
        // exist.
        for (size_t i = 1; i < skins; ++i)
            EXPECT_TRUE(animator->anyState.count("skinTrigger" + std::to_string(i))) << i;
        // The trigger one past the last skin must be absent: with 4 skins, skinTrigger4 would be a
        // trigger that no shop button stands for.
        EXPECT_FALSE(animator->anyState.count("skinTrigger" + std::to_string(skins)));
    }
}

// One edit to a shipped file and the single line it must cause. For a template, scene has to be
// one whose check reaches that template, since templates are not built by themselves here.
struct ContractFault {
    const char* name;
    const char* file;  // the file changed
    std::function<void(json&)> change;
    int scene;               // the scene built
    const char* reportedIn;  // the file the line names
    std::string line;        // after "<file>: "
};

// Erasing by number relies on the order in the shipped files: component 8 of Player must be a
// SoundSource, and child 1 of Gun the laser origin. Reordering those files means updating these
// numbers. Erasing by text removes a key, as with the transitions of "skin2". In the price label
// row, erase(7) drops the last of 8 labels, hence "8 and 7" in the line.
const ContractFault kFaults[] = {
    {"player without its fifth sound source", "scenes/arena1.json",
     [](json& s) { Find(s, "Player")["components"].erase(8); }, 1, "scenes/arena1.json",
     "Player: the player needs at least 5 SoundSource components, has 4"},
    {"gun without its laser origin", "scenes/arena1.json", [](json& s) { Find(s, "Gun")["children"].erase(1); }, 1,
     "scenes/arena1.json", "Gun: the gun needs a child 1 (the laser origin)"},
    {"aim ray that stops at the player", "scenes/arena1.json",
     [](json& s) { Component(Find(s, "Player"), "PlayerController")["layer"].push_back("Player"); }, 1,
     "scenes/arena1.json", "Player: field 'layer' of PlayerController must not contain the player's own layer Player"},
    {"no jump from a skin", "scenes/arena1.json",
     [](json& s) { Component(Find(s, "Player"), "Animator")["transitions"].erase("skin2"); }, 1, "scenes/arena1.json",
     "Player: the player's Animator has no 'jumpTrigger' from skin state 'skin2'"},
    {"revive screen hidden at the start", "scenes/arena2.json",
     [](json& s) { Find(s, "HUD/RiseScreen")["active"] = false; }, 2, "scenes/arena2.json",
     "HUD/RiseScreen: tagged 'RiseScreen' but hidden at the start, and look-ups by tag find only shown objects "
     "(PlayerController looks it up at start-up)"},
    {"decline bound to the advert", "scenes/arena2.json",
     [](json& s) { Component(Find(s, "HUD/RiseScreen/Decline"), "Button")["onClick"]["operation"] = "RiseWithAd"; }, 2,
     "scenes/arena2.json",
     "HUD/RiseScreen: no button here is bound to PlayerController.Death on Player (a revive screen control)"},
    {"one spawn point", "scenes/arena3.json",
     [](json& s) { Component(Find(s, "Director"), "GameController")["enemieTransforms"] = {"SpawnPoints/Spawn1"}; }, 3,
     "scenes/arena3.json", "Director: field 'enemieTransforms' of GameController needs at least 2 entries, has 1"},
    {"menu without the feedback screen's tag", "scenes/menu.json",
     [](json& s) { Find(s, "UI/BugScreen").erase("tag"); }, 0, "scenes/menu.json",
     "no object tagged 'BugScreen' (MainMenuController looks it up at start-up)"},
    {"one price label short", "scenes/menu.json",
     [](json& s) { Component(Find(s, "MenuController"), "MainMenuController")["weaponsText"].erase(7); }, 0,
     "scenes/menu.json",
     "MenuController: fields 'weaponsButton' and 'weaponsText' of MainMenuController need equal lengths, have 8 and 7"},
    {"weapon button passing another id", "scenes/menu.json",
     [](json& s) { Component(Find(s, "UI/ShopScreen/GunsTab/Weapon3"), "Button")["onClick"]["argument"] = 2; }, 0,
     "scenes/menu.json",
     "UI/ShopScreen/GunsTab/Weapon3: entry 3 of weaponsButton must be bound to MainMenuController.WeaponsShop(3) on "
     "MenuController"},
    {"price that is no number", "scenes/menu.json",
     [](json& s) { Component(Find(s, "UI/ShopScreen/GunsTab/Weapon2/Price"), "Label")["text"] = "cheap"; }, 0,
     "scenes/menu.json",
     "UI/ShopScreen/GunsTab/Weapon2/Price: a price label of weaponsText shows \"cheap\"; a price is a whole number, "
     "or empty once owned"},
    {"coin without its value label", "templates/coin.json",
     [](json& t) { Find(t, "Coin/Value/Text").erase("components"); }, 1, "templates/coin.json",
     "Coin/Value/Text: template 'coin' (coin of EnemieController)'s value label needs a Label"},
    {"enemy that cannot see the player", "templates/enemy_b.json",
     [](json& t) { Component(Find(t, "EnemyB"), "EnemieControllerB")["layer"] = {"Environment"}; }, 2,
     "templates/enemy_b.json", "EnemyB: field 'layer' of EnemieControllerB must contain the player's layer Player"},
    {"kind A with four guns", "templates/enemy_a.json",
     [](json& t) { Component(Find(t, "EnemyA"), "EnemieController")["guns"].erase(4); }, 3, "templates/enemy_a.json",
     "EnemyA: field 'guns' of EnemieController needs 5 entries, has 4"},
    {"enemy bullet without a trail", "templates/enemy_bullet.json",
     [](json& t) { Find(t, "EnemyBullet")["components"].erase(3); }, 1, "templates/enemy_bullet.json",
     "EnemyBullet: template 'enemy_bullet' (bullet of EnemieController) needs a TrailRenderer"},
    {"explosion that is solid", "templates/explosion.json",
     [](json& t) { Component(Find(t, "Explosion"), "CircleCollider")["isTrigger"] = false; }, 1,
     "templates/explosion.json",
     "Explosion: template 'explosion' (explosion of BulletController) needs a trigger collider (isTrigger true)"},
};

TEST_F(ShippedScenes, ContractCheckNamesEachFault) {
    for (const ContractFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        // A new folder for each fault. A template changed by one row would otherwise stay changed
        // and add its line to the rows after it.
        AssetsFolder assets;
        for (auto folder : {"scenes", "templates", "pictures"}) assets.CopyFrom(kAssets, folder);
        // Parses the shipped file again for each row, so that edits to the same file do not pile
        // up.
        json j = ReadFile(kAssets / fault.file);
        fault.change(j);
        assets.Write(fault.file, j);

        world::SceneLibrary library(registry, assets.dir());
        engine::Engine engine;
        std::vector<std::string> lines;
        EXPECT_FALSE(library.Build(engine, fault.scene, &lines));
        // The contract check has to come out before anything is left in the engine, so a scene
        // that reads well but breaks a contract leaves it empty too.
        EXPECT_EQ(engine.ObjectCount(), 0u);
        // Compares the whole list, so a fault that draws a second line fails the row even when the
        // expected one is there.
        EXPECT_EQ(lines, std::vector<std::string>{assets.Shown(fault.reportedIn) + ": " + fault.line});
    }
}

// The scenes hold a gun picture for each weapon of the tuning table and a
// shop slot for at most each: a weapon added to the table alone, or one
// taken out, is named.
TEST_F(ShippedScenes, TheGunPicturesAndShopSlotsFollowTheTablesWeapons) {
    // A change to the tuning table, with the shipped files left as they are: here the scene is at
    // fault only because the table moved.
    struct Case {
        const char* overlay;
        int scene;
        std::string line;
    };
    // The scenes carry 8 gun pictures and 8 shop buttons. The first overlay adds a weapon, so 9
    // pictures are needed. The second takes "burst" out by setting it to null, which leaves 7
    // weapons and one button too many. Pictures must match the count exactly, while buttons may be
    // fewer, hence "1 to 7".
    const Case cases[] = {
        {R"({"weapons": {"laser": {"id": 8, "fireDelay": 0.1, "knockback": 0, "magazine": 50, "enemyDamage": 4,
                                  "playerDamage": 1}}})",
         1, "scenes/arena1.json: Player: field 'gunSprites' of PlayerController needs 9 entries, has 8"},
        {R"({"weapons": {"burst": null},
             "enemies": {"EnemieD": {"weapons": [{"weapon": "ak47", "reload": 1}], "shot": null, "burstGap": null}}})",
         0,
         "scenes/menu.json: MenuController: field 'weaponsButton' of MainMenuController needs 1 to 7 entries, has 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        // Must come before Build, which checks the scene against the table in force. The second
        // case expects 7 weapons and not 8, so its overlay has to apply to the base table and not
        // on top of the laser added by the first.
        testsupport::InstallTuning(c.overlay);
        world::SceneLibrary library(registry, kAssets.string());
        engine::Engine engine;
        std::vector<std::string> lines;
        EXPECT_FALSE(library.Build(engine, c.scene, &lines));
        ASSERT_EQ(lines.size(), 1u);
        // The library reads the source folder directly, so the line's beginning depends on where
        // that folder lies; only the part from "scenes/" on is compared.
        EXPECT_TRUE(lines.front().ends_with(c.line)) << lines.front();
    }
}

}  // namespace
