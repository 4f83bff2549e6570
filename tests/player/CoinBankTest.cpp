// The round's coins banked before the round ends (the browser does it when
// the page is hidden or closed): each bank stores the balance held, and the
// round's end after it stores the balance again, never a coin twice.
#include <gtest/gtest.h>

#include <vector>

#include "player/PlayerScene.h"
#include "world/ProgressStore.h"

using playertest::PlayerScene;
using world::ProgressStore;

namespace {

struct Step {
    enum Kind { Pick, Bank, CoinRevive } kind;
    int coins = 0;  // the picked coin's label
};

enum class End { None, Death, Left };

struct Case {
    const char* name;
    int stored;  // before the round
    std::vector<Step> steps;
    End end;
    int storedAfter;
};

const Case kCases[] = {
    {"banked mid-round, then the round ends in death",
     40,
     {{Step::Pick, 5}, {Step::Bank}, {Step::Pick, 7}},
     End::Death,
     52},
    {"banked again and again, then left through the menu",
     40,
     {{Step::Pick, 5}, {Step::Bank}, {Step::Bank}, {Step::Pick, 9}, {Step::Bank}},
     End::Left,
     54},
    {"banked, then the program is ended", 40, {{Step::Pick, 1}, {Step::Bank}}, End::None, 41},
    {"a coin revive paid between two banks",
     600,
     {{Step::Pick, 5}, {Step::Bank}, {Step::CoinRevive}, {Step::Bank}, {Step::Pick, 7}},
     End::Death,
     112},
};

}  // namespace

TEST(CoinBank, TheStoreHoldsTheBalanceAtEachBankAndEveryCoinOnceAtTheEnd) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgressStore::Reset();
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("Coin", c.stored);
        s.Frame();
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Pick: s.Enter(s.Coin(std::to_string(step.coins), {50, 50, 0})); break;
                case Step::CoinRevive:
                    s.controller->PlayerHit(100);
                    s.controller->RiseWithCoin();
                    ASSERT_EQ(s.controller->hp, 50);
                    break;
                case Step::Bank:
                    s.controller->BankCoins();
                    EXPECT_EQ(ProgressStore::ReadInt("Coin"), s.controller->coin);
                    break;
            }
            s.Frame();
        }
        if (c.end == End::Death) s.controller->Death();
        if (c.end == End::Left) {
            s.engine.Remove(*s.player);
            s.Frame();
        }
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.storedAfter);
    }
}
