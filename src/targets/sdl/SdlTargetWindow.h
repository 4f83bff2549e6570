#pragma once
// The targets::Window of both SDL targets (the desktop and the browser): the
// SDL window with its renderer, the sound device, the input devices, and
// SDL's events translated to the program's.
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/render/PictureLibrary.h"
#include "engine/render/PixelFont.h"
#include "targets/Target.h"
#include "targets/sdl/SdlAudio.h"
#include "targets/sdl/SdlInput.h"
#include "targets/sdl/SdlRenderer.h"
#include "targets/sdl/SdlWindow.h"

namespace targets {

// The program's reading of one SDL event.
targets::Event TranslateEvent(const SDL_Event& e, const engine::UiScreen& screen);

class SdlTargetWindow : public targets::Window {
public:
    // Null when no window opens (the log says why). `windowFlags` are the
    // target's own SDL window flags (SdlWindow).
    static std::unique_ptr<SdlTargetWindow> Open(const std::string& title, const std::string& assets,
                                                 engine::Engine& engine, engine::InputRouter& router, int width = 0,
                                                 int height = 0, Uint32 windowFlags = 0);

    engine::UiScreen Screen() const override;
    std::pair<int, int> OutputSize() const override;
    bool WaitEvent(int milliseconds, targets::Event& out) override;
    bool PollEvent(targets::Event& out) override;
    void ForwardToControls() override { input_.Handle(last_); }
    void SetVolumes(double master, double effects) override;
    bool fullscreen() const override { return window_->fullscreen(); }
    void ToggleFullscreen() override { window_->ToggleFullscreen(); }
    bool debugView() const override { return renderer_->debugView(); }
    void SetDebugView(bool on) override { renderer_->SetDebugView(on); }
    void SetNotice(std::string notice) override;
    void Draw(const engine::Engine& engine, const engine::Button* focused, float frameRate) override;
    void Present() override;
    // Each SDL target defines its own, beside its Target::Instance()
    // (desktop/DesktopTarget.cpp, web/WebTarget.cpp): see targets/Target.h.
    bool SaveScreenshot(const std::string& path) override;

private:
    SdlTargetWindow(std::unique_ptr<SdlWindow> window, const std::string& assets, engine::InputRouter& router);

    std::unique_ptr<SdlWindow> window_;
    engine::PictureLibrary pictures_;
    engine::PixelFont font_;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlAudio* audio_ = nullptr;  // owned by the engine
    bool shownOnce_ = false;
    SdlInput input_;
    SDL_Event last_{};
};

}  // namespace targets
