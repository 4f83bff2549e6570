#pragma once
// Mixes the playing sources into one mono stream. Not thread-safe by itself:
// the device backend locks around every call (SdlAudio).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/Clip.h"
#include "engine/audio/ClipLibrary.h"

namespace engine {

class Mixer : public AudioOutput {
public:
    static constexpr int kVoices = 24;
    explicit Mixer(std::shared_ptr<const ClipLibrary> clips) : clips_(std::move(clips)) {}

    void Play(SoundSource& source) override;
    void Stop(SoundSource& source) override;
    void VolumeChanged(SoundSource& source) override;

    // Both clamped to 0..1. Music follows the master volume; effects both.
    void SetMasterVolume(float v);
    void SetEffectsVolume(float v);

    // Writes `frames` mono samples (silence when nothing plays).
    void Mix(int16_t* out, size_t frames);
    bool IsPlaying(const SoundSource& source) const;
    int PlayingCount() const;

private:
    struct Voice {
        const SoundSource* owner = nullptr;  // identity only, never read here
        std::shared_ptr<const Clip> clip;
        size_t position = 0;
        float volume = 1;
        bool loop = false;
        uint64_t startedAt = 0;
        bool playing() const { return clip != nullptr; }
    };
    Voice* VoiceOf(const SoundSource& source);
    const Voice* VoiceOf(const SoundSource& source) const;
    Voice& FreeVoice();

    std::shared_ptr<const ClipLibrary> clips_;
    std::array<Voice, kVoices> voices_{};
    std::vector<float> mixBuffer_;
    uint64_t plays_ = 0;
    float master_ = 1;
    float effects_ = 1;
};

}  // namespace engine
