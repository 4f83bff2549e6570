/*
 * Passes a source's play, stop and volume requests to the engine's current audio output. The
 * active and enabled hooks silence it as soon as either state makes it inactive.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/WorldLimits.h"

namespace engine {

void SoundSource::Play() {
    if (!IsActiveAndEnabled()) return;
    engine().audio().Play(*this);
}

// Has no active check, unlike Play: the hooks below call it when the source is already inactive.
void SoundSource::Stop() {
    engine().audio().Stop(*this);
}

void SoundSource::SetVolume(float v) {
    volume = v;
    engine().audio().VolumeChanged(*this);
}

void SoundSource::StartUp() {
    if (playOnStart) Play();
}

// A sound never outlives the visibility of its object.
void SoundSource::OnActiveChanged() {
    if (!IsActiveAndEnabled()) Stop();
}

void SoundSource::OnEnabledChanged() {
    if (!IsActiveAndEnabled()) Stop();
}

void SoundSource::Declare(Declaration<SoundSource>& d) {
    d.Field("clip", &SoundSource::clip);
    d.Field("volume", &SoundSource::volume).Within(0, 1);
    d.Field("loop", &SoundSource::loop);
    d.Field("playOnStart", &SoundSource::playOnStart);
}

}  // namespace engine
