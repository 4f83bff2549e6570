// What the shop shows about what cannot be had: items the balance or the
// health budget cannot pay are greyed (and follow the balance and the budget
// as they change), and pressing one says why, with the amount missing or the
// health left; the next thing that works clears it.
#include "menu/MenuFixture.h"

using world::ProgressStore;
using namespace menutest;

namespace {

class ShopRefusal : public MenuTest {
protected:
    void LaunchWithCoins(int coins) {
        ProgressStore::WriteInt("Coin", coins);
        Launch();  // weapons "", 100, 300, 500; skins "", 200, 400
    }
};

}  // namespace

TEST_F(ShopRefusal, WhatTheBalanceCannotPayIsGreyed) {
    struct Case {
        int coins;
        std::set<std::string> dimmed;
    };
    const Case cases[] = {
        {0, {"weapon1", "weapon2", "weapon3", "skin1", "skin2"}},
        {100, {"weapon2", "weapon3", "skin1", "skin2"}},
        {299, {"weapon2", "weapon3", "skin2"}},
        {500, {}},
    };
    for (const Case& c : cases) {
        ProgressStore::Reset();
        LaunchWithCoins(c.coins);
        EXPECT_EQ(scene.Dimmed(), c.dimmed) << c.coins << " coins";
    }
    // Coins earned while the shop is open lift the grey on the next frame;
    // an owned item is never greyed.
    ProgressStore::Reset();
    LaunchWithCoins(100);
    scene.menu->WeaponsShop(1);
    ProgressStore::WriteInt("Coin", 400);
    Frame();
    EXPECT_EQ(scene.Dimmed(), (std::set<std::string>{"weapon3"}));
}

TEST_F(ShopRefusal, PressingWhatCannotBeBoughtSaysHowManyCoinsAreMissing) {
    LaunchWithCoins(120);
    enum Shop { Weapons, Skins };
    struct Press {
        Shop shop;
        int slot;
        std::string message;
    };
    const Press presses[] = {
        {Weapons, 3, "Not Enough Coins: 380 More"}, {Skins, 2, "Not Enough Coins: 280 More"},
        {Weapons, 2, "Not Enough Coins: 180 More"}, {Weapons, 1, ""},  // bought: the refusal goes
        {Skins, 1, "Not Enough Coins: 180 More"},   {Skins, 0, ""},    // an owned skin chosen
    };
    // A plain switch, not a table of member pointers: g++ 12's sanitizer
    // misreads a call through one as a bad object.
    for (const Press& p : presses) {
        if (p.shop == Weapons)
            scene.menu->WeaponsShop(p.slot);
        else
            scene.menu->SkinsShop(p.slot);
        EXPECT_EQ(scene.shopMessage->text(), p.message) << "slot " << p.slot;
    }
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 20);
    // Another tab, or leaving the shop, starts without the last refusal.
    scene.menu->WeaponsShop(3);
    scene.menu->SkinsTab();
    EXPECT_EQ(scene.shopMessage->text(), "");
    scene.menu->WeaponsShop(3);
    scene.menu->Back();
    EXPECT_EQ(scene.shopMessage->text(), "");
}

TEST_F(ShopRefusal, TheHealthBudgetGreysAndSaysTheHealthLeft) {
    Launch();
    struct Step {
        int item;
        std::set<std::string> dimmed;  // after the next frame
        std::string message;
    };
    const Step steps[] = {
        {12, {"explosionBullet"}, ""},  // regeneration: 50 left, the bullet would leave 0
        {14, {"explosionBullet"}, "Not Enough Health: 50 HP Left"},
        {10, {"explosionBullet"}, ""},  // double jump: 30 left
        {14, {"explosionBullet"}, "Not Enough Health: 30 HP Left"},
        {13, {}, ""},         // regeneration given back: 80 left
        {14, {"regen"}, ""},  // exploding bullet: 30 left
        {12, {"regen"}, "Not Enough Health: 30 HP Left"},
        {11, {"regen"}, ""},  // single jump: 50 left, regeneration would leave 0
    };
    for (const Step& s : steps) {
        scene.menu->ShopItem(s.item);
        EXPECT_EQ(scene.shopMessage->text(), s.message) << "item " << s.item;
        Frame();
        std::set<std::string> dimmed;
        for (const char* b : {"doubleJump", "regen", "explosionBullet"})
            if (scene.buttons.at(b)->dimmed) dimmed.insert(b);
        EXPECT_EQ(dimmed, s.dimmed) << "item " << s.item;
    }
}
