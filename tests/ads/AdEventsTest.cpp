// The simulated network as a network: events raised on its worker reach only
// their placement's handlers, on the main thread, in the order raised; the
// countdown runs on the real frame clock; one advert shows at a time; the ads
// service stays single across menu reloads; shutting down mid-advert is safe.
#include <chrono>
#include <functional>
#include <thread>

#include "ads/AdsWorld.h"
#include "game/services/AdController.h"
#include "sdk/simulated/AdOverlay.h"
#include "world/ProgressStore.h"

using namespace adstest;
using namespace std::chrono_literals;

namespace {

// A bare engine with the network and recording handlers on two placements.
struct Recorder {
    engine::Engine engine;
    std::shared_ptr<sdk::SimulatedAdNetwork> net = std::make_shared<sdk::SimulatedAdNetwork>(engine, Instant());
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;

    Recorder() {
        sdk::DrainAdEventsEachFrame(engine, net);
        for (std::string unit : {"a", "b"}) {
            sdk::RewardedVideoService::Handlers h;
            h.started = [this, unit] { Note(unit + " started"); };
            h.rewarded = [this, unit](const sdk::AdReward& r) {
                Note(unit + " rewarded " + r.type + " " + std::to_string(int(r.amount)));
            };
            h.closed = [this, unit] { Note(unit + " closed"); };
            net->RewardedVideos().AddPlacement(unit, std::move(h));
        }
    }
    void Note(std::string what) {
        seen.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    bool Settled() { return net->WaitUntilSettled(10s); }
    void Frames(int n) { engine.RunFrames(n, 1.0 / 60); }
};

TEST(AdEvents, RunOnTheMainThreadInTheOrderRaisedEachForItsOwnPlacement) {
    Recorder r;
    auto& videos = r.net->RewardedVideos();
    videos.Load({}, "a");
    videos.Load({}, "b");
    ASSERT_TRUE(r.Settled());
    ASSERT_TRUE(videos.IsLoaded("a"));
    ASSERT_TRUE(videos.IsLoaded("b"));

    // A paused game neither stretches nor freezes the countdown.
    r.engine.SetTimeScale(0);
    videos.Show("a");
    videos.Show("b");  // one advert at a time: "b" stays loaded for later
    EXPECT_TRUE(videos.IsLoaded("b"));
    ASSERT_TRUE(r.Settled());
    EXPECT_EQ(r.net->events().PendingCount(), 1u) << "raised off the main thread, waiting for it";
    EXPECT_TRUE(r.seen.empty());

    r.Frames(FramesOf(5) - 1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"a started"}));
    EXPECT_FALSE(r.net->overlay()->countdownHasEnded());
    r.Frames(1);
    ASSERT_TRUE(r.Settled());
    r.Frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"a started", "a rewarded coins 10"}));

    r.net->overlay()->Close();
    videos.Show("b");
    ASSERT_NE(r.net->overlay(), nullptr) << "the closed advert no longer counts as on screen";
    r.net->overlay()->Close();  // at once: started and closed, no reward
    ASSERT_TRUE(r.Settled());
    r.Frames(1);
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"a started", "a rewarded coins 10", "a closed", "b started", "b closed"}));
    for (std::thread::id id : r.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(AdEvents, AnInterstitialReportsItsCloseOnceAfterItsCountdown) {
    Recorder r;
    std::unique_ptr<sdk::Interstitial> ad = r.net->MakeInterstitial("i");
    int closes = 0;
    ad->SetClosedHandler([&] { ++closes; });
    ad->Show();
    EXPECT_EQ(r.net->overlay(), nullptr) << "not loaded yet";
    ad->Load({});
    ASSERT_TRUE(r.Settled());
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a shown advert is used up";
    sdk::AdOverlay* overlay = r.net->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->countdownLabel().text(), "CLOSE IN 5");
    overlay->Close();
    r.Frames(FramesOf(5) - 1);
    EXPECT_FALSE(overlay->closed());
    EXPECT_EQ(overlay->countdownLabel().text(), "CLOSE IN 1");
    r.Frames(1);
    EXPECT_EQ(overlay->countdownLabel().text(), "");
    overlay->Close();
    overlay->Close();
    ASSERT_TRUE(r.Settled());
    r.Frames(2);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(r.seen.empty()) << "the rewarded placements heard nothing";
}

TEST(AdEvents, ShuttingDownWithAnAdvertOnScreenAndALoadWaitingIsSafe) {
    engine::Engine e;
    auto net = std::make_shared<sdk::SimulatedAdNetwork>(e, Instant());
    auto& videos = net->RewardedVideos();
    videos.Load({}, "a");
    ASSERT_TRUE(net->WaitUntilSettled(10s));
    videos.Show("a");
    ASSERT_NE(net->overlay(), nullptr);
    engine::Ref<sdk::AdOverlay> overlay = net->overlay()->RefTo(net->overlay());
    std::unique_ptr<sdk::Interstitial> ad = net->MakeInterstitial("i");
    net->SetLoadDelay(sdk::SimulatedAdNetwork::kMaxLoadDelaySeconds);
    ad->Load({});
    net.reset();  // the worker ends at once, the hour-long load notwithstanding

    // The advert outlives its network: it counts down and closes, and what
    // it would raise goes nowhere.
    e.RunFrames(FramesOf(6), 1.0 / 60);
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->countdownHasEnded());
    overlay->Close();
    e.RunFrame(1.0 / 60);
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(ad->IsLoaded());
}

// On the frames, a load waits for the frames' own time, whatever the wall
// clock does, so that frames played again load on the same frame; and such a
// network gives a replay the recipe to make it again (the worker's gives none).
TEST(AdEvents, OnTheFramesALoadWaitsForTheFramesOwnTime) {
    engine::Engine e;
    Config config = Instant();
    config.loadDelaySeconds = 0.5;
    config.reward = {"gems", 3};
    auto net = std::make_shared<sdk::SimulatedAdNetwork>(e, config, sdk::SimulatedAdNetwork::Runs::OnFrames);
    net->RewardedVideos().Load({}, "a");
    e.RunFrames(4, 0.1);
    std::this_thread::sleep_for(600ms);  // past the delay on the wall clock
    e.RunFrame(0.05);
    EXPECT_FALSE(net->RewardedVideos().IsLoaded("a")) << "0.45 s of frames";
    e.RunFrame(0.05);
    EXPECT_TRUE(net->RewardedVideos().IsLoaded("a")) << "0.5 s of frames";

    std::string error;
    auto recipe = sdk::SimulatedAdNetwork::ReadRecipe(net->ReplayRecipe(kUnits), error);
    ASSERT_TRUE(recipe) << error;
    EXPECT_EQ(recipe->config.loadDelaySeconds, 0.5);
    EXPECT_EQ(recipe->config.reward.type, "gems");
    EXPECT_EQ(recipe->config.reward.amount, 3);
    EXPECT_EQ(recipe->units.coinUnitId, kUnits.coinUnitId);
    EXPECT_EQ(recipe->units.reviveUnitId, kUnits.reviveUnitId);
    EXPECT_TRUE(Recorder().net->ReplayRecipe(kUnits).is_null()) << "the worker's own clock cannot be replayed";
}

TEST(AdEvents, AMenuReloadKeepsOneServiceWithItsHandlers) {
    AdsWorld w;
    w.Load(0);
    w.Settle();
    game::AdController* service = game::AdController::LiveInstance();
    ASSERT_NE(service, nullptr);
    for (int scene : {1, 0, 2, 0, 0}) w.Load(scene);
    w.Settle();
    int services = 0;
    for (engine::SceneObject* o : w.engine.AllObjects()) services += o->Get<game::AdController>() != nullptr;
    EXPECT_EQ(services, 1);
    EXPECT_EQ(game::AdController::LiveInstance(), service);

    world::ProgressStore::WriteInt("Coin", 5);
    w.Click("UI/MainMenuScreen/EarnCoins");
    w.WatchToEnd();
    w.ClickCloseOnAdvert();
    w.Settle();
    EXPECT_EQ(w.Coins(), 15);
    EXPECT_EQ(w.log.Count("Coin ad started."), 1u);
}

}  // namespace

namespace {

// Two loads under way at different points, half of all loads filling: the
// network between two rounds, in the middle of a session.
struct HalfwayNetwork {
    engine::Engine engine;
    std::shared_ptr<sdk::SimulatedAdNetwork> net;
    std::unique_ptr<sdk::Interstitial> interstitial;
    HalfwayNetwork() {
        Config config = Instant();
        config.loadDelaySeconds = 0.5;
        config.fillRate = 0.5;
        config.seed = 11;
        net = std::make_shared<sdk::SimulatedAdNetwork>(engine, config, sdk::SimulatedAdNetwork::Runs::OnFrames);
        interstitial = net->MakeInterstitial("i");
    }
    // Which of the loads filled, as the frames go on.
    std::string Fills(int frames) {
        std::string fills;
        for (int f = 0; f < frames; ++f) {
            for (const char* unit : {"a", "b"})
                if (!net->RewardedVideos().IsLoaded(unit)) net->RewardedVideos().Load({}, unit);
            if (!interstitial->IsLoaded()) interstitial->Load({});
            // A shown advert empties its placement, so loads keep drawing.
            if (f % 3 == 0) {
                net->RewardedVideos().Show("a");
                if (sdk::AdOverlay* shown = net->overlay()) shown->Close();
            }
            engine.RunFrame(0.1);
            net->events().Drain();
            fills += net->RewardedVideos().IsLoaded("a") ? 'a' : '.';
            fills += net->RewardedVideos().IsLoaded("b") ? 'b' : '.';
            fills += interstitial->IsLoaded() ? 'i' : '.';
        }
        return fills;
    }
};

}  // namespace

// A recording of one round starts the network where the session had it:
// the same loads fill on the same frames as in the whole session.
TEST(AdEvents, ANetworkPutBackWhereASessionHadItFillsAsItWouldHave) {
    HalfwayNetwork session;
    session.Fills(17);
    nlohmann::json carried = session.net->CarriedState();
    ASSERT_FALSE(carried.is_null());
    std::string ahead = session.Fills(40);

    HalfwayNetwork round;  // a fresh network, made as a replay makes it
    EXPECT_NE(round.net->CarriedState(), carried);
    ASSERT_EQ(round.net->RestoreCarriedState(carried), "");
    EXPECT_EQ(round.net->CarriedState(), carried);
    EXPECT_EQ(round.Fills(40), ahead);

    // What cannot be put back is refused and leaves the network as it was.
    struct Case {
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {[](nlohmann::json& s) { s.erase("clock"); }, "must be {"},
        {[](nlohmann::json& s) { s["random"] = "7"; }, "must be {"},
        {[](nlohmann::json& s) { s["videos"]["a"]["loaded"] = 1; }, "must be {"},
        {[](nlohmann::json& s) { s["interstitials"].push_back(s["interstitials"][0]); }, "live adverts"},
    };
    for (const Case& c : cases) {
        HalfwayNetwork other;
        nlohmann::json before = other.net->CarriedState(), edited = carried;
        c.edit(edited);
        EXPECT_NE(other.net->RestoreCarriedState(edited).find(c.message), std::string::npos) << edited.dump();
        EXPECT_EQ(other.net->CarriedState(), before);
    }
    EXPECT_TRUE(Recorder().net->CarriedState().is_null()) << "the worker's own clock carries nothing";
}
