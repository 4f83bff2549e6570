/*
 * Stands in for an advertising service by keeping, for each placement, a slot that goes from idle
 * to loading to loaded and back to idle when the advert is shown. Placements, overlays and the
 * network meet in one Shared object: placements change slots under its mutex, and overlay
 * callbacks queue closures in it. One routine, Work, first runs the queued closures and then
 * finishes the loads that are due, driven either by a worker thread or by a hook at the end of
 * each engine frame. The frame mode keeps its own clock, so its slots, clock and random state can
 * be written to JSON and restored. The recipe functions do the same for the settings, checking
 * each value as it is read back.
 */
#include "sdk/simulated/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/simulated/AdOverlay.h"

namespace sdk {

using Clock = std::chrono::steady_clock;

namespace {

// Fractions of a clock tick are cut off, not rounded.
Clock::duration ToDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

constexpr double kLongestCountdownSeconds = 600;

// NaN needs its own branch because it compares false with both bounds and std::clamp would hand it
// back unchanged. With bounds 0 and 1 and fallback 1, -3 gives 0, infinity gives 1 and NaN gives
// 1.
double Within(double value, double lo, double hi, double fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

// Settings made in code are held to the same ranges as those read from the
// environment.
SimulatedAdNetwork::Config Sanitized(SimulatedAdNetwork::Config c) {
    c.loadDelaySeconds = Within(c.loadDelaySeconds, 0, SimulatedAdNetwork::kMaxLoadDelaySeconds, 0);
    c.fillRate = Within(c.fillRate, 0, 1, 1);
    // The fallback is read from a default Config, so a NaN countdown becomes 5 seconds for as long
    // as the header says 5.
    c.countdownSeconds = Within(c.countdownSeconds, 0, kLongestCountdownSeconds,
                                SimulatedAdNetwork::Config{}.countdownSeconds);
    return c;
}

}  // namespace

// What the worker, the placements and the adverts on screen share. The worker
// thread exists only while the network does; placements and adverts may
// outlive it and then find `stopping` set.
struct SimulatedAdNetwork::Shared {
    // Both flags false means idle: never requested, failed to fill, or already shown. The two are
    // never set together by Request and CompleteDueLoads, and `requestedAt` matters only while
    // `loading` is set.
    struct Slot {
        bool loading = false;
        bool loaded = false;
        Clock::time_point requestedAt{};
    };

    // `random` takes its seed from the member `config`, which works because `config` is declared
    // before it; swapping the two declarations would seed it from an unconstructed object.
    Shared(engine::Engine& e, Config c) : engine(e), config(Sanitized(std::move(c))), random(config.seed) {}

    // Main thread only.
    engine::Engine& engine;
    // Can yield null, so go through OverlayShowing before using it.
    engine::Ref<AdOverlay> overlay;

    // Everything below is guarded by `mutex`.
    std::mutex mutex;
    std::condition_variable wake;     // the worker: new work, a new delay, stop
    std::condition_variable settled;  // WaitUntilSettled
    Config config;
    engine::Random random;  // whose state text is the same from every library
    bool stopping = false;
    std::map<std::string, Slot> videos;
    std::map<uint64_t, Slot> interstitials;
    // Raises the closed event of each live interstitial, by id.
    std::map<uint64_t, std::function<void()>> interstitialClosers;
    // Incremented before use, so the first id is 1 and later ids are larger. The maps above
    // therefore iterate in order of creation, which the carried state depends on.
    uint64_t lastInterstitial = 0;
    // Events to raise on the worker, in the order they arose.
    std::deque<std::function<void()>> raises;

    // Any thread.
    void Post(std::function<void()> raise) {
        {
            // `stopping` is tested under the same lock as the push, so nothing can enter the queue
            // once the destructor has cleared it. The notification comes after the lock is
            // released, so the woken worker need not wait for it.
            std::lock_guard lock(mutex);
            if (stopping) return;
            raises.push_back(std::move(raise));
        }
        wake.notify_all();
    }

    // Under the lock: the wall clock, or on the frames their own time.
    Clock::time_point Now() const { return onFrames ? frameClock : Clock::now(); }
    // Starts at the clock's epoch and moves only in WorkOnFrame or when a state is restored, so it
    // owes nothing to the wall clock.
    Clock::time_point frameClock{};

    // Under the lock. A placement already loading or loaded stays as it is.
    void Request(Slot& slot) {
        // A repeated request must not restart the delay. A load that failed to fill left both
        // flags false, so it passes this test and can be tried again.
        if (slot.loading || slot.loaded) return;
        slot.loading = true;
        slot.requestedAt = Now();
    }

    // Called under the lock, once for each finished load. Rates of 0 and 1 return without drawing,
    // so they leave the random state where it was; a rate of 0.25 makes a draw that succeeds a
    // quarter of the time.
    bool Fills() {
        double rate = config.fillRate;
        if (rate >= 1) return true;
        if (rate <= 0) return false;
        return std::bernoulli_distribution(rate)(random);
    }

    // Under the lock: finishes the loads whose delay has passed; returns when
    // the next one is due.
    std::optional<Clock::time_point> CompleteDueLoads(Clock::time_point now) {
        std::optional<Clock::time_point> next;
        // The delay is read on each pass and not stored in the slot, which is how a change of
        // delay reaches loads already waiting. With a delay of 1.5 s, a load requested at 10 s is
        // reported as next due at 11.5 s by a pass at 11 s, and finished by a pass at 11.5 s.
        Clock::duration delay = ToDuration(config.loadDelaySeconds);
        auto visit = [&](Slot& slot) {
            if (!slot.loading) return;
            Clock::time_point due = slot.requestedAt + delay;
            if (due <= now) {
                slot.loading = false;
                // A load that does not fill just returns to idle; no event is raised for it.
                slot.loaded = Fills();
            } else if (!next || due < *next) {
                next = due;
            }
        };
        // Videos go first, by unit id, then interstitials by id. When several loads fall due in
        // one pass, this fixed order decides which one gets which random draw, so changing it
        // would change the outcome of a replay.
        for (auto& [unit, slot] : videos) visit(slot);
        for (auto& [id, slot] : interstitials) visit(slot);
        return next;
    }

    // Under the lock.
    bool Settled(Clock::time_point now) const {
        // A load whose delay is still running does not count as work, so the network can be
        // settled while slots are loading.
        if (!raises.empty()) return false;
        Clock::duration delay = ToDuration(config.loadDelaySeconds);
        auto due = [&](const Slot& s) { return s.loading && s.requestedAt + delay <= now; };
        for (auto& [unit, slot] : videos)
            if (due(slot)) return false;
        for (auto& [id, slot] : interstitials)
            if (due(slot)) return false;
        return true;
    }

    // Under the lock: what the worker does each time it wakes. Returns when
    // the next load is due.
    std::optional<Clock::time_point> Work() {
        // Raised under the lock, so a placement cannot end mid-event.
        while (!raises.empty()) {
            // The closure is taken off the queue before it runs. It runs with the mutex held, so
            // it must not call Post or anything else that locks the mutex, which is not recursive.
            auto raise = std::move(raises.front());
            raises.pop_front();
            raise();
        }
        std::optional<Clock::time_point> next = CompleteDueLoads(Now());
        // Notified on every pass, even an idle one; the waiter tests its own condition again once
        // it gets the lock.
        settled.notify_all();
        return next;
    }

    // Holds the mutex except while waiting. Since new work is also added under the mutex, it is
    // either seen by Work or followed by a notification that ends the wait, so no wake-up is lost.
    // An early or spurious wake only costs another pass.
    void RunWorker() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            std::optional<Clock::time_point> next = Work();
            if (next)
                wake.wait_until(lock, *next);
            else
                wake.wait(lock);
        }
    }

    // The same work on the main thread, once a frame.
    void WorkOnFrame() {
        std::lock_guard lock(mutex);
        if (stopping) return;
        // The clock moves before the work, so the frame just ended counts towards the delay. With
        // a delay of 1.5 s and frames of 0.5 s, a load requested during a frame completes at the
        // end of the third frame, counting that one.
        frameClock += ToDuration(engine.RealFrameTime());
        Work();
    }
    // Written only in the network's constructor, in the mode that starts no worker, so it may be
    // read without the lock.
    bool onFrames = false;

    // Main thread.
    bool OverlayShowing() const {
        AdOverlay* ad = overlay.get();
        // An overlay that has closed but still exists does not block the next show.
        return ad && !ad->closed();
    }

    // Main thread.
    void OpenOverlay(AdOverlay::Kind kind, AdOverlay::Events events) {
        double countdown;
        {
            // The countdown is copied out so that the mutex is free again when the overlay opens;
            // the overlay's callbacks end in Post, which locks it.
            std::lock_guard lock(mutex);
            countdown = config.countdownSeconds;
        }
        AdOverlay& ad = AdOverlay::Open(engine, kind, countdown, std::move(events));
        overlay = ad.RefTo(&ad);
    }
};

namespace {

using Shared = SimulatedAdNetwork::Shared;

// One interstitial placement, known to Shared by its id. It holds Shared by shared pointer, so its
// calls still work after the network is gone, though loads no longer complete then.
class SimulatedInterstitial : public Interstitial {
public:
    SimulatedInterstitial(AdEventQueue& events, std::string unitId, std::shared_ptr<Shared> shared)
        : Interstitial(events, std::move(unitId)), shared_(std::move(shared)) {
        std::lock_guard lock(shared_->mutex);
        id_ = ++shared_->lastInterstitial;
        // Indexing creates the idle slot. The other methods index the map the same way and count
        // on the entry existing until the destructor removes it.
        shared_->interstitials[id_];
        // Holds a bare `this`, which stays valid because the destructor removes the entry under
        // the lock that closers run under.
        shared_->interstitialClosers[id_] = [this] { RaiseClosed(); };
    }

    // Under the lock, so the worker never raises on a released advert: one
    // released since it was shown has nobody waiting for its close.
    ~SimulatedInterstitial() override {
        std::lock_guard lock(shared_->mutex);
        shared_->interstitials.erase(id_);
        shared_->interstitialClosers.erase(id_);
    }

    void Load(const AdRequest&) override {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->Request(shared_->interstitials[id_]);
        }
        // On the frames nobody waits on this, and the load is picked up by a later frame end.
        shared_->wake.notify_all();
    }

    bool IsLoaded() const override {
        std::lock_guard lock(shared_->mutex);
        return shared_->interstitials[id_].loaded;
    }

    void Show() override {
        if (shared_->OverlayShowing()) return;
        {
            std::lock_guard lock(shared_->mutex);
            Shared::Slot& slot = shared_->interstitials[id_];
            if (!slot.loaded) return;
            // A load serves one show; the placement must be loaded again before the next.
            slot.loaded = false;
        }
        // The overlay gets only a weak pointer, so an advert left on screen does not keep Shared
        // alive.
        std::weak_ptr<Shared> weak = shared_;
        AdOverlay::Events events;
        // Carries the id and not `this`, because the interstitial may be released while its advert
        // is on screen. The id is looked up when the event is raised, and a missing entry means
        // the event is dropped.
        events.closed = [weak, id = id_] {
            auto shared = weak.lock();
            if (!shared) return;
            // A bare pointer is enough, as the closure sits in the queue of the very object it
            // points to; a shared pointer there would make Shared keep itself alive. The lookup
            // takes no lock because Work already holds it.
            shared->Post([s = shared.get(), id] {
                if (auto it = s->interstitialClosers.find(id); it != s->interstitialClosers.end()) it->second();
            });
        };
        shared_->OpenOverlay(AdOverlay::Kind::Interstitial, std::move(events));
    }

private:
    std::shared_ptr<Shared> shared_;
    uint64_t id_ = 0;
};

// All rewarded placements in one service, with slots keyed by unit id and created by the first
// Load. Placements given the same id share one slot, and so one load.
class SimulatedVideos : public RewardedVideoService {
public:
    SimulatedVideos(AdEventQueue& events, std::shared_ptr<Shared> shared)
        : RewardedVideoService(events), shared_(std::move(shared)) {}

    void Load(const AdRequest&, const std::string& unitId) override {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->Request(shared_->videos[unitId]);
        }
        shared_->wake.notify_all();
    }

    bool IsLoaded(const std::string& unitId) const override {
        std::lock_guard lock(shared_->mutex);
        // Uses find so that asking about an unknown unit does not add a slot, which would then
        // show up in the carried state.
        auto it = shared_->videos.find(unitId);
        return it != shared_->videos.end() && it->second.loaded;
    }

    void Show(const std::string& unitId) override {
        if (shared_->OverlayShowing()) return;
        {
            std::lock_guard lock(shared_->mutex);
            auto it = shared_->videos.find(unitId);
            if (it == shared_->videos.end() || !it->second.loaded) return;
            it->second.loaded = false;
        }
        // Queued before the overlay opens, so the started event comes ahead of the reward and the
        // close. The bare `this` in these closures is sound because the network's destructor stops
        // all raising before it destroys this service.
        shared_->Post([this, unitId] { RaiseStarted(unitId); });
        // The events of an advert still on screen after the network has gone
        // find no worker and are dropped.
        std::weak_ptr<Shared> weak = shared_;
        AdOverlay::Events events;
        events.countdownEnded = [this, weak, unitId] {
            // The reward is read from the settings when the event is raised, under the lock, and
            // not when the show begins. Closing the advert raises no reward by itself.
            if (auto shared = weak.lock())
                shared->Post([this, s = shared.get(), unitId] { RaiseRewarded(unitId, s->config.reward); });
        };
        events.closed = [this, weak, unitId] {
            if (auto shared = weak.lock()) shared->Post([this, unitId] { RaiseClosed(unitId); });
        };
        shared_->OpenOverlay(AdOverlay::Kind::RewardedVideo, std::move(events));
    }

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(engine::Engine& engine, Config config, Runs runs)
    : shared_(std::make_shared<Shared>(engine, std::move(config))),
      videos_(std::make_unique<SimulatedVideos>(events(), shared_)) {
    if (runs == Runs::OnWorker) {
        // The thread can use a bare pointer because the destructor joins it while `shared_` still
        // holds the object.
        worker_ = std::thread([shared = shared_.get()] { shared->RunWorker(); });
        return;
    }
    shared_->onFrames = true;
    // The hook stays with the engine and may be called after the network is gone. The weak pointer
    // covers the case where Shared has gone too, and `stopping` the case where a placement still
    // keeps it alive.
    engine.AddFrameEndHook([weak = std::weak_ptr<Shared>(shared_)](engine::Engine&) {
        if (auto shared = weak.lock()) shared->WorkOnFrame();
    });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        std::lock_guard lock(shared_->mutex);
        // Set under the mutex, so a pass in progress finishes first and no other begins. Both this
        // and the join must come before the members are destroyed, since queued closures point
        // into `videos_`.
        shared_->stopping = true;
        shared_->raises.clear();
    }
    shared_->wake.notify_all();
    // On the frames no thread was started, so there is nothing to join.
    if (worker_.joinable()) worker_.join();
}

void SimulatedAdNetwork::Initialize(const std::string&) {
    std::lock_guard lock(shared_->mutex);
    const Config& c = shared_->config;
    // Adding 0.5 rounds to the nearest whole number: a rate of 0.29 times 100 falls just under 29
    // in floating point and would otherwise print as 28.
    engine::Log::Write("Adverts: simulated here; " + std::to_string(int(c.fillRate * 100 + 0.5)) +
                       "% of loads fill after " + std::to_string(int(c.loadDelaySeconds * 1000 + 0.5)) + " ms.");
}

std::unique_ptr<Interstitial> SimulatedAdNetwork::MakeInterstitial(const std::string& unitId) {
    return std::make_unique<SimulatedInterstitial>(events(), unitId, shared_);
}

RewardedVideoService& SimulatedAdNetwork::RewardedVideos() {
    return *videos_;
}

void SimulatedAdNetwork::SetLoadDelay(double seconds) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->config.loadDelaySeconds = Within(seconds, 0, kMaxLoadDelaySeconds, 0);
    }
    // The worker may be asleep until a time worked out from the old delay. Without this, cutting
    // 60 s to 0 would take effect only when the 60 s had run out.
    shared_->wake.notify_all();
}

bool SimulatedAdNetwork::WaitUntilSettled(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    // On the frames, what is due now is done now; the frames' clock stands.
    if (shared_->onFrames) {
        // The timeout plays no part here. A load with no delay completes at once, while one with
        // time left stays loading and the answer is still true, as it is not yet due.
        if (!shared_->stopping) shared_->Work();
        return shared_->Settled(shared_->Now());
    }
    // The wait releases the mutex, which lets the worker make its passes; the result is the
    // condition as it stands at the end.
    return shared_->settled.wait_for(lock, timeout, [&] { return shared_->Settled(Clock::now()); });
}

AdOverlay* SimulatedAdNetwork::overlay() const {
    return shared_->OverlayShowing() ? shared_->overlay.get() : nullptr;
}

namespace {

nlohmann::json SlotState(const Shared::Slot& slot) {
    // The time is a raw count of clock ticks; on the frames it is measured on the frame clock, so
    // it has meaning only together with the saved "clock".
    return {{"loading", slot.loading},
            {"loaded", slot.loaded},
            {"requestedAt", slot.requestedAt.time_since_epoch().count()}};
}

bool ReadSlot(const nlohmann::json& j, Shared::Slot& slot) {
    // Exactly three members, all of them named here, means none is unknown. The presence tests
    // must come before the lookups, because `[]` on a const object requires the key to exist. The
    // slot is written only once everything has passed.
    if (!j.is_object() || j.size() != 3 || !j.contains("loading") || !j["loading"].is_boolean() ||
        !j.contains("loaded") || !j["loaded"].is_boolean() || !j.contains("requestedAt") ||
        !j["requestedAt"].is_number_integer())
        return false;
    slot.loading = j["loading"].get<bool>();
    slot.loaded = j["loaded"].get<bool>();
    slot.requestedAt = Clock::time_point(Clock::duration(j["requestedAt"].get<int64_t>()));
    return true;
}

}  // namespace

nlohmann::json SimulatedAdNetwork::CarriedState() const {
    // An advert on screen and events still on their way have no form in the JSON, so a state is
    // given only when there are none; null tells the caller to ask at another time.
    if (!shared_->onFrames || shared_->OverlayShowing() ||
        const_cast<SimulatedAdNetwork*>(this)->events().PendingCount())
        return nullptr;
    std::lock_guard lock(shared_->mutex);
    if (!shared_->raises.empty()) return nullptr;

    nlohmann::json videos = nlohmann::json::object();
    for (const auto& [unit, slot] : shared_->videos) videos[unit] = SlotState(slot);
    // The live interstitials in the order they were made; their numbers differ in a replay.
    nlohmann::json interstitials = nlohmann::json::array();
    // Ids are left out, so restoring matches the slots by position alone.
    for (const auto& [id, slot] : shared_->interstitials) interstitials.push_back(SlotState(slot));
    return {{"random", shared_->random.State()},
            {"clock", shared_->frameClock.time_since_epoch().count()},
            {"videos", std::move(videos)},
            {"interstitials", std::move(interstitials)},
            {"lastInterstitial", shared_->lastInterstitial}};
}

// Returns an empty text on success and the reason otherwise. Everything is read into locals first,
// so a refused state leaves the network as it was.
std::string SimulatedAdNetwork::RestoreCarriedState(const nlohmann::json& state) {
    const std::string why =
        "the advert network's state must be {\"random\", \"clock\", \"videos\", "
        "\"interstitials\", \"lastInterstitial\"} as a recording writes it";
    if (!shared_->onFrames) return "the advert network is not on the frames";
    if (!state.is_object() || state.size() != 5) return why;
    for (const char* key : {"random", "clock", "videos", "interstitials", "lastInterstitial"})
        if (!state.contains(key)) return why;
    if (!state["random"].is_string() || !state["clock"].is_number_integer() || !state["videos"].is_object() ||
        !state["interstitials"].is_array() || !state["lastInterstitial"].is_number_unsigned())
        return why;
    engine::Random random;
    if (!random.SetState(state["random"].get<std::string>())) return why;
    std::map<std::string, Shared::Slot> videos;
    for (const auto& [unit, slot] : state["videos"].items())
        if (!ReadSlot(slot, videos[unit])) return why;
    std::vector<Shared::Slot> interstitials(state["interstitials"].size());
    for (size_t i = 0; i < interstitials.size(); ++i)
        if (!ReadSlot(state["interstitials"][i], interstitials[i])) return why;
    std::lock_guard lock(shared_->mutex);
    uint64_t last = state["lastInterstitial"].get<uint64_t>();
    // The live interstitials must match in number, and the id counter may not go back. With ids 1
    // and 3 alive and the counter at 3, a state with a counter of 2 would give the next
    // interstitial id 3, which is taken.
    if (interstitials.size() != shared_->interstitials.size() || last < shared_->lastInterstitial)
        return "the advert network's live adverts are not the recording's";
    shared_->random = random;
    shared_->frameClock = Clock::time_point(Clock::duration(state["clock"].get<int64_t>()));
    shared_->videos = std::move(videos);
    size_t i = 0;
    // The first recorded slot goes to the lowest live id and so on; the ids and closers themselves
    // stay as they are.
    for (auto& [id, slot] : shared_->interstitials) slot = interstitials[i++];
    shared_->lastInterstitial = last;
    return {};
}

// Gives the settings in force now, after clamping and any SetLoadDelay. The seed is the starting
// one; how far the draws have got is part of CarriedState.
nlohmann::json SimulatedAdNetwork::ReplayRecipe(const AdSettings& units) const {
    if (!shared_->onFrames) return nullptr;
    std::lock_guard lock(shared_->mutex);
    const Config& c = shared_->config;
    return {{"loadDelay", c.loadDelaySeconds},
            {"fillRate", c.fillRate},
            {"reward", {{"type", c.reward.type}, {"amount", c.reward.amount}}},
            {"countdown", c.countdownSeconds},
            {"seed", c.seed},
            {"units",
             {{"app", units.appId},
              {"interstitial", units.interstitialUnitId},
              {"coin", units.coinUnitId},
              {"revive", units.reviveUnitId}}}};
}

// Every setting is required, so a missing one is an error and never falls back to a Config
// default. `error` is written only on failure.
std::optional<SimulatedAdNetwork::Recipe> SimulatedAdNetwork::ReadRecipe(const nlohmann::json& j, std::string& error) {
    auto fail = [&](std::string why) {
        error = "\"ads\": " + why;
        return std::nullopt;
    };
    if (!j.is_object()) return fail("must be an object");
    Recipe r;
    auto number = [&](const char* key, double lo, double hi, double& out) -> bool {
        auto it = j.find(key);
        // Phrased as "not within" so that NaN is refused as well. Values out of range are refused
        // here and not clamped: a fill rate of 1.5 is an error, where the constructor would take
        // it as 1.
        if (it == j.end() || !it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) return false;
        out = it->get<double>();
        return true;
    };
    if (!number("loadDelay", 0, kMaxLoadDelaySeconds, r.config.loadDelaySeconds))
        return fail("\"loadDelay\" must be seconds from 0 to " + std::to_string(int(kMaxLoadDelaySeconds)));
    if (!number("fillRate", 0, 1, r.config.fillRate)) return fail("\"fillRate\" must be from 0 to 1");
    if (!number("countdown", 0, kLongestCountdownSeconds, r.config.countdownSeconds))
        return fail("\"countdown\" must be seconds from 0 to " + std::to_string(int(kLongestCountdownSeconds)));
    auto seed = j.find("seed");
    // Parsed text such as 7 passes, while -1 and 7.0 do not count as unsigned.
    if (seed == j.end() || !seed->is_number_unsigned()) return fail("\"seed\" must be a whole number from 0");
    r.config.seed = seed->get<uint64_t>();
    auto reward = j.find("reward");
    if (reward == j.end() || !reward->is_object() || !reward->contains("type") || !(*reward)["type"].is_string() ||
        !reward->contains("amount") || !(*reward)["amount"].is_number() ||
        !std::isfinite((*reward)["amount"].get<double>()))
        return fail("\"reward\" must be {\"type\": text, \"amount\": number}");
    r.config.reward = {(*reward)["type"].get<std::string>(), (*reward)["amount"].get<double>()};
    auto units = j.find("units");
    const char* unitKeys[] = {"app", "interstitial", "coin", "revive"};
    // Matched to `unitKeys` by position, so the two arrays must keep the same order.
    std::string* unitFields[] = {&r.units.appId, &r.units.interstitialUnitId, &r.units.coinUnitId,
                                 &r.units.reviveUnitId};
    if (units == j.end() || !units->is_object()) return fail("\"units\" must be an object of identifiers");
    for (int i = 0; i < 4; ++i) {
        auto it = units->find(unitKeys[i]);
        if (it == units->end() || !it->is_string())
            return fail(std::string("\"units\" must hold the text \"") + unitKeys[i] + "\"");
        *unitFields[i] = it->get<std::string>();
    }
    // Only the top level is checked for unknown keys; extra ones inside "reward" or "units" are
    // ignored.
    for (auto& [key, value] : j.items())
        if (key != "loadDelay" && key != "fillRate" && key != "reward" && key != "countdown" && key != "seed" &&
            key != "units")
            return fail("unknown key \"" + key + "\"");
    return r;
}

AdSettings SimulatedAdNetwork::WithDesktopIds(AdSettings settings) {
    // An identifier that is already set is kept: an empty coin unit becomes "desktop-coin" while a
    // revive unit of "x" stays "x".
    auto fill = [](std::string& id, const char* desktop) {
        if (id.empty()) id = desktop;
    };
    fill(settings.appId, "desktop-app");
    fill(settings.interstitialUnitId, "desktop-interstitial");
    fill(settings.coinUnitId, "desktop-coin");
    fill(settings.reviveUnitId, "desktop-revive");
    return settings;
}

}  // namespace sdk
