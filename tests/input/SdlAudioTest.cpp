// The audio device backend opens on SDL's dummy driver with the game's clips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "targets/sdl/SdlAudio.h"

using namespace engine;

TEST(SdlAudio, PlaysTheGameClipsOnTheDevice) {
    // The last argument, 0, keeps a driver already set in the environment, so "dummy" is only the
    // default. It has to be set before Open brings up the audio.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<targets::SdlAudio> audio = targets::SdlAudio::Open(std::string(SLOWMO_SOURCE_ASSETS) + "/sounds");
    ASSERT_NE(audio, nullptr);
    // Taken before the move below, which leaves `audio` empty.
    targets::SdlAudio* device = audio.get();
    Engine engine;
    engine.SetAudioOutput(std::move(audio));
    auto& music = engine.CreateObject("music").Add<SoundSource>();
    music.clip = "music_arena";
    music.loop = true;
    music.Play();
    EXPECT_TRUE(device->IsPlaying(music));
    // Volume 0 mutes but does not stop: the looping source still counts as playing until Stop.
    music.SetVolume(0);
    EXPECT_TRUE(device->IsPlaying(music));
    music.Stop();
    EXPECT_FALSE(device->IsPlaying(music));
}
