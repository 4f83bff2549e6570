// The main of every test program: GoogleTest with the global state put back
// before each test, so that no fixture has to remember to and no test sees
// what the one before left behind.
#include <gtest/gtest.h>

#include "world/ProgressStore.h"
#include "world/Settings.h"
#include "world/Tuning.h"

namespace {

class FreshGlobalState : public ::testing::EmptyTestEventListener {
    // Runs before the test's fixture is made, so its set-up still decides.
    void OnTestStart(const ::testing::TestInfo&) override {
        world::ProgressStore::Reset();
        world::Settings::Reset();
        world::Tuning::Reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGlobalState);
    return RUN_ALL_TESTS();
}
