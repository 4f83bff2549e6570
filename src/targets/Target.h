#pragma once
// What a target (the desktop, the browser) gives the program: its window with
// the renderer, the sound and the input devices, its events translated to
// the program's own, a clock, the per-user data folder, the feedback mail,
// the game services, the advert network, the frame loop and the last words
// at quit.
//
// The program (src/app) knows only this interface; each target's adapters
// live in their own folder (src/targets/desktop, src/targets/web,
// src/targets/template) and the build links exactly one of them (the list
// in CMakeLists.txt). A new target starts as a copy of src/targets/template,
// which runs everything headless and opens no window.
//
// Everything a target's folder defines:
//  - Target::Instance(), returning its Target with every pure function below.
//  - Its Window, when it opens one. A target built on the SDL window of
//    src/targets/sdl (SdlTargetWindow) also defines the two things that
//    differ between SDL targets:
//      targets::SdlTargetWindow::SaveScreenshot  the window's picture as a file
//      targets::SdlRendererText (all its members) text in a vector font, or a
//        stand-in whose Available() is false (web/NoVectorText.cpp)
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/render/UiScreen.h"
#include "sdk/GameServices.h"

namespace engine {
class Button;
class Engine;
class InputRouter;
}  // namespace engine

namespace sdk {
class AdNetwork;
class FeedbackMail;
}  // namespace sdk

namespace targets {

// What the keyboard and the gamepad ask of the screens.
enum class MenuKey { None, Up, Down, Left, Right, Confirm, Back, Start };

// What the program itself does about an event, beside the controls.
enum class WindowAction {
    None,
    Quit,
    Pause,             // focus lost or sent to the background: save, stop the frames
    Resume,            // back in front
    SaveAndQuit,       // the system ends the app
    ToggleFullscreen,  // F11, Alt+Enter
    ToggleDebugView,   // F3
};

// One event of the target's, as the program sees it.
struct Event {
    WindowAction action = WindowAction::None;
    // False for the program's own keys, so that Alt+Enter never types a line
    // break into a text field.
    bool forwardToInput = true;
    MenuKey menuKey = MenuKey::None;
    // A left click or a touch in window units (Window::Screen()'s pixels),
    // with whether it went down.
    std::optional<std::pair<engine::Vec2, bool>> pointer;
    // A press of any kind (a button, a finger, a key, typed text).
    bool pressDown = false;
    // A game controller came or went.
    bool deviceChange = false;
};

struct DataFolder {
    std::string path;
    std::string error;  // empty when `path` is usable
    // Another (a second tab of the browser) keeps the progress there: the
    // program shows it but plays on a copy.
    bool keptByAnother = false;
};

// The window, its renderer and sound, and the devices that feed the controls.
class Window {
public:
    virtual ~Window() = default;
    // The window in its own units, as events' positions are given.
    virtual engine::UiScreen Screen() const = 0;
    // The drawing's size in pixels.
    virtual std::pair<int, int> OutputSize() const = 0;
    // The next event, waiting at most `milliseconds` where the target can
    // wait (the browser cannot: it only polls).
    virtual bool WaitEvent(int milliseconds, Event& out) = 0;
    virtual bool PollEvent(Event& out) = 0;
    // The event read last goes on to the controls (sticks, keys, pads).
    virtual void ForwardToControls() = 0;

    virtual void SetVolumes(double master, double effects) = 0;
    virtual bool fullscreen() const = 0;
    virtual void ToggleFullscreen() = 0;
    virtual bool debugView() const = 0;
    virtual void SetDebugView(bool on) = 0;

    // A line for the player at the top (progress not being saved, say);
    // empty shows none.
    virtual void SetNotice(std::string notice) = 0;
    // `focused` gets an outline; a frame rate below 0 is not shown.
    virtual void Draw(const engine::Engine& engine, const engine::Button* focused, float frameRate) = 0;
    virtual void Present() = 0;
    virtual bool SaveScreenshot(const std::string& path) = 0;
};

class Target {
public:
    virtual ~Target() = default;
    // The target this program was built for.
    static Target& Instance();

    // Whether a window can be opened at all.
    virtual bool HasDisplay() const = 0;
    // The per-user data folder, created when missing.
    virtual DataFolder UserDataFolder() = 0;
    // Seconds on a steady clock.
    virtual double Seconds() = 0;
    virtual std::unique_ptr<sdk::FeedbackMail> MakeFeedbackMail() = 0;
    // The game-services provider (sign-in, leaderboards), installed for
    // every run before the first scene.
    virtual std::unique_ptr<sdk::GameServices> MakeGameServices(sdk::GameServices::Settings settings) = 0;
    // The advert network of a windowed run, drawn in `engine`.
    virtual std::shared_ptr<sdk::AdNetwork> MakeAdNetwork(engine::Engine& engine) = 0;
    // The window with its sound set as `engine`'s output and its devices
    // feeding `router`; null when none opens. The size asked for (pixels;
    // 0 for the default) is kept within the display.
    virtual std::unique_ptr<Window> OpenWindow(const std::string& title, const std::string& assets,
                                               engine::Engine& engine, engine::InputRouter& router, int width,
                                               int height) = 0;
    // The scene drawn off screen, at the reference size unless one is given
    // (0 for the default), saved as a picture.
    virtual bool SaveOffscreenScreenshot(const engine::Engine& engine, const std::string& assets,
                                         const std::string& path, int width, int height) = 0;
    // Runs `frame` until it returns false, then `ended`. The desktop returns
    // after `ended`; the browser returns at once and calls `frame` on each
    // animation frame. Returns whether the frames are over.
    virtual bool RunFrames(std::function<bool()> frame, std::function<void()> ended) = 0;
    // Whether the target calls the frames at the display's pace itself (the
    // browser's animation frames): a frame must then never wait for events,
    // none can arrive during the wait.
    virtual bool PacesFrames() const { return false; }
    // The progress store committed a change: the target makes it durable
    // where the file system does not (the browser's storage).
    virtual void StoreChanged() {}
    // The running game's state dump as JSON text, for the target's test
    // hooks (the browser's page reads it); an empty function when there is
    // none. A target without such hooks ignores it.
    virtual void SetStateDump(std::function<std::string()>) {}
    // Ends the process with `status` after `seconds`, unless called again
    // first; 0 seconds calls the end off. For a run interrupted inside a long
    // frame; safe to call from a signal handler. The browser has no signals.
    virtual void SetExitDeadline(unsigned /*seconds*/, int /*status*/) {}
    // What the program does to store what play holds and the store does
    // not yet (the round's coins), for a target that may be ended without
    // the run's end (a page hidden, frozen or closed): the target calls it
    // and then makes the store durable. An empty function when there is none.
    virtual void SetKeepProgress(std::function<void()>) {}
    // Last of all: the target's libraries shut down.
    virtual void Quit() = 0;
};

}  // namespace targets
