#include "tools/Autopilot.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "sdk/simulated/AdOverlay.h"
#include "world/WorldContract.h"

namespace tools {

namespace contract = world::contract;

namespace {

engine::Joystick* StickOf(engine::Engine& e, std::string_view tag) {
    auto* o = e.FindWithTag(tag);
    return o ? o->Get<engine::Joystick>() : nullptr;
}

// Buttons under an object, shown ones only.
void CollectButtons(engine::SceneObject& root, std::vector<engine::Button*>& out) {
    if (!root.IsActive()) return;
    if (auto* b = root.Get<engine::Button>()) out.push_back(b);
    for (auto* c : root.children()) CollectButtons(*c, out);
}

}  // namespace

Autopilot::Autopilot(uint64_t seed, PilotKind kind, std::function<void()> forkedCopy)
    : pilot_(Pilot::Make(kind, seed, std::move(forkedCopy))) {}

Autopilot::~Autopilot() = default;

void Autopilot::Press(engine::Button& button) {
    pressed_.push_back(button.object().Path());
    button.Press();
}

bool Autopilot::PressOnScreen(engine::Engine& e, std::string_view screenTag, std::string_view operation) {
    auto* screen = e.FindWithTag(screenTag);
    if (!screen) return false;
    std::vector<engine::Button*> buttons;
    CollectButtons(*screen, buttons);
    for (auto* b : buttons) {
        if (b->interactable && b->onClick.operation && b->onClick.operation->name == operation) {
            Press(*b);
            return true;
        }
    }
    return false;
}

void Autopilot::Drive(engine::Engine& e) {
    if (WatchAdvert(e)) return;
    if (e.ActiveSceneIndex() == contract::kMenuScene)
        DriveMenu(e);
    else
        DriveArena(e);
}

// A full-screen advert covers the game: watch it until it may be closed
// (its countdown over, a video's reward granted), then close it.
bool Autopilot::WatchAdvert(engine::Engine& e) {
    if (!e.held()) return false;
    for (engine::SceneObject* o : e.AllObjects()) {
        auto* ad = o->Get<sdk::AdOverlay>();
        if (!ad || ad->closed()) continue;
        engine::Button& close = ad->closeButton();
        if (ad->countdownHasEnded() && close.IsActiveAndEnabled()) Press(close);
        break;
    }
    return true;
}

void Autopilot::DriveMenu(engine::Engine& e) {
    // Look at the menu for a moment, as a person would, then play.
    if (++screenFrames_ < 30) return;
    if (PressOnScreen(e, contract::tag::MainMenuScreen, "Play")) screenFrames_ = 0;
}

void Autopilot::DriveArena(engine::Engine& e) {
    auto* left = StickOf(e, contract::tag::JoyStick1);
    auto* right = StickOf(e, contract::tag::JoyStick2);
    auto* player = e.FindWithTag(contract::tag::Player);

    // The round's end screens: wait a little, then choose.
    if (e.FindWithTag(contract::tag::RestartScreen)) {
        if (left) left->SetValue({});
        if (right) right->SetValue({});
        if (++screenFrames_ < 90) return;
        screenFrames_ = 0;
        reviveAttempts_ = 0;
        PressOnScreen(e, contract::tag::RestartScreen, preferMenuAfterRound ? "MainMenu" : "Restart");
        return;
    }
    if (e.FindWithTag(contract::tag::RiseScreen)) {
        if (left) left->SetValue({});
        if (right) right->SetValue({});
        if (++screenFrames_ < 45) return;
        screenFrames_ = 0;
        // Coins first, then the video; if neither brings the player back, give up.
        const char* choice = reviveAttempts_ == 0 ? "RiseWithCoin" : reviveAttempts_ == 1 ? "RiseWithAd" : "Death";
        ++reviveAttempts_;
        PressOnScreen(e, contract::tag::RiseScreen, choice);
        return;
    }
    screenFrames_ = 0;
    reviveAttempts_ = 0;
    if (!player || !left || !right) return;

    Sticks sticks = pilot_->Steer(e);
    left->SetValue(sticks.left);
    right->SetValue(sticks.right);
}

}  // namespace tools
