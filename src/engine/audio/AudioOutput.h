#pragma once
// Where sound sources play. The device backend mixes real sound; the silent
// one records what was played, for headless runs and tests: the latest plays
// only (at least the last 4096), so that a long headless run stays small.
#include <string>
#include <vector>

namespace engine {

class SoundSource;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(SoundSource& source) = 0;
    virtual void Stop(SoundSource& source) = 0;
    // A source's volume changed while it may be playing.
    virtual void VolumeChanged(SoundSource&) {}
    virtual void Forget(SoundSource& source) { Stop(source); }
    // The game's time scale at the end of each frame: a mixer plays slowed
    // time as lower, duller sound.
    virtual void SetTimeScale(float) {}
};

class SilentAudioOutput : public AudioOutput {
public:
    struct Played {
        std::string objectPath;
        std::string clip;
        float volume;
    };
    void Play(SoundSource& source) override;
    void Stop(SoundSource&) override {}
    const std::vector<Played>& played() const { return played_; }
    size_t CountOf(const std::string& clip) const;
    void Clear() { played_.clear(); }

private:
    std::vector<Played> played_;
};

}  // namespace engine
