// Slowed time heard on the mixed output: a second mixed at time scale 0.5 has
// its tones lower (fewer zero crossings, the energy moved down by the pitch
// drop) and its highs filtered away; back at time scale 1 the sound is as
// before. Measured on a two-tone clip and on the shipped arena music.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;

// `seconds` of a low tone with a quieter high one over it.
Clip TwoTones(double low, double high, double seconds) {
    Clip c;
    c.sampleRate = kRate;
    c.music = true;
    for (int i = 0; i < int(seconds * kRate); ++i) {
        double t = double(i) / kRate;
        c.samples.push_back(int16_t(8000 * std::sin(2 * kPi * low * t) + 4000 * std::sin(2 * kPi * high * t)));
    }
    return c;
}

double ZeroCrossingsPerSecond(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * double(kRate) / double(s.size());
}

// The power at one frequency (Goertzel), per sample.
double PowerAt(const std::vector<int16_t>& s, double hz) {
    double k = 2 * std::cos(2 * kPi * hz / kRate), a = 0, b = 0;
    for (int16_t x : s) {
        double next = x + k * a - b;
        b = a;
        a = next;
    }
    return (a * a + b * b - k * a * b) / double(s.size() * s.size());
}

struct SlowedMix : ::testing::Test {
    std::shared_ptr<ClipLibrary> clips = std::make_shared<ClipLibrary>();
    Engine engine;
    Mixer* mixer = nullptr;

    void Use(std::shared_ptr<ClipLibrary> library) {
        clips = std::move(library);
        auto out = std::make_unique<Mixer>(clips, kRate);
        mixer = out.get();
        engine.SetAudioOutput(std::move(out));
    }
    void Play(const std::string& clip) {
        auto& s = engine.CreateObject("speaker").Add<SoundSource>();
        s.clip = clip;
        s.loop = true;
        s.Play();
    }
    std::vector<int16_t> Mix(double seconds) {
        std::vector<int16_t> out(size_t(seconds * kRate));
        // In device-sized pieces, as the audio callback asks for them.
        for (size_t at = 0; at < out.size(); at += 1024)
            mixer->Mix(out.data() + at, std::min<size_t>(1024, out.size() - at));
        return out;
    }
    // The game slows time as the player does: the frame ends with the scale.
    void EndFrameAt(float timeScale) {
        engine.SetTimeScale(timeScale);
        engine.RunFrame(1.0 / 60);
    }
};

}  // namespace

TEST_F(SlowedMix, ASlowedSecondIsLowerAndDuller) {
    clips->Add("chord", TwoTones(1000, 6000, 3));
    Use(clips);
    Play("chord");

    std::vector<int16_t> normal = Mix(1);
    EndFrameAt(0.5f);
    Mix(Mixer::kSlowGlide * 1.5);
    std::vector<int16_t> slowed = Mix(1);
    EndFrameAt(1);
    Mix(Mixer::kSlowGlide * 1.5);
    std::vector<int16_t> again = Mix(1);

    double zcrNormal = ZeroCrossingsPerSecond(normal), zcrSlowed = ZeroCrossingsPerSecond(slowed);
    std::printf("Zero crossings per second: %.0f normal, %.0f slowed, %.0f after\n", zcrNormal, zcrSlowed,
                ZeroCrossingsPerSecond(again));
    // Pitch: every frequency times 1 - kPitchDrop; with the highs filtered
    // away the wave crosses zero less still.
    const double drop = 1 - Mixer::kPitchDrop;
    EXPECT_LT(zcrSlowed, zcrNormal * drop);
    EXPECT_GT(PowerAt(slowed, 1000 * drop), 20 * PowerAt(slowed, 1000));
    EXPECT_GT(PowerAt(normal, 1000), 20 * PowerAt(normal, 1000 * drop));
    // Filter: the high tone, relative to the low one, loses more than 10 dB.
    double highNormal = PowerAt(normal, 6000) / PowerAt(normal, 1000);
    double highSlowed = PowerAt(slowed, 6000 * drop) / PowerAt(slowed, 1000 * drop);
    std::printf("High tone to low tone: %.3f normal, %.4f slowed (%.1f dB)\n", highNormal, highSlowed,
                10 * std::log10(highSlowed / highNormal));
    EXPECT_LT(highSlowed, highNormal / 10);
    // Back at full speed it sounds as it did.
    EXPECT_NEAR(ZeroCrossingsPerSecond(again) / zcrNormal, 1, 0.01);
    EXPECT_NEAR(PowerAt(again, 6000) / PowerAt(again, 1000), highNormal, highNormal * 0.02);
}

TEST_F(SlowedMix, TheChangeGlidesAndFollowsTheTimeScale) {
    clips->Add("chord", TwoTones(1000, 6000, 1));
    Use(clips);
    Play("chord");
    struct Case {
        float timeScale;
        float slowness;
    };
    for (Case c : {Case{1, 0}, Case{0.75f, 0.5f}, Case{0.5f, 1}, Case{0.2f, 1}, Case{1.5f, 0}, Case{0, 1}}) {
        EndFrameAt(c.timeScale);
        Mix(Mixer::kSlowGlide * 1.2);
        EXPECT_FLOAT_EQ(mixer->slowness(), c.slowness) << "time scale " << c.timeScale;
    }
    // From full speed to slowed takes the glide, not one sample: no click.
    EndFrameAt(1);
    Mix(Mixer::kSlowGlide * 1.2);
    EndFrameAt(0.5f);
    Mix(Mixer::kSlowGlide / 2);
    EXPECT_NEAR(mixer->slowness(), 0.5f, 0.02f);
    std::vector<int16_t> gliding = Mix(Mixer::kSlowGlide);
    int biggestStep = 0;
    for (size_t i = 1; i < gliding.size(); ++i)
        biggestStep = std::max(biggestStep, std::abs(gliding[i] - gliding[i - 1]));
    // The two tones' own steepest step is about 2 pi (1000 * 8000 + 6000 * 4000) / 44100.
    EXPECT_LT(biggestStep, 5000);
}

TEST_F(SlowedMix, TheArenaMusicDropsToo) {
    Log::Capture quiet;
    Use(ClipLibrary::LoadFolder(std::string(SLOWMO_TEST_DATA) + "/../../assets/sounds", kRate));
    ASSERT_NE(clips->Find("music_arena"), nullptr);
    Play("music_arena");
    std::vector<int16_t> normal = Mix(1);
    EndFrameAt(0.5f);
    Mix(Mixer::kSlowGlide * 1.5);
    std::vector<int16_t> slowed = Mix(1);
    double zcrNormal = ZeroCrossingsPerSecond(normal), zcrSlowed = ZeroCrossingsPerSecond(slowed);
    std::printf("Arena music, zero crossings per second: %.0f normal, %.0f slowed\n", zcrNormal, zcrSlowed);
    EXPECT_LT(zcrSlowed, zcrNormal * 0.75);
}
