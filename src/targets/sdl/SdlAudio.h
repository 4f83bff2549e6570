#pragma once
// Sound on an SDL audio device: the clips synthesized one a frame from the
// first frame on (or when first played), mixed by the device's callback thread. Every call from the game locks the
// device, so the mix never sees a voice half-changed.
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Mixer.h"

namespace targets {

class SdlAudio : public engine::AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    // Opens the default output device and lists the clips in `soundsFolder`.
    // Null when no device opens (the log says why): the game
    // then keeps the silent output.
    static std::unique_ptr<SdlAudio> Open(const std::string& soundsFolder);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(engine::SoundSource& source) override;
    void Stop(engine::SoundSource& source) override;
    void VolumeChanged(engine::SoundSource& source) override;
    void SetTimeScale(float scale) override;

    // 0..1 each; music follows the master volume, effects both.
    void SetMasterVolume(float v);
    void SetEffectsVolume(float v);
    bool IsPlaying(const engine::SoundSource& source);
    // One clip not synthesized yet, if any: called once a frame is on the
    // screen, so that the start does not wait on sound.
    void SynthesizeNextClip();

private:
    explicit SdlAudio(std::shared_ptr<const engine::ClipLibrary> clips)
        : clips_(clips), mixer_(std::move(clips), kSampleRate) {}
    bool Start();
    static void Fill(void* self, Uint8* stream, int length);

    class Lock;
    std::shared_ptr<const engine::ClipLibrary> clips_;
    engine::Mixer mixer_;
    bool audioStarted_ = false;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace targets
