// The drawn-only effects: they age on game time (slow motion holds them
// longer), a crowd of them stays bounded, the slowed look fades in and out
// over a few real frames at any time scale, and a new scene starts clean.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/EffectList.h"
#include "engine/render/RenderUpdate.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

struct Effects : ::testing::Test {
    Engine engine;
    EffectList& effects = engine.effects();
    void SetUp() override { engine.AddFrameEndHook(UpdateRenderState); }
    // Frames until the list is empty; how many it took.
    int FramesToEmpty() {
        int frames = 0;
        while (effects.size() > 0 && frames < 1000) {
            engine.RunFrame(kFrame);
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST_F(Effects, EachKindShowsThenGoesAndSlowMotionHoldsItLonger) {
    struct Case {
        const char* name;
        void (*add)(EffectList&);
        EffectShape::Kind shows;
    };
    const Case cases[] = {
        {"flash",
         [](EffectList& e) {
             e.Flash({1, 2}, Color::White(), 0.5f);
         },
         EffectShape::Kind::Spark},
        {"burst",
         [](EffectList& e) {
             e.Burst({1, 2}, Color::White(), 12, 7);
         },
         EffectShape::Kind::Disc},
        {"shockwave",
         [](EffectList& e) {
             e.Shockwave({1, 2}, Color::White(), 2, 0.35);
         },
         EffectShape::Kind::Ring},
        {"text",
         [](EffectList& e) {
             e.FloatingText({1, 2}, "+100", Color::White(), 0.5f);
         },
         EffectShape::Kind::Text},
    };
    for (const Case& c : cases) {
        engine.SetTimeScale(1);
        c.add(effects);
        engine.RunFrame(kFrame);
        auto shapes = effects.Shapes();
        EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const EffectShape& s) { return s.kind == c.shows; }))
            << c.name;
        int normal = FramesToEmpty();
        EXPECT_GT(normal, 3) << c.name;
        EXPECT_LT(normal, 60) << c.name << ": an effect is short";

        engine.SetTimeScale(0.5f);
        c.add(effects);
        // The first count starts a frame after adding, this one at once.
        EXPECT_NEAR(FramesToEmpty(), 2 * (normal + 1), 2) << c.name;
    }
}

TEST_F(Effects, ACrowdStaysBoundedAndTheNewestStay) {
    for (int i = 0; i < 200; ++i) effects.FloatingText({float(i), 0}, "+" + std::to_string(i), Color::White(), 0.5f);
    EXPECT_EQ(effects.size(), EffectList::kMaxEffects);
    EXPECT_EQ(effects.Shapes().back().text, "+199");
    EXPECT_EQ(effects.added(), 200u);
}

TEST_F(Effects, TheSlowedLookFadesInAndOutOverAFewRealFrames) {
    auto slowAfter = [&](float timeScale, int frames) {
        engine.SetTimeScale(timeScale);
        engine.RunFrames(frames, kFrame);
        return effects.Look().slow;
    };
    EXPECT_EQ(slowAfter(1, 5), 0);
    EXPECT_EQ(effects.Look().vignetteStrength, 0);
    EXPECT_EQ(effects.Look().grade, (Color{1, 1, 1, 1}));
    // In over EffectList::kLookFade real seconds (9 frames), not at once;
    // the same real time whatever the time scale.
    float first = slowAfter(0.5f, 1);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 0.25f);
    EXPECT_EQ(slowAfter(0.5f, 9), 1);
    ScreenLook full = effects.Look();
    EXPECT_GT(full.vignetteStrength, 0.5f);
    EXPECT_GT(full.letterbox, 0);
    EXPECT_LT(full.grade.r, full.grade.b) << "the slowed world is cooler";
    // And out again when the time scale returns to 1.
    EXPECT_GT(slowAfter(1, 4), 0);
    EXPECT_EQ(slowAfter(1, 6), 0);
}

TEST_F(Effects, AHurtPulseFadesAndANewSceneStartsClean) {
    effects.HurtPulse(1, 0.35);
    engine.RunFrame(kFrame);
    EXPECT_GT(effects.Look().hurt, 0.9f);
    EXPECT_GT(effects.Look().vignette.r, 0.5f) << "red edges";
    engine.RunFrames(30, kFrame);
    EXPECT_EQ(effects.Look().hurt, 0);

    engine.SetSceneBuilder([](Engine&, int) { return true; });
    effects.Burst({0, 0}, Color::White(), 8, 5);
    engine.LoadSceneNow(1);
    EXPECT_EQ(effects.size(), 0u);
}

TEST_F(Effects, SwitchedOffNothingIsAdded) {
    effects.SetEnabled(false);
    effects.Flash({0, 0}, Color::White(), 1);
    effects.Burst({0, 0}, Color::White(), 8, 5);
    effects.Shockwave({0, 0}, Color::White(), 2, 0.3);
    effects.FloatingText({0, 0}, "+1", Color::White(), 1);
    effects.HurtPulse(1, 1);
    engine.RunFrame(kFrame);
    EXPECT_EQ(effects.size(), 0u);
    EXPECT_EQ(effects.added(), 0u);
    EXPECT_EQ(effects.Look().hurt, 0);
}
