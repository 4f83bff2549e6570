#pragma once
// Short-lived effects that are drawn and never simulated: sparks, bursts of
// particles, expanding rings, floating texts, and the look of the whole
// screen (a slowed grade with a vignette, a red pulse when the player is
// hurt). The game adds them at its events; nothing here is a scene object,
// nothing reads or draws from the engine's random generator, so a state dump
// or a replay cannot tell whether effects ran.
//
// A renderer draws what Shapes() and Look() hand it, in world units through
// the main camera, over the world and under the controls. Shapes age on game
// time (slow motion slows them, a paused game holds them); the screen look
// fades on real time, so it reaches the screen within a few frames at any
// time scale.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct EffectShape {
    enum class Kind {
        Disc,   // filled circle: `at`, `radius`
        Ring,   // circle outline: `at`, `radius`, `width`
        Spark,  // segment from `at` to `to`, `width` wide
        Text,   // `text` centred on `at`, `radius` is half its height; a dark outline keeps it readable
    };
    Kind kind = Kind::Disc;
    Vec2 at{};
    Vec2 to{};
    float radius = 0;
    float width = 0;
    Color color{};
    std::string text;
};

// Both amounts run from 0 (none) to 1 (full). A renderer multiplies the world
// by `grade`, darkens the edges toward `vignette` by `vignetteStrength` and
// closes black bars over `letterbox` of the height at the top and the bottom.
struct ScreenLook {
    float slow = 0;
    float hurt = 0;
    Color grade{1, 1, 1, 1};
    Color vignette{0, 0, 0, 1};
    float vignetteStrength = 0;
    float letterbox = 0;
};

class EffectList {
public:
    // A crowd of effects stays readable: beyond this many the oldest go.
    static constexpr size_t kMaxEffects = 64;
    // Real seconds the slowed look takes to come in or go out.
    static constexpr double kLookFade = 0.15;

    // Adding does nothing while switched off (tests compare runs with and
    // without effects; a setting may turn them off).
    void SetEnabled(bool on);
    bool enabled() const { return enabled_; }

    // A small bright flash with a few sparks (a hit that does not kill).
    void Flash(Vec2 at, Color color, float size);
    // Particles thrown out from `at` that fall and fade (a kill).
    void Burst(Vec2 at, Color color, int count, float speed);
    // A ring that grows from nothing to `radius` and fades.
    void Shockwave(Vec2 at, Color color, float radius, double seconds);
    // A text that rises and fades ("+100").
    void FloatingText(Vec2 at, std::string text, Color color, float height);
    // The screen's red pulse, strongest at once and gone after `seconds`.
    void HurtPulse(float strength, double seconds);

    // Ages every effect to game time `gameTime` and moves the screen look
    // toward the time scale by `realFrameTime`. A game clock that went back
    // (a new scene) drops everything.
    void Advance(double gameTime, double realFrameTime, float timeScale);
    void Clear();

    std::vector<EffectShape> Shapes() const;
    ScreenLook Look() const;
    size_t size() const { return effects_.size(); }
    // How many effects were ever added (tests).
    uint64_t added() const { return added_; }

private:
    struct Particle {
        Vec2 position, velocity;
        float size;
    };
    struct Effect {
        enum class Kind { Flash, Burst, Shockwave, Text } kind;
        Vec2 at;
        Color color;
        float size;
        double born;      // game time
        double lifetime;  // game seconds
        std::vector<Particle> particles;
        std::string text;
    };
    void Add(Effect effect);
    float RandomIn(float lo, float hi);
    static void Append(const Effect& e, double now, std::vector<EffectShape>& out);

    std::vector<Effect> effects_;
    // The effects' own numbers: the engine's generator belongs to the game.
    std::minstd_rand random_{12345};
    double now_ = 0;
    double lastAdvance_ = 0;
    float slow_ = 0;
    float hurt_ = 0;
    double hurtSeconds_ = 0;
    bool enabled_ = true;
    uint64_t added_ = 0;
};

}  // namespace engine
