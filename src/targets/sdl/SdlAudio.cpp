/*
 * Plays the game's sounds through an SDL device whose callback thread pulls samples from the
 * mixer. Open builds the object and Start brings up SDL's audio and the device; after that Fill
 * runs on SDL's thread while the game's calls change the same mixer_ under Lock. The destructor
 * undoes only as much as Start achieved.
 */
#include "targets/sdl/SdlAudio.h"

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Log.h"

namespace targets {

// Keeps the callback out for as long as it is in scope. Copies are deleted since each would unlock
// once more than was locked.
class SdlAudio::Lock {
public:
    explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Lock() { SDL_UnlockAudioDevice(device_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

std::unique_ptr<SdlAudio> SdlAudio::Open(const std::string& soundsFolder) {
    std::unique_ptr<SdlAudio> audio(new SdlAudio(engine::ClipLibrary::ListFolder(soundsFolder, kSampleRate)));
    if (!audio->Start()) return nullptr;
    return audio;
}

bool SdlAudio::Start() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Write(std::string("No audio: ") + SDL_GetError());
        return false;
    }
    // Set before the device is opened, so that a failure there still shuts the subsystem down when
    // Open drops the object.
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 1024 samples at 44100 a second is about 23 ms of sound per callback.
    want.samples = 1024;
    want.callback = &SdlAudio::Fill;
    want.userdata = this;
    // No changes allowed: SDL converts our mono stream to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        engine::Log::Write(std::string("No audio device: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlAudio::~SdlAudio() {
    // Closing waits for a running callback, so the mixer outlives the mix.
    if (device_) SDL_CloseAudioDevice(device_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::SynthesizeNextClip() {
    // The library is only looked up from the game's thread (Play): the mix
    // holds the clips it plays.
    clips_->SynthesizeNext();
}

// `length` counts bytes: 2048 bytes are 1024 samples of 16 bits. SDL holds the device's lock
// around the callback, so none is taken here.
void SdlAudio::Fill(void* self, Uint8* stream, int length) {
    static_cast<SdlAudio*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream), size_t(length) / sizeof(int16_t));
}

void SdlAudio::Play(engine::SoundSource& source) {
    Lock lock(device_);
    mixer_.Play(source);
}

void SdlAudio::Stop(engine::SoundSource& source) {
    Lock lock(device_);
    mixer_.Stop(source);
}

void SdlAudio::VolumeChanged(engine::SoundSource& source) {
    Lock lock(device_);
    mixer_.VolumeChanged(source);
}

void SdlAudio::SetTimeScale(float scale) {
    Lock lock(device_);
    mixer_.SetTimeScale(scale);
}

void SdlAudio::SetMasterVolume(float v) {
    Lock lock(device_);
    mixer_.SetMasterVolume(v);
}

void SdlAudio::SetEffectsVolume(float v) {
    Lock lock(device_);
    mixer_.SetEffectsVolume(v);
}

bool SdlAudio::IsPlaying(const engine::SoundSource& source) {
    Lock lock(device_);
    return mixer_.IsPlaying(source);
}

}  // namespace targets
