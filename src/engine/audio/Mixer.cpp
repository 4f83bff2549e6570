#include "engine/audio/Mixer.h"

#include <algorithm>
#include <utility>
#include "engine/audio/SoundSource.h"

namespace engine {

void Mixer::Play(SoundSource& source) {
    if (source.clip.empty()) return;
    std::shared_ptr<const Clip> clip = clips_->Find(source.clip);
    Voice* voice = VoiceOf(source);
    if (!clip || clip->samples.empty()) {
        if (voice) *voice = {};
        source.voice_ = -1;
        return;
    }
    // A source plays one sound at a time: playing again restarts it.
    if (!voice) voice = &FreeVoice();
    *voice = {&source, std::move(clip), 0, source.volume, source.loop, ++plays_};
    source.voice_ = int(voice - voices_.data());
}

void Mixer::Stop(SoundSource& source) {
    if (Voice* voice = VoiceOf(source)) *voice = {};
    source.voice_ = -1;
}

void Mixer::VolumeChanged(SoundSource& source) {
    if (Voice* voice = VoiceOf(source)) voice->volume = source.volume;
}

void Mixer::SetMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }
void Mixer::SetEffectsVolume(float v) { effects_ = std::clamp(v, 0.0f, 1.0f); }

void Mixer::Mix(int16_t* out, size_t frames) {
    std::vector<float>& sum = mixBuffer_;
    sum.assign(frames, 0.0f);
    for (Voice& v : voices_) {
        if (!v.playing()) continue;
        const std::vector<int16_t>& samples = v.clip->samples;
        float gain = std::max(0.0f, v.volume) * master_ * (v.clip->music ? 1.0f : effects_);
        for (size_t i = 0; i < frames && v.playing(); ++i) {
            sum[i] += samples[v.position++] * gain;
            if (v.position < samples.size()) continue;
            if (v.loop) v.position = 0;
            else v = {};
        }
    }
    for (size_t i = 0; i < frames; ++i) out[i] = int16_t(std::clamp(sum[i], -32768.0f, 32767.0f));
}

bool Mixer::IsPlaying(const SoundSource& source) const { return VoiceOf(source) != nullptr; }

int Mixer::PlayingCount() const {
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing(); }));
}

// The source remembers its voice; the voice's owner confirms it is still its
// (the voice may have ended or been taken by another source since).
Mixer::Voice* Mixer::VoiceOf(const SoundSource& source) {
    return const_cast<Voice*>(std::as_const(*this).VoiceOf(source));
}

const Mixer::Voice* Mixer::VoiceOf(const SoundSource& source) const {
    int i = source.voice_;
    if (i < 0 || i >= kVoices) return nullptr;
    const Voice& v = voices_[size_t(i)];
    return v.playing() && v.owner == &source ? &v : nullptr;
}

// A free voice, else the effect playing longest (a new sound matters more,
// and the music is never cut for an effect).
Mixer::Voice& Mixer::FreeVoice() {
    for (Voice& v : voices_)
        if (!v.playing()) return v;
    return *std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
        if (a.loop != b.loop) return !a.loop;
        return a.startedAt < b.startedAt;
    });
}

}  // namespace engine
