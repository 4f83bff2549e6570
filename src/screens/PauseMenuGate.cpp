/*
 * Runs engine frames while paused_ is false and turns the menu's requests into changes of that
 * flag and of the overlay. The menu is found by its tag at each use, so no pointer to it outlives
 * a scene change.
 */
#include "screens/PauseMenuGate.h"

#include "engine/core/Log.h"
#include "screens/PauseMenu.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace screens {

// A paused turn returns before the requests are read, so a press on the overlay then needs its own
// call to AnswerRequests.
bool PauseMenuGate::Frame(double realFrameTime) {
    if (paused_) return false;
    engine_.RunFrame(realFrameTime);
    AnswerRequests();
    return true;
}

PauseMenu* PauseMenuGate::Menu() const {
    engine::SceneObject* o = engine_.FindWithTag(PauseMenu::kTag);
    return o ? o->Get<PauseMenu>() : nullptr;
}

void PauseMenuGate::Pause(PauseMenu& menu) {
    menu.ShowOverlay(true);
    paused_ = true;
}

void PauseMenuGate::Resume(PauseMenu& menu) {
    menu.ShowOverlay(false);
    paused_ = false;
}

void PauseMenuGate::Toggle() {
    PauseMenu* menu = Menu();
    if (!menu) return;
    if (!paused_)
        Pause(*menu);
    else if (menu->overlayShown())
        Resume(*menu);
}

void PauseMenuGate::Suspend() {
    world::ProgressStore::Commit();
    // Set before the menu is looked up, so that a scene without one stops too.
    paused_ = true;
    if (PauseMenu* menu = Menu()) Pause(*menu);
}

void PauseMenuGate::Wake() {
    PauseMenu* menu = Menu();
    // With the overlay showing, only Toggle or a request ends the pause.
    if (paused_ && !(menu && menu->overlayShown())) paused_ = false;
}

void PauseMenuGate::AnswerRequests() {
    PauseMenu* menu = Menu();
    if (!menu) return;
    switch (menu->TakeRequest()) {
        case PauseMenu::Request::None: break;
        case PauseMenu::Request::Pause: Pause(*menu); break;
        case PauseMenu::Request::Resume: Resume(*menu); break;
        case PauseMenu::Request::Menu:
            // Straight to the menu: no frame of the round runs again; the
            // player stores its coins as its scene ends.
            paused_ = false;
            if (!engine_.LoadSceneNow(world::contract::kMenuScene))
                engine::Log::Write("The menu scene failed to load.");
            break;
    }
}

}  // namespace screens
