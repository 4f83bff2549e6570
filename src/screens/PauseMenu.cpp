/*
 * Holds one pending request, written by a button press and collected by the loop through
 * TakeRequest; a press by itself changes neither the overlay nor the running of frames.
 */
#include "screens/PauseMenu.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"

namespace screens {

void PauseMenu::Pause() {
    Ask(Request::Pause);
}
void PauseMenu::Resume() {
    Ask(Request::Resume);
}
void PauseMenu::Menu() {
    Ask(Request::Menu);
}

// A press made before the last one was taken replaces it: Pause, then Menu, yields only Menu.
void PauseMenu::Ask(Request request) {
    if (auto* click = object().Get<engine::SoundSource>()) click->Play();
    request_ = request;
}

PauseMenu::Request PauseMenu::TakeRequest() {
    Request r = request_;
    request_ = Request::None;
    return r;
}

void PauseMenu::ShowOverlay(bool shown) {
    if (engine::SceneObject* s = screen.get()) s->SetActive(shown);
}

bool PauseMenu::overlayShown() const {
    engine::SceneObject* s = screen.get();
    return s && s->activeSelf();
}

void PauseMenu::Declare(engine::Declaration<PauseMenu>& d) {
    d.Field("screen", &PauseMenu::screen);
    d.Operation("Pause", &PauseMenu::Pause);
    d.Operation("Resume", &PauseMenu::Resume);
    d.Operation("Menu", &PauseMenu::Menu);
}

}  // namespace screens
