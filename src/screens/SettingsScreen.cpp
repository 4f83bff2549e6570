/*
 * Shows and edits the shared settings, keeping no copy of any value here. Each control that
 * changes one goes through the same order: the click, the new value into the settings, then Saved,
 * which writes them out and refreshes the captions. While the panel is active the captions are
 * also refreshed every frame, which picks up changes made elsewhere.
 */
#include "screens/SettingsScreen.h"

#include <cmath>
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "world/Settings.h"

namespace screens {

namespace {

using Number = world::Settings::Number;
using Flag = world::Settings::Flag;

// Rounds instead of truncating: 0.29 times 100 falls just under 29 in binary, and still reads 29%.
std::string Percent(Number key) {
    return std::to_string(std::lround(world::Settings::Get(key) * 100)) + "%";
}

const char* OnOff(Flag key) {
    return world::Settings::Get(key) ? "ON" : "OFF";
}

// Kept on the grid of steps, so that ten presses up and ten down come back
// to the same value.
void Step(Number key, int steps) {
    // A value off the grid joins it at the first press: 0.34 is 3.4 steps, rounds to 3, and one
    // step up asks for 0.4 rather than 0.44.
    double at = std::round(world::Settings::Get(key) / SettingsScreen::kStep);
    world::Settings::Set(key, (at + steps) * SettingsScreen::kStep);
}

void Flip(Flag key) {
    world::Settings::Set(key, !world::Settings::Get(key));
}

// The type of the key picks the overload: numbers go to labels, flags to button captions. An empty
// reference is skipped.
void Show(const engine::Ref<engine::Label>& label, Number key) {
    if (engine::Label* l = label.get()) l->SetText(Percent(key));
}

void Show(const engine::Ref<engine::Button>& button, Flag key) {
    if (engine::Button* b = button.get()) b->caption = OnOff(key);
}

}  // namespace

void SettingsScreen::StartUp() {
    ShowValues();
}

void SettingsScreen::FrameUpdate() {
    // Nothing is refreshed while the panel is hidden, because Open does so before showing it.
    if (engine::SceneObject* s = screen.get(); s && s->IsActive()) ShowValues();
}

void SettingsScreen::Click() {
    if (auto* click = object().Get<engine::SoundSource>()) click->Play();
}

// A file that cannot be written keeps the change for this run; the log
// says why.
void SettingsScreen::Saved() {
    world::Settings::Save();
    ShowValues();
}

void SettingsScreen::ShowValues() {
    Show(masterVolumeText, Number::MasterVolume);
    Show(effectsVolumeText, Number::EffectsVolume);
    Show(joystickSizeText, Number::JoystickSize);
    Show(joystickOpacityText, Number::JoystickOpacity);
    Show(fullscreenButton, Flag::Fullscreen);
    Show(screenShakeButton, Flag::ScreenShake);
    Show(frameRateButton, Flag::ShowFrameRate);
    // Set apart from the other flags because this caption names a layout, not ON or OFF.
    if (engine::Button* b = stickLayoutButton.get())
        b->caption = world::Settings::Get(Flag::FloatingSticks) ? "FLOATING" : "FIXED";
}

void SettingsScreen::Open() {
    Click();
    ShowValues();
    if (engine::SceneObject* s = screen.get()) s->SetActive(true);
}

void SettingsScreen::Close() {
    Click();
    if (engine::SceneObject* s = screen.get()) s->SetActive(false);
}

// The sign of steps gives the direction: -1 at 0.5 goes from step 5 to step 4 and asks for 0.4.
void SettingsScreen::MasterVolume(int steps) {
    Click();
    Step(Number::MasterVolume, steps);
    Saved();
}

void SettingsScreen::EffectsVolume(int steps) {
    Click();
    Step(Number::EffectsVolume, steps);
    Saved();
}

void SettingsScreen::JoystickSize(int steps) {
    Click();
    Step(Number::JoystickSize, steps);
    Saved();
}

void SettingsScreen::JoystickOpacity(int steps) {
    Click();
    Step(Number::JoystickOpacity, steps);
    Saved();
}

// Only the stored flag changes here; the window itself is not touched.
void SettingsScreen::Fullscreen() {
    Click();
    Flip(Flag::Fullscreen);
    Saved();
}

void SettingsScreen::ScreenShake() {
    Click();
    Flip(Flag::ScreenShake);
    Saved();
}

void SettingsScreen::FrameRate() {
    Click();
    Flip(Flag::ShowFrameRate);
    Saved();
}

// The flag is true for floating sticks and false for fixed ones.
void SettingsScreen::StickLayout() {
    Click();
    Flip(Flag::FloatingSticks);
    Saved();
}

void SettingsScreen::Declare(engine::Declaration<SettingsScreen>& d) {
    d.Field("screen", &SettingsScreen::screen);
    d.Field("masterVolumeText", &SettingsScreen::masterVolumeText);
    d.Field("effectsVolumeText", &SettingsScreen::effectsVolumeText);
    d.Field("joystickSizeText", &SettingsScreen::joystickSizeText);
    d.Field("joystickOpacityText", &SettingsScreen::joystickOpacityText);
    d.Field("fullscreenButton", &SettingsScreen::fullscreenButton);
    d.Field("screenShakeButton", &SettingsScreen::screenShakeButton);
    d.Field("frameRateButton", &SettingsScreen::frameRateButton);
    d.Field("stickLayoutButton", &SettingsScreen::stickLayoutButton);
    d.Operation("Open", &SettingsScreen::Open);
    d.Operation("Close", &SettingsScreen::Close);
    // The four number operations take a step count, the others no argument.
    d.Operation("MasterVolume", &SettingsScreen::MasterVolume);
    d.Operation("EffectsVolume", &SettingsScreen::EffectsVolume);
    d.Operation("JoystickSize", &SettingsScreen::JoystickSize);
    d.Operation("JoystickOpacity", &SettingsScreen::JoystickOpacity);
    d.Operation("Fullscreen", &SettingsScreen::Fullscreen);
    d.Operation("ScreenShake", &SettingsScreen::ScreenShake);
    d.Operation("FrameRate", &SettingsScreen::FrameRate);
    d.Operation("StickLayout", &SettingsScreen::StickLayout);
}

}  // namespace screens
