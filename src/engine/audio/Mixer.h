#pragma once
// Mixes the playing sources into one mono stream. Not thread-safe by itself:
// the device backend locks around every call (SdlAudio).
//
// Slowed time sounds slowed: below time scale 1 every voice plays lower (at
// most kPitchDrop slower) and the mix goes through a low-pass filter, both
// gliding in and out over kSlowGlide seconds so that nothing clicks. At time
// scale 1 the mix is the sources' samples as they are.
//
// A limiter guards the output: a sum beyond kLimit turns the whole mix down
// at once, just enough, and the gain comes back over kLimiterRelease
// seconds, so that a pile of effects at a death never clips. Below kLimit
// it leaves the samples alone.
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
    // Fully slowed (time scale 0.5 and below): voices play at 0.7 of their
    // speed, about six semitones lower, and the filter's corner is low.
    static constexpr float kPitchDrop = 0.3f;
    static constexpr double kSlowGlide = 0.12;
    static constexpr double kSlowCutoffHz = 900;
    static constexpr float kLimit = 0.9f * 32767;
    static constexpr double kLimiterRelease = 0.08;
    // `sampleRate` is the output's: the glide and the filter are in its samples.
    explicit Mixer(std::shared_ptr<const ClipLibrary> clips, int sampleRate = 44100)
        : clips_(std::move(clips)), sampleRate_(sampleRate > 0 ? sampleRate : 44100) {}

    void Play(SoundSource& source) override;
    void Stop(SoundSource& source) override;
    void VolumeChanged(SoundSource& source) override;

    // Both clamped to 0..1. Music follows the master volume; effects both.
    void SetMasterVolume(float v);
    void SetEffectsVolume(float v);
    void SetTimeScale(float scale) override;
    // How slowed the sound is now, 0 to 1 (tests).
    float slowness() const { return slow_; }
    // The limiter's gain now, 1 when it is not holding the mix down (tests).
    float limiterGain() const { return limiterGain_; }

    // Writes `frames` mono samples (silence when nothing plays).
    void Mix(int16_t* out, size_t frames);
    bool IsPlaying(const SoundSource& source) const;
    int PlayingCount() const;

private:
    struct Voice {
        const SoundSource* owner = nullptr;  // identity only, never read here
        std::shared_ptr<const Clip> clip;
        double position = 0;  // in samples; slowed voices land between them
        float volume = 1;
        bool loop = false;
        uint64_t startedAt = 0;
        bool playing() const { return clip != nullptr; }
    };
    Voice* VoiceOf(const SoundSource& source);
    const Voice* VoiceOf(const SoundSource& source) const;
    Voice& FreeVoice();
    // This buffer's slowness, sample by sample, gliding toward the target.
    void GlideSlowness(size_t frames);
    void MixVoice(Voice& v, float gain, size_t frames, bool slowed);
    void LowPass(size_t frames);
    void Limit(size_t frames);

    std::shared_ptr<const ClipLibrary> clips_;
    std::array<Voice, kVoices> voices_{};
    std::vector<float> mixBuffer_;
    std::vector<float> slowBuffer_;
    int sampleRate_;
    float slow_ = 0;
    float targetSlow_ = 0;
    float filtered_ = 0;  // the low-pass filter's state
    float limiterGain_ = 1;
    uint64_t plays_ = 0;
    float master_ = 1;
    float effects_ = 1;
};

}  // namespace engine
