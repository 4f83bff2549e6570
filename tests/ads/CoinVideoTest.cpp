// The menu's coin video on the simulated network: it shows only once loaded,
// pays the configured amount rounded half to even when watched to its end,
// pays nothing when closed early, never revives anyone, and loads again after
// every close.
#include <cstdlib>
#include <optional>

#include "ads/AdsWorld.h"
#include "engine/ui/Button.h"
#include "game/menu/MainMenuController.h"
#include "world/ProgressStore.h"

using namespace adstest;
using world::ProgressStore;

namespace {

constexpr const char* kEarnCoins = "UI/MainMenuScreen/EarnCoins";

// Sets an environment variable for the life of a test, or clears it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CoinVideo, EarnCoinsDoesNothingUntilTheVideoHasLoadedThenShowsIt) {
    Config slow = Instant();
    slow.loadDelaySeconds = sdk::SimulatedAdNetwork::kMaxLoadDelaySeconds;
    AdsWorld w(slow);
    w.Load(0);

    w.Click(kEarnCoins);
    w.Settle();
    EXPECT_EQ(w.advert(), nullptr);
    EXPECT_FALSE(w.log.Contains("Coin ad started."));

    w.ads->SetLoadDelay(0);
    w.Settle();
    w.Click(kEarnCoins);
    ASSERT_NE(w.advert(), nullptr);
    EXPECT_EQ(w.advert()->kind(), sdk::AdOverlay::Kind::RewardedVideo);
    w.Settle();
    EXPECT_EQ(w.log.Count("Coin ad started."), 1u);

    // While the advert covers the menu, a click meant for the menu's button
    // lands on the advert and starts nothing.
    w.Click("UI/MainMenuScreen/Play");
    EXPECT_EQ(w.engine.ActiveSceneIndex(), 0);
}

TEST(CoinVideo, AWatchedVideoPaysTheConfiguredAmountRoundedHalfToEven) {
    struct Case {
        std::optional<std::string> amount;  // SLOWMO_AD_REWARD_AMOUNT
        int expected;
        bool complaint;  // a log line names the unusable value
    };
    const Case cases[] = {
        {std::nullopt, 130, false}, {"10", 130, false}, {"2.5", 122, false},
        {"3.5", 124, false},        {"ten", 130, true}, {"1e999", 130, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.value_or("(unset)"));
        ScopedVariable amount("SLOWMO_AD_REWARD_AMOUNT", c.amount);
        ScopedVariable delay("SLOWMO_AD_DELAY_MS", "0");
        engine::Log::Capture log;
        AdsWorld w(Config::FromEnvironment());
        EXPECT_EQ(log.Count("SLOWMO_AD_REWARD_AMOUNT=\"" + c.amount.value_or("") +
                            "\" is not a finite number; using 10."),
                  c.complaint ? 1u : 0u);
        ProgressStore::WriteInt("Coin", 120);
        w.Load(0);
        w.Settle();

        w.Click(kEarnCoins);
        ASSERT_NE(w.advert(), nullptr);
        EXPECT_EQ(w.advert()->countdownLabel().text(), "REWARD IN 5");
        // Settle runs a frame of its own: one frame short of the end here.
        w.Frame(FramesOf(w.advert()->remainingSeconds()) - 2);
        w.Settle();
        EXPECT_EQ(w.Coins(), 120) << "nothing before the countdown ends";
        EXPECT_FALSE(w.advert()->countdownHasEnded());
        w.Frame();
        w.Settle();
        EXPECT_EQ(w.Coins(), c.expected);
        EXPECT_TRUE(w.advert()->countdownHasEnded());
        EXPECT_EQ(w.advert()->countdownLabel().text(), "REWARD GRANTED");

        w.ClickCloseOnAdvert();
        w.Settle();
        w.Settle();
        EXPECT_EQ(w.advert(), nullptr);
        EXPECT_EQ(w.Coins(), c.expected) << "paid once";
        EXPECT_TRUE(w.ads->RewardedVideos().IsLoaded(kUnits.coinUnitId)) << "loads again after its close";
    }
}

TEST(CoinVideo, ClosingBeforeTheEndPaysNothingAndTheVideoLoadsAgain) {
    AdsWorld w;
    ProgressStore::WriteInt("Coin", 120);
    w.Load(0);
    w.Settle();
    w.Click(kEarnCoins);
    w.Frame(FramesOf(4.9));
    w.ClickCloseOnAdvert();
    w.Settle();
    w.Settle();
    EXPECT_EQ(w.advert(), nullptr);
    // Frames past the closed advert's countdown grant nothing late either.
    w.Frame(FramesOf(1));
    w.Settle();
    EXPECT_EQ(w.Coins(), 120);
    EXPECT_TRUE(w.ads->RewardedVideos().IsLoaded(kUnits.coinUnitId));

    w.Click(kEarnCoins);
    w.WatchToEnd();
    EXPECT_EQ(w.Coins(), 130) << "the next video pays in full";
}

std::string EarnCoinsCaption(const AdsWorld& w) {
    return w.Find(kEarnCoins)->Get<engine::Button>()->caption;
}

// Pressed before the next video has loaded (it loads again only once the
// last has closed), the button says why nothing shows, for a moment; once
// loaded, a press shows it.
TEST(CoinVideo, APressBeforeTheNextVideoHasLoadedSaysSo) {
    AdsWorld w;
    w.Load(0);
    w.Settle();
    const std::string caption = EarnCoinsCaption(w);
    w.Click(kEarnCoins);
    w.WatchToEnd();
    w.ads->SetLoadDelay(sdk::SimulatedAdNetwork::kMaxLoadDelaySeconds);
    w.ClickCloseOnAdvert();
    w.Settle();
    w.Settle();
    ASSERT_EQ(w.advert(), nullptr);

    w.Click(kEarnCoins);
    w.Settle();
    EXPECT_EQ(w.advert(), nullptr);
    EXPECT_EQ(EarnCoinsCaption(w), game::MainMenuController::kNoAdvertYet);
    w.Frame(FramesOf(game::MainMenuController::kNoAdvertYetSeconds) + 1);
    EXPECT_EQ(EarnCoinsCaption(w), caption);

    w.Click(kEarnCoins);
    EXPECT_EQ(EarnCoinsCaption(w), game::MainMenuController::kNoAdvertYet);
    w.ads->SetLoadDelay(0);
    w.Settle();
    w.Click(kEarnCoins);
    ASSERT_NE(w.advert(), nullptr);
    EXPECT_EQ(EarnCoinsCaption(w), caption);
}

TEST(CoinVideo, ALoadThatDoesNotFillLeavesTheButtonWithoutEffect) {
    ScopedVariable rate("SLOWMO_AD_FILL_RATE", "0");
    ScopedVariable delay("SLOWMO_AD_DELAY_MS", "0");
    AdsWorld w(Config::FromEnvironment());
    w.Load(0);
    w.Settle();
    EXPECT_FALSE(w.ads->RewardedVideos().IsLoaded(kUnits.coinUnitId));
    w.Click(kEarnCoins);
    w.Settle();
    EXPECT_EQ(w.advert(), nullptr);
    EXPECT_FALSE(w.log.Contains("Coin ad started."));
    EXPECT_EQ(EarnCoinsCaption(w), game::MainMenuController::kNoAdvertYet) << "it says why";
}

}  // namespace
