/*
 * Turns menu keys and pointer presses into button presses, pauses and a request to quit. What Back
 * does depends on the state of the moment: an advert comes first, then a finished round, then play
 * that can pause, then the menus. A press takes one of two paths, straight to the button or as a
 * tap through the router, and Press picks which.
 */
#include "app/MenuInput.h"

#include "engine/ui/TextField.h"
#include "world/WorldContract.h"

namespace app {

namespace {

bool Typing(const engine::Engine& e) {
    for (engine::SceneObject* o : e.AllObjects())
        for (engine::TextField* f : o->GetAll<engine::TextField>())
            if (f->focused && f->IsActiveAndEnabled()) return true;
    return false;
}

}  // namespace

bool MenuInput::Key(targets::MenuKey key) {
    switch (key) {
        case targets::MenuKey::None: return false;
        case targets::MenuKey::Start: Pause(); return true;
        case targets::MenuKey::Back:
            // An advert is left by its close control, whatever lies beneath.
            if (engine_.held()) {
                if (engine::Button* close = focus_.BoundTo(engine_, {"Close"})) Press(*close);
            } else if (RoundOver()) {
                if (engine::Button* home = focus_.BoundTo(engine_, {"MainMenu"})) Press(*home);
            } else if (gate_.CanPause())
                Pause();
            else if (!router_)
                quit_ = true;
            else if (engine::Button* back = focus_.BoundTo(engine_, {"Back", "Close"}))
                Press(*back);
            return true;
        case targets::MenuKey::Confirm:
            if (!Navigating()) return false;
            // With the focus hidden, the first confirm merely shows it; the next one presses.
            if (engine::Button* b = focus_.shown() ? focus_.Current(engine_) : nullptr)
                Press(*b);
            else
                focus_.Show();
            return true;
        case targets::MenuKey::Up: return Move(engine::ButtonFocus::Direction::Up);
        case targets::MenuKey::Down: return Move(engine::ButtonFocus::Direction::Down);
        case targets::MenuKey::Left: return Move(engine::ButtonFocus::Direction::Left);
        case targets::MenuKey::Right: return Move(engine::ButtonFocus::Direction::Right);
    }
    return false;
}

void MenuInput::PointerDown(engine::Vec2 at) {
    focus_.Hide();
    engine::Button* b = Direct() ? focus_.At(engine_, at) : nullptr;
    pressing_ = b ? b->RefTo(b) : engine::Ref<engine::Button>();
}

// Acts when the release lands on the button the press began on, so sliding off cancels it. Direct
// is asked again, since the pause or the advert may have ended in between.
void MenuInput::PointerUp(engine::Vec2 at) {
    engine::Button* down = pressing_.get();
    pressing_ = {};
    if (Direct() && down && down == focus_.At(engine_, at)) Press(*down);
}

bool MenuInput::Navigating() const {
    // Paused or under an advert, the overlay's controls are all there is.
    if (gate_.paused() || engine_.held()) return true;
    if (!router_ || Typing(engine_)) return false;
    namespace tag = world::contract::tag;
    return engine_.ActiveSceneIndex() == world::contract::kMenuScene || engine_.FindWithTag(tag::RiseScreen) ||
           engine_.FindWithTag(tag::RestartScreen);
}

bool MenuInput::Move(engine::ButtonFocus::Direction d) {
    if (!Navigating()) return false;
    focus_.Move(engine_, d);
    return true;
}

// False while paused: otherwise Pause would return early and start could not resume over a results
// screen.
bool MenuInput::RoundOver() const {
    return !gate_.paused() && engine_.FindWithTag(world::contract::tag::RestartScreen);
}

void MenuInput::Pause() {
    // An advert already stops the game; start does not close it. A round
    // that is over has its results to leave by, not a pause.
    if (engine_.held() || RoundOver()) return;
    gate_.Toggle();
    // Toggle also resumes, so the focus is shown only if the game is paused afterwards.
    if (gate_.paused()) focus_.Show();
}

void MenuInput::Press(engine::Button& b) {
    // Without a router there is no tap to send, as when Back leaves the results during a replay,
    // so the button is pressed directly.
    if (Direct() || !router_) {
        b.Press();
        gate_.AnswerRequests();
        return;
    }
    engine::Vec2 at = b.CenterOn(focus_.screenHalfExtents());
    router_->FingerDown(kFocusFinger, at);
    router_->FingerUp(kFocusFinger, at);
}

}  // namespace app
