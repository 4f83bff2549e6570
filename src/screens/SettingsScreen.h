#pragma once
// The menu's settings screen: master and effects volume, fullscreen, screen
// shake, the on-screen joysticks' size, opacity and layout (fixed where the
// scene puts them, or floating under the thumb), and the frame-rate counter.
// Every change is saved to the settings file at once; the window, the sound
// and the renderer pick it up before the next picture is drawn, and the
// arenas' joysticks when they start (JoystickSettings).
//
// The screen is its own panel, opened by the menu's settings button and
// closed by its own close button.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace screens {

class SettingsScreen : public engine::Behaviour {
public:
    // One press of - or + moves a value by this much.
    static constexpr double kStep = 0.1;

    engine::ObjectRef screen;  // the panel, hidden by the scene until opened
    engine::Ref<engine::Label> masterVolumeText;
    engine::Ref<engine::Label> effectsVolumeText;
    engine::Ref<engine::Label> joystickSizeText;
    engine::Ref<engine::Label> joystickOpacityText;
    // On/off switches, their captions showing the state.
    engine::Ref<engine::Button> fullscreenButton;
    engine::Ref<engine::Button> screenShakeButton;
    engine::Ref<engine::Button> frameRateButton;
    engine::Ref<engine::Button> stickLayoutButton;  // "FIXED" or "FLOATING"

    void StartUp() override;
    // Fullscreen can also change by its key while the screen is open.
    void FrameUpdate() override;

    // Bound to buttons; each plays the click of the object's sound source.
    void Open();
    void Close();
    // By `steps` times kStep, within the setting's range.
    void MasterVolume(int steps);
    void EffectsVolume(int steps);
    void JoystickSize(int steps);
    void JoystickOpacity(int steps);
    void Fullscreen();
    void ScreenShake();
    void FrameRate();
    void StickLayout();

    static void Declare(engine::Declaration<SettingsScreen>& d);

private:
    void Click();
    void Saved();
    void ShowValues();
};

}  // namespace screens
