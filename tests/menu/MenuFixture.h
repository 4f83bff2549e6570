#pragma once
// A main menu scene built in code: the menu object with its click sound, the
// eight screens and tab pages, every button, label and image the menu
// uses, the leaderboard service, and an ads service over a scripted network.
// Game services and the progress store are replaced by test doubles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "game/menu/MainMenuController.h"
#include "game/services/AdController.h"
#include "game/services/LeaderboardController.h"
#include "sdk/AdNetwork.h"
#include "sdk/GameServices.h"
#include "world/ProgressStore.h"

namespace menutest {

// Records what the game asked of the game services; sign-in completes at the
// next dispatch.
class RecordingGameServices : public sdk::GameServices {
public:
    struct Report {
        int64_t score;
        std::string leaderboardId;
    };
    int activations = 0;
    int signIns = 0;
    int screensOpened = 0;
    std::vector<Report> reports;

    void Activate() override { ++activations; }
    LocalUser localUser() const override { return {"tester", false}; }
    void SignIn(Completion done) override {
        ++signIns;
        if (done) pending_.push_back([done] { done(true); });
    }
    void ReportScore(int64_t score, const std::string& id, Completion done) override {
        reports.push_back({score, id});
        if (done) pending_.push_back([done] { done(true); });
    }
    void ShowLeaderboardScreen() override { ++screensOpened; }
    void DispatchPending() override {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& f : due) f();
    }

private:
    std::vector<std::function<void()>> pending_;
};

// An ads network whose coin video the test loads and plays by hand.
class ScriptedAdNetwork : public sdk::AdNetwork {
public:
    class Videos : public sdk::RewardedVideoService {
    public:
        explicit Videos(sdk::AdEventQueue& q) : RewardedVideoService(q) {}
        std::set<std::string> loaded;
        std::vector<std::string> shown;
        void Load(const sdk::AdRequest&, const std::string&) override {}
        bool IsLoaded(const std::string& unit) const override { return loaded.count(unit) > 0; }
        void Show(const std::string& unit) override {
            if (!IsLoaded(unit)) return;
            shown.push_back(unit);
            loaded.erase(unit);
            RaiseStarted(unit);
            RaiseRewarded(unit, rewardAmount);
            RaiseClosed(unit);
        }
        sdk::AdReward rewardAmount{"coins", 150};
    };
    class NoInterstitial : public sdk::Interstitial {
    public:
        NoInterstitial(sdk::AdEventQueue& q, std::string unit) : Interstitial(q, std::move(unit)) {}
        void Load(const sdk::AdRequest&) override {}
        bool IsLoaded() const override { return false; }
        void Show() override {}
    };

    ScriptedAdNetwork() : videos(std::make_unique<Videos>(events())) {}
    void Initialize(const std::string&) override {}
    std::unique_ptr<sdk::Interstitial> MakeInterstitial(const std::string& unit) override {
        return std::make_unique<NoInterstitial>(events(), unit);
    }
    sdk::RewardedVideoService& RewardedVideos() override { return *videos; }
    std::unique_ptr<Videos> videos;
};

inline const sdk::AdSettings kAdSettings{"app", "interstitial", "coins", "revive"};

struct MenuOptions {
    std::vector<std::string> weaponPrices{"", "100", "300", "500"};
    std::vector<std::string> skinPrices{"", "200", "400"};
    std::vector<std::string> backgrounds{"background_menu1", "background_menu2"};
    int leaderboards = 1;
};

// Pointers into one built menu scene; valid while that scene lives.
struct MenuScene {
    game::MainMenuController* menu = nullptr;
    std::map<std::string, engine::SceneObject*> screens;  // by tag
    std::map<std::string, engine::Button*> buttons;       // by field name; "weapon1", "skin2"
    std::vector<engine::Label*> weaponLabels;
    std::vector<engine::Label*> skinLabels;
    engine::Label* highscoreText = nullptr;
    engine::Label* coinText = nullptr;
    engine::Label* coinText2 = nullptr;
    engine::Label* thanksText = nullptr;
    engine::Label* shopMessage = nullptr;
    engine::Image* mainMenuBackground = nullptr;
    engine::Image* shopBackground = nullptr;
    engine::TextField* bodyText = nullptr;
    std::vector<engine::SceneObject*> leaderboards;

    bool Shown(const std::string& tag) const { return screens.at(tag)->activeSelf(); }
    bool Enabled(const std::string& button) const { return buttons.at(button)->interactable; }
    std::set<std::string> Dimmed() const {
        std::set<std::string> out;
        for (auto& [name, b] : buttons)
            if (b->dimmed) out.insert(name);
        return out;
    }
    std::set<std::string> Disabled() const {
        std::set<std::string> out;
        for (auto& [name, b] : buttons)
            if (!b->interactable) out.insert(name);
        return out;
    }
};

inline const char* kScreenTags[] = {"MainMenuScreen", "ShopScreen", "HowToPlayScreen", "BugScreen",
                                    "GunsTab",        "BulletsTab", "PowerupsTab",     "SkinTab"};

MenuScene BuildMenu(engine::Engine& e, const MenuOptions& options = {});

// One engine running the menu scene (build index 0), with the doubles
// installed and the store emptied.
class MenuTest : public ::testing::Test {
protected:
    MenuTest();
    ~MenuTest() override;
    // Builds the menu as scene 0 (again, when called twice) and runs its
    // first frame.
    void Launch(const MenuOptions& options = {});
    void Frame() { engine->RunFrame(1.0 / 60.0); }
    // Presses send and runs frames until the mail's outcome is shown (the
    // send runs on a worker thread); false when it never came.
    bool SendMailAndWait();
    size_t Clicks() const { return audio().CountOf("click"); }
    engine::SilentAudioOutput& audio() const { return static_cast<engine::SilentAudioOutput&>(engine->audio()); }

    // Keeps the menu's log lines off the test output.
    engine::Log::Capture quietLog;
    std::unique_ptr<engine::Engine> engine;
    MenuScene scene;
    MenuOptions options;
    RecordingGameServices* services = nullptr;
    std::shared_ptr<ScriptedAdNetwork> ads;
    std::vector<int> loadedScenes;
};

}  // namespace menutest
