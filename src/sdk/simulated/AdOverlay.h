#pragma once
// A shown simulated advert: a full-screen overlay drawn by the game over
// every scene, with its title, a countdown and a close control.
//
// The countdown runs on the real frame time, so neither slow motion nor a
// paused game stretches or freezes it. An interstitial's close control
// appears when the countdown ends; a rewarded video's can be used at once,
// and closing it before the end forfeits the reward. The game behind stands
// still while the advert covers it, as it does on a phone: no game time,
// physics, routines or spawning; the network's events and their handlers
// still run, so a reward pays while the advert shows.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace sdk {

class AdOverlay : public engine::Behaviour {
public:
    enum class Kind { Interstitial, RewardedVideo };
    // Both run on the main thread, each at most once.
    struct Events {
        std::function<void()> countdownEnded;
        std::function<void()> closed;
    };
    // Above every control of the game's scenes.
    static constexpr int kOrder = 1000;

    // Creates the overlay's objects, kept across scene loads until closed.
    static AdOverlay& Open(engine::Engine& engine, Kind kind, double countdownSeconds, Events events);

    void FrameUpdate() override;
    // The close control's operation; an interstitial stays until its
    // countdown has ended.
    void Close();

    Kind kind() const { return kind_; }
    double remainingSeconds() const;
    bool countdownHasEnded() const { return ended_; }
    bool closed() const { return closed_; }
    engine::Button& closeButton() const { return *close_; }
    const engine::Label& countdownLabel() const { return *countdown_; }

    static void Declare(engine::Declaration<AdOverlay>& d);

private:
    void ShowCountdown();

    Kind kind_ = Kind::Interstitial;
    double countdownSeconds_ = 5;
    double elapsed_ = 0;
    bool ended_ = false;
    bool closed_ = false;
    Events events_;
    engine::Label* countdown_ = nullptr;
    engine::Button* close_ = nullptr;
};

}  // namespace sdk
