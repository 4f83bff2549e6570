/*
 * Keeps short-lived effects and turns them into plain shapes, along with a screen look for slowed
 * time and hurt pulses. The effect makers stamp the time of the last Advance and draw their random
 * particles once; Advance then drops what has outlived its lifetime. Shapes works out positions
 * and fades from age alone, so it and Look change nothing and may be called repeatedly between two
 * Advances. Effects age in game time, while the screen look fades in real time.
 */
#include "engine/render/EffectList.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// World units per game second squared: particles fall a little slower than
// the bodies do, so a burst hangs long enough to be seen.
constexpr float kParticleGravity = -14;
constexpr float kTwoPi = 6.2831853f;
// The slowed world: a cool, darker grade, and dark blue edges.
const Color kSlowGrade{0.6f, 0.72f, 1.0f, 1};
const Color kSlowEdge{0.02f, 0.03f, 0.14f, 1};
const Color kHurtEdge{0.8f, 0.02f, 0.02f, 1};
constexpr float kSlowEdgeStrength = 0.8f;
constexpr float kSlowLetterbox = 0.045f;

float Lerp(float a, float b, float k) {
    return a + (b - a) * k;
}

Color Faded(Color c, float k) {
    return {c.r, c.g, c.b, c.a * std::clamp(k, 0.f, 1.f)};
}

// Rises fast and eases out: how far an effect's growth has got at `k` of its life.
float EaseOut(float k) {
    // Halfway through, 1 - 0.5 * 0.5 gives 0.75 of the growth.
    return 1 - (1 - k) * (1 - k);
}

}  // namespace

void EffectList::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) Clear();
}

// A full list gives up its front entry, the one added longest ago. The counter also includes
// effects dropped this way.
void EffectList::Add(Effect effect) {
    if (!enabled_) return;
    ++added_;
    if (effects_.size() >= kMaxEffects) effects_.erase(effects_.begin());
    effects_.push_back(std::move(effect));
}

float EffectList::RandomIn(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random_);
}

void EffectList::Flash(Vec2 at, Color color, float size) {
    // Add checks this too; returning here spares building particles and leaves the random sequence
    // untouched.
    if (!enabled_) return;
    Effect e{Effect::Kind::Flash, at, color, size, now_, 0.14, {}, {}};
    for (int i = 0; i < 4; ++i) {
        float angle = RandomIn(0, kTwoPi);
        float speed = RandomIn(6, 10) * size;
        e.particles.push_back({at, {std::cos(angle) * speed, std::sin(angle) * speed}, size * 0.12f});
    }
    Add(std::move(e));
}

void EffectList::Burst(Vec2 at, Color color, int count, float speed) {
    if (!enabled_) return;
    Effect e{Effect::Kind::Burst, at, color, 0.18f, now_, 0.55, {}, {}};
    // At least 1, since the angle below divides by it.
    count = std::clamp(count, 1, 24);
    for (int i = 0; i < count; ++i) {
        // Each particle gets its own slice of the circle and strays over at most 0.8 of it, so the
        // burst stays spread. With 4 particles, number 1 lands between 90 and 162 degrees.
        float angle = kTwoPi * (float(i) + RandomIn(0, 0.8f)) / float(count);
        float v = speed * RandomIn(0.5f, 1.f);
        // Thrown up more than down, as debris reads better rising.
        e.particles.push_back({at, {std::cos(angle) * v, std::sin(angle) * v + speed * 0.35f}, RandomIn(0.1f, 0.2f)});
    }
    Add(std::move(e));
}

void EffectList::Shockwave(Vec2 at, Color color, float radius, double seconds) {
    // The minimum lifetime keeps Append from dividing by zero.
    Add({Effect::Kind::Shockwave, at, color, radius, now_, std::max(seconds, 0.01), {}, {}});
}

void EffectList::FloatingText(Vec2 at, std::string text, Color color, float height) {
    Add({Effect::Kind::Text, at, color, height, now_, 0.8, {}, std::move(text)});
}

// A weaker pulse never lowers a stronger one, but the latest duration applies. That duration is
// for a fall from full strength: 0.5 with 1 second is gone after half a second.
void EffectList::HurtPulse(float strength, double seconds) {
    if (!enabled_) return;
    hurt_ = std::max(hurt_, std::clamp(strength, 0.f, 1.f));
    hurtSeconds_ = std::max(seconds, 0.01);
}

void EffectList::Advance(double gameTime, double realFrameTime, float timeScale) {
    // Game time running backwards would leave effects born in the future, which would not age
    // until the clock caught up.
    if (gameTime < lastAdvance_) effects_.clear();
    lastAdvance_ = gameTime;
    now_ = gameTime;
    std::erase_if(effects_, [&](const Effect& e) { return gameTime - e.born >= e.lifetime; });

    // Normal speed gives 0, a time scale of 0.75 gives 0.5, and half speed or slower gives the
    // full look.
    float target = std::clamp((1 - timeScale) / 0.5f, 0.f, 1.f);
    float step = float(std::max(realFrameTime, 0.0) / kLookFade);
    // Moves towards the target by a limited step and stops exactly on it, so the look cannot
    // overshoot or flicker around it.
    slow_ = slow_ < target ? std::min(target, slow_ + step) : std::max(target, slow_ - step);
    hurt_ = std::max(0.f, hurt_ - float(std::max(realFrameTime, 0.0) / hurtSeconds_));
}

// The slowed look stays, as it follows the time scale and not the effects.
void EffectList::Clear() {
    effects_.clear();
    hurt_ = 0;
}

std::vector<EffectShape> EffectList::Shapes() const {
    std::vector<EffectShape> out;
    for (const Effect& e : effects_) Append(e, now_, out);
    return out;
}

// `t` is the age in seconds, for motion; `k` is the share of life used up, from 0 to 1, for growth
// and fading.
void EffectList::Append(const Effect& e, double now, std::vector<EffectShape>& out) {
    float t = float(std::max(now - e.born, 0.0));
    float k = std::clamp(t / float(e.lifetime), 0.f, 1.f);
    auto particleAt = [&](const Particle& p) {
        return p.position + p.velocity * t + Vec2{0, 0.5f * kParticleGravity * t * t};
    };
    switch (e.kind) {
        case Effect::Kind::Flash: {
            // White core over the colour: reads on any sprite.
            out.push_back(
                {EffectShape::Kind::Disc, e.at, {}, e.size * (0.5f + 0.5f * k), 0, Faded(e.color, 1 - k), {}});
            out.push_back(
                {EffectShape::Kind::Disc, e.at, {}, e.size * 0.3f * (1 - k), 0, Faded(Color::White(), 1 - k), {}});
            for (const Particle& p : e.particles) {
                Vec2 head = particleAt(p);
                // The tail trails at 40% of the way from the start to the head, so sparks lengthen
                // as they fly.
                Vec2 tail = p.position + (head - p.position) * 0.4f;
                out.push_back({EffectShape::Kind::Spark, tail, head, 0, p.size, Faded(Color::White(), 1 - k), {}});
            }
            break;
        }
        case Effect::Kind::Burst: {
            if (k < 0.25f)
                out.push_back({EffectShape::Kind::Ring,
                               e.at,
                               {},
                               Lerp(0.3f, 1.3f, EaseOut(k / 0.25f)),
                               0.12f,
                               Faded(Color::White(), 1 - k / 0.25f),
                               {}});
            // The fade factor stays above 1 until `k` is about 0.29 and Faded clamps it, so debris
            // keeps its full colour at first.
            for (const Particle& p : e.particles)
                out.push_back({EffectShape::Kind::Disc,
                               particleAt(p),
                               {},
                               p.size * (1 - 0.6f * k),
                               0,
                               Faded(e.color, 1.4f - 1.4f * k),
                               {}});
            break;
        }
        case Effect::Kind::Shockwave: {
            float r = e.size * EaseOut(k);
            // The fill is down to about 0.05 opacity when it stops at 0.3, so its end barely
            // shows.
            if (k < 0.3f)
                out.push_back({EffectShape::Kind::Disc,
                               e.at,
                               {},
                               r * 0.8f,
                               0,
                               Faded(Color{1, 0.95f, 0.7f, 1}, 0.8f - k * 2.5f),
                               {}});
            out.push_back({EffectShape::Kind::Ring, e.at, {}, r, Lerp(0.45f, 0.08f, k), Faded(e.color, 1 - k), {}});
            break;
        }
        case Effect::Kind::Text: {
            // Rises quickly, then hangs while it fades.
            Vec2 at = e.at + Vec2{0, 1.4f * EaseOut(k)};
            // Fully opaque for the first half of its life, by the same clamping.
            out.push_back({EffectShape::Kind::Text, at, {}, e.size * 0.5f, 0, Faded(e.color, 2 - 2 * k), e.text});
            break;
        }
    }
}

ScreenLook EffectList::Look() const {
    ScreenLook look;
    look.slow = slow_;
    look.hurt = hurt_;
    look.grade = {Lerp(1, kSlowGrade.r, slow_), Lerp(1, kSlowGrade.g, slow_), Lerp(1, kSlowGrade.b, slow_), 1};
    // The pulse outweighs the slowed edges while it lasts.
    float slowEdge = kSlowEdgeStrength * slow_;
    float hurtEdge = 0.8f * hurt_;
    // The larger of the two, not the sum, so both together stay within 0.8.
    look.vignetteStrength = std::max(slowEdge, hurtEdge);
    look.letterbox = kSlowLetterbox * EaseOut(slow_);
    // The hurt share of the edge colour: both at full strength give 0.5, an even mix. The test
    // avoids 0 / 0 when neither is active.
    float h = slowEdge + hurtEdge > 0 ? hurtEdge / (slowEdge + hurtEdge) : 0;
    look.vignette = {Lerp(kSlowEdge.r, kHurtEdge.r, h), Lerp(kSlowEdge.g, kHurtEdge.g, h),
                     Lerp(kSlowEdge.b, kHurtEdge.b, h), 1};
    return look;
}

}  // namespace engine
