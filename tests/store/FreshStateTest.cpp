// The test programs' own guarantees: every test starts from an empty store
// and the default settings whatever the test before it did, and a temporary
// folder that cannot be made stops the test instead of handing out paths at
// the filesystem's root.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/TempFolder.h"
#include "world/ProgressStore.h"
#include "world/Settings.h"

using world::ProgressStore;
using world::Settings;

namespace {

// The two run in this order: the first leaves progress and a setting behind.
TEST(FreshState, AFirstTestLeavesProgressAndASettingBehind) {
    ProgressStore::WriteInt("Coin", 250);
    ProgressStore::WriteText("CurrentBullet", "explosionBullet");
    Settings::Set(Settings::Flag::ShowFrameRate, !Settings::Get(Settings::Flag::ShowFrameRate));
    SUCCEED();
}

TEST(FreshState, TheNextTestStartsFromAnEmptyStoreAndTheDefaultSettings) {
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 0);
    EXPECT_EQ(ProgressStore::ReadText("CurrentBullet"), "");
    EXPECT_TRUE(ProgressStore::Snapshot().empty());
    bool changed = Settings::Get(Settings::Flag::ShowFrameRate);
    Settings::Reset();
    EXPECT_EQ(changed, Settings::Get(Settings::Flag::ShowFrameRate));
}

TEST(FreshState, AFolderThatCannotBeMadeStopsTheTest) {
    EXPECT_THROW(testsupport::TempFolder("no-such-folder/inside"), std::runtime_error);
    testsupport::TempFolder made("slowmo-fresh");
    EXPECT_FALSE(made.path().empty());
}

}  // namespace
