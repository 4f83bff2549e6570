// Every key the game leaves in the store is one of the declared keys, with
// its declared kind, or a member of a declared family ("Weapon3"): a key
// spelt another way somewhere would read 0 and pass unseen everywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "game/director/GameController.h"
#include "game/menu/MainMenuController.h"
#include "tools/Autopilot.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace {

namespace contract = world::contract;
namespace key = world::contract::key;
using world::ProgressStore;

constexpr double kFrame = 1.0 / 60.0;
constexpr uint64_t kSeed = 5;

// The size test rejects a bare prefix, so the index has at least one character when its first one
// is read below. The index must be plain decimal without a leading zero: "Weapon0" and "Weapon10"
// pass, while "Weapon", "Weapon03" and "Weapon3a" fail.
bool IsFamilyMember(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    std::string_view index = name.substr(prefix.size());
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold for a non-ASCII byte.
    bool digits = std::all_of(index.begin(), index.end(), [](char c) { return std::isdigit(uint8_t(c)); });
    return digits && (index == "0" || index[0] != '0');
}

bool IsFamilyMember(std::string_view name) {
    return IsFamilyMember(name, key::kWeaponPrefix) || IsFamilyMember(name, key::kSkinPrefix);
}

TEST(StoreKeys, DeclaredKeysAreDistinctAndNoneLooksLikeAFamilyMember) {
    // One set spans both lists, so a name declared as an integer and again as text is caught too.
    // The kind check in the next test relies on that.
    std::set<std::string_view> seen;
    for (auto list :
         {std::span<const std::string_view>(key::kIntKeys), std::span<const std::string_view>(key::kTextKeys)})
        for (std::string_view k : list) {
            EXPECT_TRUE(seen.insert(k).second) << k << " is declared twice";
            EXPECT_FALSE(IsFamilyMember(k)) << k << " collides with a family";
        }
    EXPECT_EQ(key::Weapon(3), "Weapon3");
    EXPECT_EQ(key::Skin(10), "Skin10");
}

TEST(StoreKeys, WhatTheGameWritesIsDeclared) {
    engine::Log::SetQuiet(true);
    engine::ComponentRegistry registry;
    game::RegisterAllComponents(registry);
    world::SceneLibrary scenes(registry, world::FindAssetsDir());
    engine::Engine e(kSeed);
    scenes.InstallInto(e);
    e.AddFrameEndHook(engine::UpdateRenderState);
    tools::Autopilot pilot(kSeed);
    // The input hook is installed before the menu runs but stays idle until this turns true, so
    // the autopilot does not drive while the shop is exercised.
    bool piloting = false;
    e.SetInputHook([&](engine::Engine& en) {
        if (piloting) pilot.Drive(en);
    });
    // The balance is set before the menu scene loads, so the purchases below start with coins to
    // spend.
    ProgressStore::WriteInt(key::Coin, 1000000);
    ASSERT_TRUE(e.LoadSceneNow(contract::kMenuScene));
    e.RunFrame(kFrame);
    game::MainMenuController* menu = nullptr;
    for (engine::SceneObject* o : e.AllObjects())
        if (auto* m = o->Get<game::MainMenuController>()) menu = m;
    ASSERT_NE(menu, nullptr);
    // Every purchase and choice the shop offers.
    for (int id = 0; id < int(world::Tuning::Current().weapons.size()); ++id) menu->WeaponsShop(id);
    for (int id = 0; id < 4; ++id) menu->SkinsShop(id);
    for (int item = 9; item <= 14; ++item) menu->ShopItem(item);
    // Two minutes in each arena: rounds with deaths, the mute switch, the results.
    piloting = true;
    for (int arena = contract::kFirstArena; arena <= contract::kLastArena; ++arena) {
        ASSERT_TRUE(e.LoadSceneNow(arena));
        // The search is repeated after each load, because the director to mute is an object of the
        // arena just loaded.
        for (engine::SceneObject* o : e.AllObjects())
            if (auto* director = o->Get<game::GameController>()) director->Mute();
        e.RunFor(120);
    }

    // The store is not reset between the menu and the arenas, so one snapshot covers the keys left
    // by both.
    for (const auto& [name, value] : ProgressStore::Snapshot()) {
        bool isInt = std::holds_alternative<int32_t>(value);
        bool declaredInt = std::find(key::kIntKeys.begin(), key::kIntKeys.end(), name) != key::kIntKeys.end();
        bool declaredText = std::find(key::kTextKeys.begin(), key::kTextKeys.end(), name) != key::kTextKeys.end();
        EXPECT_TRUE(declaredInt || declaredText || IsFamilyMember(name)) << "undeclared key " << name;
        // Text is accepted just for names in the text list, so a family member such as "Skin1" has
        // to hold an integer.
        EXPECT_EQ(isInt, !declaredText) << name << " holds the wrong kind";
    }
    // The rounds ended and the families were written.
    EXPECT_GT(ProgressStore::ReadInt(key::HighScore), 0);
    // A run that wrote no family key would still pass the loop above, so these reads make sure
    // there was something to check.
    EXPECT_EQ(ProgressStore::ReadInt(key::Weapon(1)), 1);
    EXPECT_EQ(ProgressStore::ReadInt(key::Skin(1)), 1);
}

}  // namespace
