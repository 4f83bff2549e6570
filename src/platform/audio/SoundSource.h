#pragma once
// A sound source on a scene object: a clip, a volume and whether it loops.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace engine {

class SoundSource : public Component {
public:
    void Play();
    void Stop();
    float volume = 1;
    std::string clip;
    bool loop = false;
    bool playOnStart = false;  // music starts with its scene
    static void Declare(Declaration<SoundSource>& d);

    // Audio-internal: voice playing this source, or -1.
    int voice_ = -1;

private:
    void OnActiveChanged() override;
};

}  // namespace engine
