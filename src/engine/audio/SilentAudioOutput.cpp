#include <algorithm>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Tests read the last few plays; dropping the older half at twice this many
// keeps the cost of a play constant.
constexpr size_t kKeptPlays = 4096;
}  // namespace

void SilentAudioOutput::Play(SoundSource& source) {
    if (played_.size() >= 2 * kKeptPlays) played_.erase(played_.begin(), played_.begin() + kKeptPlays);
    played_.push_back({source.object().Path(), source.clip, source.volume});
}

size_t SilentAudioOutput::CountOf(const std::string& clip) const {
    return size_t(std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.clip == clip; }));
}

}  // namespace engine
