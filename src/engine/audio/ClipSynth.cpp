/*
 * Turns a JSON parameter set into 16-bit samples, checking it as it goes. FromFile reads and
 * parses the text and hands it to FromJson, which checks the version and picks Music or Effect.
 * Both read their fields through the checking helpers, run an Oscillator shaped by an Envelope
 * into a buffer of doubles, and convert that with ToPcm at the end. Any bad field throws through
 * Fail, and FromJson turns the exception into the result's error text.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FileText.h"
#include "engine/core/JsonDepth.h"

namespace engine {

namespace {

using nlohmann::json;

// Carries the message from any depth of the checks up to FromJson, which catches it, so it does
// not leave this code.
struct BadParams {
    std::string message;
};

[[noreturn]] void Fail(std::string message) {
    throw BadParams{std::move(message)};
}

std::string Format(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Makes a misspelt optional field an error; otherwise its fallback would be used without a word.
void CheckKeys(const json& j, const std::set<std::string>& allowed, const std::string& where) {
    for (auto& [key, _] : j.items())
        if (!allowed.count(key)) Fail(where + "unknown key '" + key + "'");
}

double Number(const json& j, const char* key, double fallback, double lo, double hi, const std::string& where = {}) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(where + "'" + key + "' must be a number");
    double v = it->get<double>();
    // Written as a negated "in range" test so that a NaN, for which every comparison is false, is
    // refused too.
    if (!(v >= lo && v <= hi)) Fail(where + "'" + key + "' must be from " + Format(lo) + " to " + Format(hi));
    return v;
}

double RequiredNumber(const json& j, const char* key, double lo, double hi) {
    if (!j.contains(key)) Fail(std::string("'") + key + "' is missing");
    // The fallback of 0 is not reached, since the key is known to be present.
    return Number(j, key, 0, lo, hi);
}

enum class Wave { Sine, Square, Triangle, Saw, Noise };

Wave ReadWave(const json& j, const std::string& where) {
    auto it = j.find("waveform");
    if (it == j.end()) Fail(where + "'waveform' is missing");
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"triangle", Wave::Triangle},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
    if (it->is_string())
        for (auto& [name, wave] : kWaves)
            if (*it == name) return wave;
    Fail(where + "'waveform' must be one of sine, square, triangle, saw, noise");
}

struct Envelope {
    double attack = 0.005, decay = 0, sustain = 1, release = 0.02;

    // Gain at time t of a sound lasting `length` seconds; the release ends it
    // at 0 so that sounds and music loops start and stop without a click.
    double At(double t, double length) const {
        // With attack 0.005, decay 0.04 and sustain 0.6, the gain climbs to 1 at 0.005 s, is 1 -
        // 0.4 * 0.02 / 0.04 = 0.8 at 0.025 s, and stays at 0.6 from 0.045 s. An attack or decay of
        // 0 fails its own test, so neither is divided by.
        double g = sustain;
        if (t < attack)
            g = t / attack;
        else if (t < attack + decay)
            g = 1 - (1 - sustain) * (t - attack) / decay;
        // The release is counted back from the end and multiplies whatever gain is in force, so in
        // a sound shorter than its attack plus release the two overlap. With 0.03 s left of a 0.06
        // s release the gain is halved.
        double left = length - t;
        if (left < release) g *= std::max(0.0, left / release);
        return g;
    }
};

// Without an envelope the defaults of the struct apply, and a partial one keeps the default of
// each field it omits.
Envelope ReadEnvelope(const json& j, const std::string& where) {
    Envelope e;
    auto it = j.find("envelope");
    if (it == j.end()) return e;
    std::string at = where + "envelope: ";
    if (!it->is_object()) Fail(at + "must be an object");
    CheckKeys(*it, {"attack", "decay", "sustain", "release"}, at);
    e.attack = Number(*it, "attack", e.attack, 0, 10, at);
    e.decay = Number(*it, "decay", e.decay, 0, 10, at);
    e.sustain = Number(*it, "sustain", e.sustain, 0, 1, at);
    e.release = Number(*it, "release", e.release, 0, 10, at);
    return e;
}

// A waveform generator with a continuous phase, so that pitch changes
// (sweeps, one note to the next) do not click.
class Oscillator {
public:
    Oscillator(Wave wave, double duty, double noise, int rate) : wave_(wave), duty_(duty), noise_(noise), rate_(rate) {}

    // Returns the sample at the current phase, then advances the phase by the share of a period
    // that one sample covers. The phase is kept from 0 up to 1, whatever the frequency does
    // between calls.
    double Next(double frequency) {
        double v = 0;
        switch (wave_) {
            case Wave::Sine: v = std::sin(2 * std::numbers::pi * phase_); break;
            // Centred on zero whatever its duty (a 25% pulse of +1/-1 would
            // sit half a unit below it): the same peak-to-peak, no offset.
            case Wave::Square: v = 2 * ((phase_ < duty_ ? 1 : 0) - duty_); break;
            // Starts at 1, falls to -1 at half a period and climbs back.
            case Wave::Triangle: v = 4 * std::abs(phase_ - 0.5) - 1; break;
            case Wave::Saw: v = 2 * phase_ - 1; break;
            case Wave::Noise: v = held_; break;
        }
        // Kept to tell whether this step crossed the middle of the period or wrapped round to its
        // start.
        double before = phase_;
        phase_ += frequency / rate_;
        phase_ -= std::floor(phase_);
        // Pitched noise: a new random level every half period.
        if (wave_ == Wave::Noise && (phase_ < before || (before < 0.5 && phase_ >= 0.5))) held_ = White();
        if (noise_ > 0) v = v * (1 - noise_) + White() * noise_;
        return v;
    }

private:
    // A fixed-seed generator: clips sound the same on every run and never
    // touch the game's own random numbers.
    double White() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }

    Wave wave_;
    double duty_, noise_;
    int rate_;
    double phase_ = 0;
    double held_ = 0;
    // Must not be zero: the shifts and xors in White would then give zero for ever.
    uint32_t state_ = 0x9E3779B9u;
};

struct Note {
    double frequency;  // 0 for a rest
    double beats;
};

double NoteFrequency(const std::string& name, const std::string& token) {
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Declared to return double only so that callers can write "return bad()"; Fail throws before
    // any value is returned.
    auto bad = [&]() -> double { Fail("note '" + token + "': expected a name like A4, C#5, Bb3 or R"); };
    if (name.empty() || name[0] < 'A' || name[0] > 'G') return bad();
    int semitone = kSemitones[name[0] - 'A'];
    size_t i = 1;
    // A flat or sharp may cross the octave: Cb4 becomes semitone -1, which ends as the same pitch
    // as B3.
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
    std::string octave = name.substr(i);
    if (octave.size() != 1 || octave[0] < '0' || octave[0] > '8') return bad();
    // Note numbers count semitones with A4 at 69: 12 * (4 + 1) + 9 = 69 gives 440 Hz, and C#5 is
    // 12 * 6 + 1 = 73, four semitones up, about 554.4 Hz.
    int midi = 12 * (octave[0] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<Note> ParseNotes(const std::string& text, const std::string& where) {
    std::vector<Note> notes;
    const char* space = " \t\n\v\f\r";
    for (size_t start = text.find_first_not_of(space), stop = 0; start != std::string::npos;
         start = text.find_first_not_of(space, stop)) {
        // The last token may have no space after it; find_first_of then gives npos, which min cuts
        // to the text's size, and the next search from there ends the loop.
        stop = std::min(text.find_first_of(space, start), text.size());
        std::string token = text.substr(start, stop - start);
        size_t colon = token.find(':');
        if (colon == std::string::npos) Fail(where + "note '" + token + "': expected NAME:BEATS");
        std::string name = token.substr(0, colon), length = token.substr(colon + 1);
        char* end = nullptr;
        double beats = std::strtod(length.c_str(), &end);
        // The whole text after the colon must be a number, so "1x" fails on *end, and the negated
        // range test refuses NaN as well as infinity.
        if (length.empty() || *end != '\0' || !(beats > 0 && beats <= 64))
            Fail(where + "note '" + token + "': beats must be a number above 0, at most 64");
        // NoteFrequency knows the token but not the track, so its message is rethrown with the
        // track's prefix.
        try {
            notes.push_back({name == "R" ? 0.0 : NoteFrequency(name, token), beats});
        } catch (BadParams& e) {
            Fail(where + e.message);
        }
    }
    if (notes.empty()) Fail(where + "'notes' holds no note");
    return notes;
}

std::vector<int16_t> ToPcm(const std::vector<double>& mix) {
    std::vector<int16_t> out(mix.size());
    // Clamping comes before the conversion, because tracks added together can pass 1 and would not
    // fit in 16 bits.
    for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767));
    return out;
}

Clip Effect(const json& j, int rate) {
    CheckKeys(j, {"version", "waveform", "duty", "frequency", "duration", "envelope", "noise", "volume"}, "");
    Wave wave = ReadWave(j, "");
    double duty = Number(j, "duty", 0.5, 0.01, 0.99);
    double f0 = 0, f1 = 0;
    auto f = j.find("frequency");
    const char* frequencyRule = "'frequency' must be a number from 20 to 20000, or [start, end]";
    if (f == j.end()) Fail("'frequency' is missing");
    if (f->is_number()) {
        f0 = f1 = f->get<double>();
    } else if (f->is_array() && f->size() == 2 && (*f)[0].is_number() && (*f)[1].is_number()) {
        f0 = (*f)[0].get<double>();
        f1 = (*f)[1].get<double>();
    } else {
        Fail(frequencyRule);
    }
    // One check for both forms. It also keeps both ends above zero, which the division and power
    // of the sweep below rely on.
    if (!(f0 >= 20 && f0 <= 20000 && f1 >= 20 && f1 <= 20000)) Fail(frequencyRule);
    double seconds = RequiredNumber(j, "duration", 0.001, 10);
    Envelope env = ReadEnvelope(j, "");
    double noise = Number(j, "noise", 0, 0, 1);
    double volume = Number(j, "volume", 1, 0, 1);

    size_t count = size_t(std::lround(seconds * rate));
    std::vector<double> mix(count);
    Oscillator osc(wave, duty, noise, rate);
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        // Equal times give equal frequency ratios: a sweep from 660 to 990 is at 660 * sqrt(1.5),
        // about 808 Hz, halfway through, not at 825. With a single number the ratio is 1 and the
        // pitch holds.
        double frequency = f0 * std::pow(f1 / f0, t / seconds);  // sweeps sound even in pitch
        mix[i] = osc.Next(frequency) * env.At(t, seconds) * volume;
    }
    return Clip{ToPcm(mix), rate, false};
}

// Needs "tracks" to be present, as FromJson has checked: operator[] on a const json must not be
// given a missing key.
Clip Music(const json& j, int rate) {
    CheckKeys(j, {"version", "tempo", "volume", "tracks"}, "");
    double tempo = RequiredNumber(j, "tempo", 20, 400);
    double volume = Number(j, "volume", 1, 0, 1);
    const json& tracks = j["tracks"];
    if (!tracks.is_array() || tracks.empty()) Fail("'tracks' must be a list of tracks");
    double secondsPerBeat = 60.0 / tempo;

    // Grows to the end of the longest track; a shorter track is not repeated and adds nothing
    // after its last note.
    std::vector<double> mix;
    for (size_t t = 0; t < tracks.size(); ++t) {
        const json& track = tracks[t];
        std::string where = "track " + std::to_string(t + 1) + ": ";
        if (!track.is_object()) Fail(where + "must be an object");
        CheckKeys(track, {"waveform", "duty", "noise", "volume", "envelope", "notes"}, where);
        Wave wave = ReadWave(track, where);
        double duty = Number(track, "duty", 0.5, 0.01, 0.99, where);
        double noise = Number(track, "noise", 0, 0, 1, where);
        double trackVolume = Number(track, "volume", 1, 0, 1, where);
        Envelope env = ReadEnvelope(track, where);
        auto notesIt = track.find("notes");
        if (notesIt == track.end() || !notesIt->is_string()) Fail(where + "'notes' must be a text");
        std::vector<Note> notes = ParseNotes(notesIt->get<std::string>(), where);

        // One oscillator per track, not per note, so the phase carries over from note to note.
        Oscillator osc(wave, duty, noise, rate);
        double beat = 0;
        for (const Note& note : notes) {
            // Both ends are rounded from the running beat total, so rounding errors do not add up
            // and each note starts on the sample where the one before ended. At tempo 132 and
            // 44100 Hz, one-beat notes end at samples 20045 and 40091; rounding each length by
            // itself would put the second at 40090.
            size_t start = size_t(std::lround(beat * secondsPerBeat * rate));
            beat += note.beats;
            size_t end = size_t(std::lround(beat * secondsPerBeat * rate));
            // Checked before the buffer grows, so a long note list cannot make it larger than 120
            // seconds.
            if (double(end) / rate > 120) Fail(where + "longer than 120 seconds");
            if (mix.size() < end) mix.resize(end, 0.0);
            // A rest comes after the resize, so it still takes up time, and a rest at the end
            // lengthens the loop.
            if (note.frequency <= 0) continue;
            double length = double(end - start) / rate;
            for (size_t i = start; i < end; ++i)
                mix[i] += osc.Next(note.frequency) * env.At(double(i - start) / rate, length) * trackVolume;
        }
    }
    // Applied to the sum before ToPcm clamps it, so a low volume can bring loud overlapping tracks
    // back into range without clipping.
    for (double& v : mix) v *= volume;
    return Clip{ToPcm(mix), rate, true};
}

}  // namespace

ClipSynth::Result ClipSynth::FromJson(const json& params) const {
    Result r;
    try {
        if (!params.is_object()) Fail("expected an object of sound parameters");
        auto version = params.find("version");
        // The version must be stored as an integer: 1.0 is refused just like a missing one.
        if (version == params.end() || !version->is_number_integer() || *version != kFormatVersion)
            Fail("'version' must be " + std::to_string(kFormatVersion));
        // The presence of "tracks" alone decides the kind, and each kind refuses the other's keys.
        // The clip is assigned only when the builder returns, so it stays empty on an error.
        r.clip = params.contains("tracks") ? Music(params, sampleRate_) : Effect(params, sampleRate_);
    } catch (BadParams& e) {
        r.error = e.message;
    }
    return r;
}

ClipSynth::Result ClipSynth::FromFile(const std::string& path) const {
    std::optional<std::string> read = ReadFileText(path);
    if (!read) return {{}, "cannot read the file"};
    const std::string& text = *read;
    // Nesting is measured on the raw text, before the parser builds any values from it.
    if (JsonNestsTooDeep(text)) return {{}, JsonTooDeepReason()};
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // turns into an error.
    json params = json::parse(text, nullptr, false);
    if (params.is_discarded()) return {{}, "not valid JSON"};
    return FromJson(params);
}

}  // namespace engine
