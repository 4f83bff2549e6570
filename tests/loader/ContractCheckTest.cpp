// The contract check on small fixtures: what the code looks up must be
// there and shown, and kinds the code needs must be registered.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "loader/LoaderKit.h"
#include "world/SceneLibrary.h"

namespace {

using loadertest::HasLine;

// A menu that lacks the feedback screen and hides the shop (and with it the
// weapons page) at the start.
constexpr const char* kMenu = R"({"format": 1, "name": "menu", "index": 0, "objects": [
  {"name": "Ads", "tag": "AdController"},
  {"name": "Board", "tag": "LeaderboardController"},
  {"name": "UI", "children": [
    {"name": "Main", "tag": "MainMenuScreen"},
    {"name": "Shop", "tag": "ShopScreen", "active": false, "children": [
      {"name": "Guns", "tag": "GunsTab"},
      {"name": "Bullets", "tag": "BulletsTab"},
      {"name": "Powerups", "tag": "PowerupsTab"},
      {"name": "Skins", "tag": "SkinTab"}]},
    {"name": "HowTo", "tag": "HowToPlayScreen"}]}]})";

// Builds the menu fixture and compares the collected problems with exact messages. One build has
// to report every problem, not just the first, because all the lines are looked for in the same
// list.
TEST(ContractCheck, LooksUpByTagFindOnlyShownObjects) {
    engine::ComponentRegistry registry;
    loadertest::RegisterTestKinds(registry);
    loadertest::AssetsFolder assets;
    assets.Write("scenes/menu.json", std::string(kMenu));
    world::SceneLibrary library(registry, assets.dir());
    engine::Engine engine;
    std::vector<std::string> lines;

    EXPECT_FALSE(library.Build(engine, 0, &lines));
    // A refused scene leaves nothing behind in the engine.
    EXPECT_EQ(engine.ObjectCount(), 0u);
    std::string file = assets.Shown("scenes/menu.json");
    // Ends the messages about look-ups by tag; those about component kinds have their own wording.
    const std::string lookedUp = " (MainMenuController looks it up at start-up)";
    EXPECT_TRUE(HasLine(lines, file + ": no object tagged 'BugScreen'" + lookedUp));
    EXPECT_TRUE(HasLine(lines, file +
                                   ": UI/Shop: tagged 'ShopScreen' but hidden at the start, and look-ups by tag "
                                   "find only shown objects" +
                                   lookedUp));
    // Guns is not switched off itself. It is hidden because its parent Shop is inactive, so the
    // check has to take ancestors into account.
    EXPECT_TRUE(HasLine(lines, file +
                                   ": UI/Shop/Guns: tagged 'GunsTab' but hidden at the start, and look-ups by "
                                   "tag find only shown objects" +
                                   lookedUp));
    // The fixture does have an object tagged 'AdController', but a tag does not stand in for a
    // registered component kind.
    EXPECT_TRUE(HasLine(lines, file + ": component kind 'AdController' is not registered, and the code needs it"));
    EXPECT_TRUE(
        HasLine(lines, file + ": component kind 'MainMenuController' is not registered, and the code needs it"));
    // That screen is present and shown, so no line may name it. The quotes are part of the search,
    // which makes it match the whole tag only.
    for (auto& line : lines) EXPECT_EQ(line.find("'MainMenuScreen'"), std::string::npos) << line;
}

// The same check on scene 1, whose scene and template files are copied from the test data into a
// fresh assets folder.
TEST(ContractCheck, ArenaNeedsWhatThePlayerLooksUp) {
    engine::ComponentRegistry registry;
    loadertest::RegisterTestKinds(registry);
    loadertest::AssetsFolder assets;
    assets.CopyFrom(std::filesystem::path(SLOWMO_TEST_DATA) / "loader" / "arena", "scenes");
    assets.CopyFrom(std::filesystem::path(SLOWMO_TEST_DATA) / "loader" / "arena", "templates");
    world::SceneLibrary library(registry, assets.dir());
    engine::Engine engine;
    std::vector<std::string> lines;

    EXPECT_FALSE(library.Build(engine, 1, &lines));
    std::string file = assets.Shown("scenes/arena1.json");
    EXPECT_TRUE(HasLine(lines, file + ": no object tagged 'Gun' (PlayerController looks it up at start-up)"));
    // This message names no component that does the look-up: the arena as a whole needs at least
    // one such object.
    EXPECT_TRUE(
        HasLine(lines, file + ": no shown object tagged 'Enviroment': the arena has no floor, walls or platforms"));
    EXPECT_TRUE(HasLine(lines, file + ": component kind 'PlayerController' is not registered, and the code needs it"));
    // The player itself is found, so it must not be reported. The closing quote keeps longer names
    // such as 'PlayerController' from matching.
    for (auto& line : lines) EXPECT_EQ(line.find("tagged 'Player'"), std::string::npos) << line;
}

}  // namespace
