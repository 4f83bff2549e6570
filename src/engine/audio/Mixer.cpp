#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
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

void Mixer::SetMasterVolume(float v) {
    master_ = std::clamp(v, 0.0f, 1.0f);
}
void Mixer::SetEffectsVolume(float v) {
    effects_ = std::clamp(v, 0.0f, 1.0f);
}

void Mixer::SetTimeScale(float scale) {
    targetSlow_ = std::clamp((1 - scale) / 0.5f, 0.0f, 1.0f);
}

void Mixer::Mix(int16_t* out, size_t frames) {
    std::vector<float>& sum = mixBuffer_;
    sum.assign(frames, 0.0f);
    GlideSlowness(frames);
    bool slowed = !slowBuffer_.empty();
    for (Voice& v : voices_) {
        if (!v.playing()) continue;
        float gain = std::max(0.0f, v.volume) * master_ * (v.clip->music ? 1.0f : effects_);
        MixVoice(v, gain, frames, slowed);
    }
    if (slowed)
        LowPass(frames);
    else if (frames > 0)
        filtered_ = sum[frames - 1];
    Limit(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = int16_t(std::clamp(sum[i], -32768.0f, 32767.0f));
}

// Empty when the whole buffer is unslowed, so the usual case stays exact.
void Mixer::GlideSlowness(size_t frames) {
    slowBuffer_.clear();
    if (slow_ == 0 && targetSlow_ == 0) return;
    float step = float(1.0 / (kSlowGlide * sampleRate_));
    slowBuffer_.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        slow_ = slow_ < targetSlow_ ? std::min(targetSlow_, slow_ + step) : std::max(targetSlow_, slow_ - step);
        slowBuffer_[i] = slow_;
    }
}

void Mixer::MixVoice(Voice& v, float gain, size_t frames, bool slowed) {
    const std::vector<int16_t>& samples = v.clip->samples;
    const double length = double(samples.size());
    std::vector<float>& sum = mixBuffer_;
    for (size_t i = 0; i < frames && v.playing(); ++i) {
        size_t at = size_t(v.position);
        if (!slowed) {
            sum[i] += samples[at] * gain;
            v.position += 1;
        } else {
            // Between two samples; a loop reads its start after its end.
            double frac = v.position - double(at);
            size_t next = at + 1 < samples.size() ? at + 1 : (v.loop ? 0 : at);
            float s = float(samples[at] + (samples[next] - samples[at]) * frac);
            sum[i] += s * gain;
            v.position += 1.0 - double(kPitchDrop * slowBuffer_[i]);
        }
        if (v.position < length) continue;
        if (v.loop)
            v.position -= length;
        else
            v = {};
    }
}

// One pole, its corner falling from far above hearing to kSlowCutoffHz.
void Mixer::LowPass(size_t frames) {
    const float dull = float(1.0 - std::exp(-2.0 * 3.14159265358979 * kSlowCutoffHz / sampleRate_));
    std::vector<float>& sum = mixBuffer_;
    for (size_t i = 0; i < frames; ++i) {
        float k = 1.0f + (dull - 1.0f) * slowBuffer_[i];
        filtered_ += k * (sum[i] - filtered_);
        sum[i] = filtered_;
    }
}

// No look-ahead: the gain drops on the very sample that would go over, so
// nothing goes over, and recovers smoothly from there.
void Mixer::Limit(size_t frames) {
    std::vector<float>& sum = mixBuffer_;
    const float recover = float(1.0 - std::exp(-1.0 / (kLimiterRelease * sampleRate_)));
    for (size_t i = 0; i < frames; ++i) {
        if (limiterGain_ < 1) limiterGain_ = std::min(1.0f, limiterGain_ + (1.0f - limiterGain_) * recover + 1e-6f);
        float level = std::abs(sum[i]);
        if (level * limiterGain_ > kLimit) limiterGain_ = kLimit / level;
        if (limiterGain_ < 1) sum[i] *= limiterGain_;
    }
}

bool Mixer::IsPlaying(const SoundSource& source) const {
    return VoiceOf(source) != nullptr;
}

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
