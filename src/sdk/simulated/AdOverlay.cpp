/*
 * Builds the simulated advert and drives it by elapsed real time: Open creates the labels and the
 * button, FrameUpdate counts up to the end of the countdown, and Close removes the whole overlay.
 * The flags ended_ and closed_ are set before their callbacks run, so each event fires at most
 * once.
 */
#include "sdk/simulated/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "sdk/simulated/OverlayParts.h"

namespace sdk {

namespace {
// Sixty frames of 1/60 s add up to a hair under one second in floating point.
constexpr double kClockSlack = 1e-9;
}  // namespace

AdOverlay& AdOverlay::Open(engine::Engine& engine, Kind kind, double countdownSeconds, Events events) {
    engine::SceneObject& root = overlay::MakeRoot(engine, "Advertisement", kOrder);
    engine.KeepAcrossScenes(root);
    // It covers the game, which stands still until it closes, as on a phone.
    engine.HoldWhileShown(root);
    auto& ad = root.Add<AdOverlay>();
    ad.kind_ = kind;
    // A negative length becomes zero, which ends the countdown at the first FrameUpdate.
    ad.countdownSeconds_ = std::max(0.0, countdownSeconds);
    ad.events_ = std::move(events);

    overlay::AddLabel(root, "Title", {.text = "ADVERTISEMENT", .position = {0, 150}, .size = {900, 90}, .fontSize = 64},
                      kOrder + 1);
    ad.countdown_ = &overlay::AddLabel(root, "Countdown", {.position = {0, 0}, .size = {900, 70}, .fontSize = 36},
                                       kOrder + 1);
    ad.close_ = &overlay::AddButton(root, "Close",
                                    {.caption = "CLOSE", .anchor = {1, 1}, .position = {-120, -62}, .size = {200, 88}},
                                    kOrder + 2, ad, overlay::OperationOf<AdOverlay>("Close"));
    // An interstitial cannot be closed before its countdown ends.
    ad.close_->object().SetActive(kind == Kind::RewardedVideo);
    ad.ShowCountdown();
    return ad;
}

void AdOverlay::FrameUpdate() {
    if (closed_ || ended_) return;
    elapsed_ += engine().RealFrameTime();
    // Without the slack a one-second countdown at 1/60 s a frame would end on frame 61 instead of
    // 60.
    if (elapsed_ + kClockSlack >= countdownSeconds_) {
        ended_ = true;
        close_->object().SetActive(true);
        if (events_.countdownEnded) events_.countdownEnded();
    }
    ShowCountdown();
}

void AdOverlay::Close() {
    // The button is hidden until then, but Close can also be called directly, so the rule is
    // checked here too.
    if (closed_ || (kind_ == Kind::Interstitial && !ended_)) return;
    closed_ = true;
    engine().Remove(object());
    if (events_.closed) events_.closed();
}

double AdOverlay::remainingSeconds() const {
    return std::max(0.0, countdownSeconds_ - elapsed_);
}

void AdOverlay::ShowCountdown() {
    // Rounds up, so 4.2 s left shows 5; the slack keeps a remainder such as 3.0000000001 from
    // showing as 4.
    int seconds = int(std::ceil(remainingSeconds() - kClockSlack));
    std::string text;
    if (kind_ == Kind::RewardedVideo)
        text = ended_ ? "REWARD GRANTED" : "REWARD IN " + std::to_string(seconds);
    else
        text = ended_ ? "" : "CLOSE IN " + std::to_string(seconds);
    countdown_->SetText(std::move(text));
}

void AdOverlay::Declare(engine::Declaration<AdOverlay>& d) {
    // The button made in Open refers to the operation by this name, so the two must stay the same.
    d.Operation("Close", &AdOverlay::Close);
}

}  // namespace sdk
