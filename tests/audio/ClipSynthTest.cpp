// Sound synthesis from the parameter files: every clip the scenes name comes
// out audible and as long as its parameters say; bad parameters are refused
// with a message, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/ClipSynth.h"

using namespace engine;
using nlohmann::json;

namespace {

// Each synth below is built with this rate and the expected lengths are worked out with it, so
// both sides turn seconds into samples alike. The pulse test also leans on its value: 220.5 Hz
// gives a period of exactly 100 samples, so its duties fall on whole samples (10, 25, 50 and 75).
constexpr int kRate = 22050;
const std::string kSounds = std::string(SLOWMO_SOURCE_ASSETS) + "/sounds/";

json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// Expected length, worked out from the file alone: an effect's duration, or
// the longest track's beats at the tempo.
size_t ExpectedSamples(const json& params) {
    // Rounded, not cut: a product that lands just under a whole number would otherwise lose a
    // sample. 0.1 s gives 2205.
    if (!params.contains("tracks")) return size_t(std::lround(params["duration"].get<double>() * kRate));
    double beats = 0;
    for (auto& track : params["tracks"]) {
        std::istringstream notes(track["notes"].get<std::string>());
        double sum = 0;
        // A token is NAME:BEATS and only the beats count, rests included: "A4:1 R:0.5" adds up to
        // 1.5.
        for (std::string token; notes >> token;) sum += std::stod(token.substr(token.find(':') + 1));
        // Tracks sound together, so the longest sets the length, not their sum.
        beats = std::max(beats, sum);
    }
    // Beats become samples in one step at the end, so no rounding piles up from note to note. 8
    // beats at tempo 120 are 4 s, or 88200 samples.
    return size_t(std::lround(beats * 60 / params["tempo"].get<double>() * kRate));
}

}  // namespace

TEST(ClipSynth, EveryClipOfTheGameIsAudibleAndAsLongAsItsParameters) {
    ClipSynth synth(kRate);
    // The names are listed by hand: a new clip is checked only once it is added here.
    for (std::string name :
         {"jump", "hit_taken", "coin", "shot", "click", "explosion", "enemy_hit", "death", "revive", "music_arena"}) {
        SCOPED_TRACE(name);
        std::string path = kSounds + name + ".json";
        ClipSynth::Result r = synth.FromFile(path);
        ASSERT_TRUE(r.ok()) << r.error;
        json params = ReadJson(path);
        EXPECT_EQ(r.clip.samples.size(), ExpectedSamples(params));
        EXPECT_EQ(r.clip.sampleRate, kRate);
        EXPECT_EQ(r.clip.music, params.contains("tracks"));

        // A double, because the square of one loud sample is near 1.07e9 and a few of them would
        // overflow an int.
        double energy = 0;
        int peak = 0;
        for (int16_t s : r.clip.samples) {
            energy += double(s) * s;
            peak = std::max(peak, std::abs(int(s)));
        }
        double rms = std::sqrt(energy / double(r.clip.samples.size()));
        EXPECT_GT(peak, 4000);
        // The peak alone would pass for a single spike in silence; the mean level rules that out.
        EXPECT_GT(rms, 300);
        // Each sound fades out, so a loop or a cut-off never clicks.
        EXPECT_LT(std::abs(int(r.clip.samples.back())), 200);
    }
}

// A pulse of any duty swings about zero as far each way as its duty
// allows: high for its share of the period, low for the rest, averaging 0.
TEST(ClipSynth, PulsesOfEveryDutyAreCentred) {
    ClipSynth synth(kRate);
    for (double duty : {0.1, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE(duty);
        // The flat envelope, with no attack or release, keeps ramps from shifting the average or
        // the peaks.
        json params = {{"version", 1},
                       {"waveform", "square"},
                       {"duty", duty},
                       {"frequency", 220.5},
                       {"duration", 1.0},
                       {"volume", 0.5},
                       {"envelope", {{"attack", 0}, {"sustain", 1}, {"release", 0}}}};
        ClipSynth::Result r = synth.FromJson(params);
        ASSERT_TRUE(r.ok()) << r.error;
        double sum = 0;
        int high = 0, low = 0;
        for (int16_t s : r.clip.samples) {
            sum += s;
            high = std::max(high, int(s));
            low = std::min(low, int(s));
        }
        // One second holds 220.5 periods, so half a period stays unbalanced. At duty 0.5 that is
        // 50 samples at half scale over 22050, about 0.0011, which the tolerance covers.
        EXPECT_NEAR(sum / double(r.clip.samples.size()) / 32767, 0, 0.005);
        // The duty moves both levels but not their distance: 0.1 gives about 29490 and -3277, 0.5
        // gives about 16384 either way.
        EXPECT_NEAR(high - low, 32767, 40);  // peak to peak as before: volume 0.5 of two units
    }
}

TEST(ClipSynth, BadParametersAreRefusedWithAReason) {
    struct Case {
        const char* params;
        const char* reason;
    };
    const Case cases[] = {
        {R"([1, 2])", "expected an object"},
        {R"({"waveform": "sine", "frequency": 440, "duration": 0.1})", "'version' must be 1"},
        {R"({"version": 2, "waveform": "sine", "frequency": 440, "duration": 0.1})", "'version' must be 1"},
        {R"({"version": 1, "waveform": "piano", "frequency": 440, "duration": 0.1})", "'waveform' must be one of"},
        {R"({"version": 1, "frequency": 440, "duration": 0.1})", "'waveform' is missing"},
        {R"({"version": 1, "waveform": "sine", "frequency": 5, "duration": 0.1})", "'frequency' must be"},
        {R"({"version": 1, "waveform": "sine", "frequency": [440], "duration": 0.1})", "'frequency' must be"},
        {R"({"version": 1, "waveform": "sine", "frequency": 440, "duration": 0})", "'duration' must be from"},
        {R"({"version": 1, "waveform": "sine", "frequency": 440})", "'duration' is missing"},
        {R"({"version": 1, "waveform": "sine", "frequency": 440, "duration": 0.1, "volum": 1})", "unknown key 'volum'"},
        {R"({"version": 1, "waveform": "sine", "frequency": 440, "duration": 0.1, "envelope": {"sustain": 2}})",
         "envelope: 'sustain' must be from 0 to 1"},
        {R"({"version": 1, "tempo": 120, "tracks": []})", "'tracks' must be a list"},
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": "H4:1"}]})", "track 1: note 'H4:1'"},
        // Notes part at any white space, a tab and a line end too.
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": " A4:1\t\nR:0.5\r\n H4:1 "}]})",
         "track 1: note 'H4:1'"},
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": "A4:1\u000bB4:1e9"}]})",
         "note 'B4:1e9': beats must be"},
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": "A4"}]})", "expected NAME:BEATS"},
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": "A4:0"}]})", "beats must be"},
        {R"({"version": 1, "tempo": 120, "tracks": [{"waveform": "sine", "notes": "  "}]})", "holds no note"},
        {R"({"version": 1, "tempo": 1, "tracks": [{"waveform": "sine", "notes": "A4:1"}]})", "'tempo' must be from"},
        {R"({"version": 1, "tempo": 20, "tracks": [{"waveform": "sine", "notes": "A4:64"}]})",
         "longer than 120 seconds"},
    };
    ClipSynth synth(kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        ClipSynth::Result r = synth.FromJson(json::parse(c.params));
        EXPECT_FALSE(r.ok());
        // Matched as a part of the message, so the wording around the reason may change.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        // A refusal hands back no half-made sound, even when good notes come before the bad one.
        EXPECT_TRUE(r.clip.samples.empty());
    }
}

TEST(ClipSynth, AFileNestedTooDeepIsRefusedBeforeItIsRead) {
    std::string path = ::testing::TempDir() + "deep_sound.json";
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the synth opens it. The brackets balance, which leaves depth as the only thing wrong.
    std::ofstream(path) << R"({"version": 1, "waveform": "sine", "frequency": 440, "duration": 0.1, "envelope": )"
                        << std::string(50000, '[') << std::string(50000, ']') << "}";
    ClipSynth::Result r = ClipSynth(kRate).FromFile(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "objects and arrays nest more than 200 levels deep");
    std::remove(path.c_str());
}

TEST(ClipSynth, NotesPlayAtTheirPitch) {
    // A4 for one beat at 60 beats a minute: 440 rising zero crossings in 1 s.
    ClipSynth synth(kRate);
    ClipSynth::Result r = synth.FromJson(
        json::parse(R"({"version": 1, "tempo": 60, "tracks": [{"waveform": "sine", "notes": "A4:1 R:1"}]})"));
    ASSERT_TRUE(r.ok()) << r.error;
    // Two beats at one second each. A wrong size must stop the test here, since the loops below
    // index by it.
    ASSERT_EQ(r.clip.samples.size(), size_t(2 * kRate));
    int rising = 0;
    // Only the first second, the tone, is searched. Going from below zero to zero or above happens
    // once a period; a start at zero is not counted, hence the tolerance of 2.
    for (size_t i = 1; i < size_t(kRate); ++i)
        if (r.clip.samples[i - 1] < 0 && r.clip.samples[i] >= 0) ++rising;
    EXPECT_NEAR(rising, 440, 2);
    // The rest must be exactly zero from its first sample, so no tail of the note may run into it.
    // The assert stops at the first bad sample instead of reporting thousands.
    for (size_t i = kRate; i < r.clip.samples.size(); ++i) ASSERT_EQ(r.clip.samples[i], 0) << "rest at " << i;
}
