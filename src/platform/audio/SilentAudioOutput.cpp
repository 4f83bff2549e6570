/*
 * Records each requested sound with its object's path, clip and volume instead of playing it, so
 * that CountOf can tell how often a clip was asked for.
 */
#include <algorithm>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/SceneObject.h"

namespace engine {

void SilentAudioOutput::Play(SoundSource& source) {
    played_.push_back({source.object().Path(), source.clip, source.volume});
}

size_t SilentAudioOutput::CountOf(const std::string& clip) const {
    return size_t(std::count_if(played_.begin(), played_.end(),
                                [&](const Played& p) { return p.clip == clip; }));
}

}  // namespace engine
