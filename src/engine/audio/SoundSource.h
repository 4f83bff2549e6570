#pragma once
// A sound source on a scene object: a clip, a volume and whether it loops.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class SoundSource : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::SoundSource;
    using KindRoot = SoundSource;
    SoundSource() : Component(kKind) {}

    // Plays the clip from its start (a source plays one sound at a time).
    // A source on a hidden object, or switched off, stays silent.
    void Play();
    void Stop();
    // Changes the volume, also of a sound that is playing (the arena music is
    // muted this way). Writing `volume` directly only affects the next Play.
    void SetVolume(float v);
    // Called once when the object's scene starts: plays a playOnStart source.
    void StartUp();

    float volume = 1;
    std::string clip;
    bool loop = false;
    bool playOnStart = false;  // music starts with its scene
    static void Declare(Declaration<SoundSource>& d);

    // Audio-internal: voice playing this source, or -1.
    int voice_ = -1;

private:
    void OnActiveChanged() override;
    void OnEnabledChanged() override;
};

}  // namespace engine
