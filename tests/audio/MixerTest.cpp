// The mixer as the engine's audio output: sources start, stop and change
// volume while playing; music and effects follow their own volume settings;
// a missing clip plays as silence with one log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// A clip of a constant level makes every mixed sample read as its gain.
Clip Level(int16_t level, size_t samples, bool music = false) {
    // Lengths can be read as mixed frames in these tests: a clip of 100 samples is heard in frames
    // 0 to 99.
    return Clip{std::vector<int16_t>(samples, level), 1000, music};
}

// The engine owns the mixer and the fixture keeps a plain pointer to it, which is good only while
// that output stays installed. Tests start sounds through sources and read the result straight
// from the mixer.
struct MixerScene : ::testing::Test {
    std::shared_ptr<ClipLibrary> clips = std::make_shared<ClipLibrary>();
    Engine engine;
    Mixer* mixer = nullptr;

    void SetUp() override {
        clips->Add("tone", Level(10000, 1000));
        clips->Add("blip", Level(10000, 100));
        clips->Add("tune", Level(10000, 300, true));
        auto out = std::make_unique<Mixer>(clips);
        // The pointer is taken before the move, which leaves `out` empty.
        mixer = out.get();
        engine.SetAudioOutput(std::move(out));
    }
    SoundSource& Source(const std::string& clip, float volume = 1, bool loop = false) {
        // Each call makes a new object, even for a clip used before, so two calls give two
        // independent sources.
        auto& s = engine.CreateObject("speaker " + clip).Add<SoundSource>();
        s.clip = clip;
        s.volume = volume;
        s.loop = loop;
        return s;
    }
    std::vector<int16_t> Mix(size_t frames) {
        // The buffer starts at -1 so that a frame the mixer fails to write is not mistaken for
        // silence, which must arrive as 0.
        std::vector<int16_t> out(frames, -1);
        mixer->Mix(out.data(), frames);
        return out;
    }
};

}  // namespace

TEST_F(MixerScene, AVolumeChangeReachesAPlayingVoice) {
    SoundSource& s = Source("tone", 0.5f);
    s.Play();
    EXPECT_EQ(Mix(10), std::vector<int16_t>(10, 5000));
    s.SetVolume(0.25f);
    EXPECT_EQ(Mix(10), std::vector<int16_t>(10, 2500));
    s.SetVolume(0);  // the arena music's mute
    EXPECT_EQ(Mix(10), std::vector<int16_t>(10, 0));
    // A volume of 0 mutes the voice without ending it. If it were dropped, raising the volume
    // again would bring back nothing.
    EXPECT_TRUE(mixer->IsPlaying(s));
    s.SetVolume(1);
    EXPECT_EQ(Mix(10), std::vector<int16_t>(10, 10000));
}

TEST_F(MixerScene, SoundsEndLoopStopAndRestart) {
    SoundSource& blip = Source("blip");
    SoundSource& tune = Source("tune", 1, true);
    blip.Play();
    tune.Play();
    // Frame 99 is the blip's last sample, so both clips add up there to 10000 + 10000.
    std::vector<int16_t> first = Mix(150);
    EXPECT_EQ(first[99], 20000);
    EXPECT_EQ(first[100], 10000);  // the blip has ended, the tune goes on
    EXPECT_FALSE(mixer->IsPlaying(blip));
    // With the 150 frames above, the tune has now run 1150 frames over a clip of 300, so it has
    // wrapped around three times.
    Mix(1000);  // well past the tune's length
    EXPECT_TRUE(mixer->IsPlaying(tune));

    tune.Stop();
    EXPECT_EQ(Mix(5), std::vector<int16_t>(5, 0));
    EXPECT_EQ(mixer->PlayingCount(), 0);

    // Playing again restarts the one sound of a source.
    blip.Play();
    // The blip is cut 60 frames into its 100. If the second Play were ignored, only 40 frames
    // would be left and frame 99 of the next mix would be 0.
    Mix(60);
    blip.Play();
    EXPECT_EQ(Mix(100)[99], 10000);
    EXPECT_EQ(mixer->PlayingCount(), 0);
}

TEST_F(MixerScene, MusicFollowsTheMasterVolumeAndEffectsBoth) {
    struct Case {
        float master, effects;
        int16_t effect, music;
    };
    // An effect is scaled by both settings, music by the master alone: at 0.5 and 0.5 the effect
    // gives 2500 and the music 5000. The last case shows the limits: 2 acts as 1 and -1 as 0, so
    // the music stays at 10000.
    for (Case c : {Case{1, 1, 10000, 10000}, Case{1, 0, 0, 10000}, Case{0.5f, 0.5f, 2500, 5000}, Case{0, 1, 0, 0},
                   Case{2, -1, 0, 10000}}) {
        mixer->SetMasterVolume(c.master);
        mixer->SetEffectsVolume(c.effects);
        SoundSource& effect = Source("tone");
        SoundSource& music = Source("tune", 1, true);
        effect.Play();
        music.Play();
        EXPECT_EQ(Mix(1)[0], c.effect + c.music) << c.master << " " << c.effects;
        effect.Stop();
        // Hearing the music alone pins down each share, since the sum by itself could hide two
        // errors that cancel out.
        EXPECT_EQ(Mix(1)[0], c.music) << c.master << " " << c.effects;
        // The next case adds new sources to the same engine, so a tune left looping would be
        // counted in its sums.
        music.Stop();
    }
}

TEST_F(MixerScene, HiddenSourcesAreSilent) {
    SoundSource& s = Source("tone", 1, true);
    s.Play();
    s.object().SetActive(false);  // hiding stops the sound
    EXPECT_FALSE(mixer->IsPlaying(s));
    s.Play();  // and a hidden source does not start
    EXPECT_FALSE(mixer->IsPlaying(s));
    // The object is shown again first, so that only the disabled component can keep the last Play
    // silent.
    s.object().SetActive(true);
    s.SetEnabled(false);
    s.Play();
    EXPECT_FALSE(mixer->IsPlaying(s));
}

TEST_F(MixerScene, RemovingTheObjectEndsItsSound) {
    SoundSource& s = Source("tone", 1, true);
    s.Play();
    engine.Remove(s.object());
    // The sound is required to be gone once a frame has run after the removal, not at the call
    // itself. From here the test asks the mixer and no longer uses the source.
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(mixer->PlayingCount(), 0);
    EXPECT_EQ(Mix(3), std::vector<int16_t>(3, 0));
}

TEST_F(MixerScene, AMissingClipIsSilentWithOneLogLine) {
    // Capturing starts before the first Play, which may already write the line. Two plays of the
    // same missing clip must still leave just one.
    Log::Capture log;
    SoundSource& s = Source("nothing");
    s.Play();
    s.Play();
    EXPECT_EQ(Mix(3), std::vector<int16_t>(3, 0));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Sound clip 'nothing' does not exist; it stays silent."));
}

TEST_F(MixerScene, EveryVoiceBusyTakesTheOldestEffectNotTheMusic) {
    SoundSource& music = Source("tune", 1, true);
    music.Play();
    std::vector<SoundSource*> effects;
    // With the music this asks for one voice more than there are. The music started first, so
    // taking simply the oldest voice would end it; the first effect has to give way instead.
    for (int i = 0; i < Mixer::kVoices; ++i) {
        effects.push_back(&Source("tone"));
        effects.back()->Play();
    }
    EXPECT_EQ(mixer->PlayingCount(), Mixer::kVoices);
    EXPECT_TRUE(mixer->IsPlaying(music));
    EXPECT_FALSE(mixer->IsPlaying(*effects[0]));
    EXPECT_TRUE(mixer->IsPlaying(*effects.back()));
}

// More voices than full scale holds: the limiter holds the sum just below
// it instead of clipping, never crushes it to silence, and gives a lone voice
// its own level back once the pile has gone.
TEST_F(MixerScene, TheLimiterHoldsAPileOfVoicesBelowFullScale) {
    struct Case {
        int voices;
        float volume;
    };
    for (Case c : {Case{4, 1}, Case{Mixer::kVoices, 1}, Case{3, 0.99f}}) {
        SCOPED_TRACE(c.voices);
        std::vector<SoundSource*> pile;
        for (int i = 0; i < c.voices; ++i) {
            pile.push_back(&Source("tone", c.volume, true));
            pile.back()->Play();
        }
        std::vector<int16_t> loud = Mix(2000);
        for (int16_t s : loud) {
            ASSERT_LE(s, int(Mixer::kLimit));
            ASSERT_GE(s, int(Mixer::kLimit) - 1);
        }
        for (SoundSource* s : pile) s->Stop();
        Source("blip").Play();
        EXPECT_LT(Mix(1)[0], 10000);  // still on its way back
        Mix(44100);                   // a second later
        SoundSource& alone = Source("tone");
        alone.Play();
        EXPECT_EQ(Mix(10), std::vector<int16_t>(10, 10000));
        EXPECT_EQ(mixer->limiterGain(), 1.0f);
        alone.Stop();
    }
}

// The arena's music, mixed over one whole loop, swings about zero: no
// constant offset eats into the headroom or thumps when it starts.
TEST(MixedMusic, TheArenaMusicIsCentredOnZero) {
    constexpr int kRate = 44100;
    auto clips = ClipLibrary::LoadFolder(std::string(SLOWMO_SOURCE_ASSETS) + "/sounds", kRate);
    std::shared_ptr<const Clip> music = clips->Find("music_arena");
    ASSERT_TRUE(music && music->music);
    Engine engine;
    auto out = std::make_unique<Mixer>(clips, kRate);
    Mixer& mixer = *out;
    engine.SetAudioOutput(std::move(out));
    auto& source = engine.CreateObject("music").Add<SoundSource>();
    source.clip = "music_arena";
    source.loop = true;
    source.Play();
    std::vector<int16_t> loop(music->samples.size());
    mixer.Mix(loop.data(), loop.size());
    double sum = 0, peak = 0;
    for (int16_t s : loop) {
        sum += s;
        peak = std::max(peak, std::abs(double(s)));
    }
    double mean = sum / double(loop.size()) / 32767;
    std::printf("Arena music: average %.4f%% of full scale, peak %.1f%%\n", 100 * mean, 100 * peak / 32767);
    EXPECT_LT(std::abs(mean), 0.005);
    EXPECT_GT(peak, 0.3 * 32767);
}

TEST(ClipLibrary, BadFilesCostOneLogLineEach) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("slowmo_sounds_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("good.json", R"({"version": 1, "waveform": "sine", "frequency": 440, "duration": 0.05})");
    write("broken.json", "{ not json");
    write("wrong.json", R"({"version": 1, "waveform": "sine", "frequency": 440})");
    write("notes.txt", "ignored");

    Log::Capture log;
    // At 8000 samples a second the good clip's 0.05 s come to 400 samples.
    auto library = ClipLibrary::LoadFolder(dir.string(), 8000);
    EXPECT_EQ(library->Names(), std::vector<std::string>{"good"});
    EXPECT_EQ(library->Find("good")->samples.size(), 400u);
    // The lines below index the log, so a wrong count must stop the test here. They also expect
    // broken.json to be reported before wrong.json, and notes.txt not at all.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("broken.json: not valid JSON"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("wrong.json: 'duration' is missing"), std::string::npos) << log.lines()[1];
    // Playing a clip whose file was bad adds nothing more to the log.
    EXPECT_EQ(library->Find("wrong"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);

    log.Clear();
    // A folder that does not exist still gives a usable, empty library, at the cost of one log
    // line.
    auto none = ClipLibrary::LoadFolder((dir / "missing").string(), 8000);
    EXPECT_TRUE(none->Names().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    fs::remove_all(dir);
}

// A library listed first and synthesized later (on a look-up, or one clip at
// a time) holds the same clips as one synthesized at once, and logs a bad
// file once either way.
TEST(ClipLibrary, ListedClipsMatchLoadedOnes) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("slowmo_listed_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("beep.json", R"({"version": 1, "waveform": "square", "frequency": [660, 990], "duration": 0.05})");
    write("hum.json", R"({"version": 1, "waveform": "sine", "frequency": 110, "duration": 0.02, "noise": 0.2})");
    write("wrong.json", R"({"version": 1, "waveform": "sine", "frequency": 440})");
    auto loaded = ClipLibrary::LoadFolder(dir.string(), 8000);

    enum class Way { LookUp, OneAtATime, Names };
    for (Way way : {Way::LookUp, Way::OneAtATime, Way::Names}) {
        SCOPED_TRACE(int(way));
        Log::Capture log;
        auto listed = ClipLibrary::ListFolder(dir.string(), 8000);
        EXPECT_TRUE(log.lines().empty());
        if (way == Way::OneAtATime) {
            int made = 0;
            while (listed->SynthesizeNext()) ++made;
            EXPECT_EQ(made, 3);
        }
        if (way == Way::Names) {
            EXPECT_EQ(listed->Names(), (std::vector<std::string>{"beep", "hum"}));
        }
        for (const char* name : {"beep", "hum"}) {
            ASSERT_NE(listed->Find(name), nullptr) << name;
            EXPECT_EQ(listed->Find(name)->samples, loaded->Find(name)->samples) << name;
        }
        EXPECT_EQ(listed->Find("wrong"), nullptr);
        EXPECT_EQ(listed->Find("wrong"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("wrong.json: 'duration' is missing"), std::string::npos) << log.lines()[0];
        EXPECT_FALSE(listed->SynthesizeNext());
    }
    fs::remove_all(dir);
}
