#pragma once
// The arena's pause overlay. Its control on the HUD and its own buttons only
// ask; the frame loop (PauseMenuGate) stops and restarts the game's frames
// and shows or hides the overlay, so that a run without that loop (headless)
// never pauses.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"

namespace screens {

class PauseMenu : public engine::Behaviour {
public:
    enum class Request { None, Pause, Resume, Menu };
    // The tag of the object that carries it, by which the loop finds it.
    static constexpr std::string_view kTag = "PauseMenu";

    // The overlay panel, hidden by the scene until the game pauses.
    engine::ObjectRef screen;

    // Bound to the HUD's pause control and to the overlay's buttons; each
    // plays the click of the object's sound source, when it has one.
    void Pause();
    void Resume();
    void Menu();

    // The loop's side: the last request since the previous call.
    Request TakeRequest();
    void ShowOverlay(bool shown);
    bool overlayShown() const;

    static void Declare(engine::Declaration<PauseMenu>& d);

private:
    void Ask(Request request);

    Request request_ = Request::None;
};

}  // namespace screens
