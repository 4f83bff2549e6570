// A headless run on a disk that is full: the game plays, and the run's exit
// status says that its progress was not saved, so that no script takes it
// for a good run.
#include <gtest/gtest.h>

#include "app/App.h"
#include "engine/core/Log.h"
#include "support/FailingDisk.h"
#include "support/TempFolder.h"
#include "world/ProgressStore.h"

TEST(SaveFailure, AHeadlessRunWhoseLastSaveFailedExitsNonZero) {
    testsupport::TempFolder folder;
    const std::string data = folder / "data";
    ASSERT_TRUE(world::ProgressStore::Open(data + "/progress.db"));
    ASSERT_TRUE(world::ProgressStore::Close());

    testsupport::FailingDisk disk;
    disk.full = true;
    app::Options options;
    options.headless = true;
    options.frames = 30;
    options.seed = 7;
    options.scene = 1;
    options.dataDir = data;
    engine::Log::Capture log;
    EXPECT_EQ(app::App(options).Run(), 1);
    EXPECT_GT(disk.refusedWrites, 0);
    bool told = false;
    for (const auto& line : log.lines()) told |= line.find("they are lost") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(log.lines());
    world::ProgressStore::Reset();
}
