// The player's animation graph: skins entered from any state, jumps taken
// from the current skin and returning to it; and the graph read from a scene
// file's nested values.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderUpdate.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The shape the arenas use: one looping state per skin, one short jump per
// skin that falls back to its skin.
Animator& AddPlayerAnimator(SceneObject& o, int skins) {
    o.Add<SpriteRenderer>();
    auto& a = o.Add<Animator>();
    for (int i = 0; i < skins; ++i) {
        std::string skin = "skin" + std::to_string(i), jump = skin + "_jump";
        // The values are the pictures, the frames per second, whether the state loops, and the
        // state to go to at the end. A looping state never ends, so its next state is left empty.
        a.states[skin] = {{Picture{"player_" + skin}}, 8, true, ""};
        a.states[jump] = {{Picture{"player_" + jump}}, 4, false, skin};  // 0.25 s
        a.transitions[skin]["jumpTrigger"] = jump;
        // A jump leads back to itself, so a second trigger restarts it. Without this entry the
        // any-state jump below would apply and a jumping skin 2 would turn into skin 0.
        a.transitions[jump]["jumpTrigger"] = jump;
        if (i > 0) a.anyState["skinTrigger" + std::to_string(i)] = skin;
    }
    // A generic jump for any state without its own; a skin's own jump must win.
    a.anyState["jumpTrigger"] = "skin0_jump";
    a.initialState = "skin0";
    return a;
}

// The members are initialised in the order declared and each uses the one before, so engine,
// player and animator must stay in this order.
struct AnimatedScene {
    Engine engine;
    SceneObject& player = engine.CreateObject("player");
    Animator& animator = AddPlayerAnimator(player, 4);
    // The hook runs at the end of each frame and is what advances the animator and writes its
    // picture to the sprite. A trigger changes the state at once, but picture() shows it only
    // after a frame has run.
    AnimatedScene() { engine.AddFrameEndHook(UpdateRenderState); }
    std::string picture() const { return player.Get<SpriteRenderer>()->picture.name; }
};

}  // namespace

TEST(Animator, TriggersLeadWhereTheGraphSays) {
    struct Case {
        const char* name;
        std::vector<std::string> triggers;
        std::string state;
    } cases[] = {
        {"starts in its initial state", {}, "skin0"},
        {"a skin trigger works from any state", {"skinTrigger2"}, "skin2"},
        {"a jump takes the current skin's jump", {"skinTrigger3", "jumpTrigger"}, "skin3_jump"},
        {"a skin trigger leaves a jump", {"jumpTrigger", "skinTrigger1"}, "skin1"},
        {"a jump during a jump restarts it", {"skinTrigger1", "jumpTrigger", "jumpTrigger"}, "skin1_jump"},
        {"an unknown trigger changes nothing", {"skinTrigger1", "noSuchTrigger"}, "skin1"},
        {"skin 0 has no trigger", {"skinTrigger2", "skinTrigger0"}, "skin2"},
    };
    // No frame runs in these cases, so they check that SetTrigger moves the state by itself. A
    // transition of the current state is tried before the any-state table: with skin 3 active,
    // jumpTrigger leads to skin3_jump although the table says skin0_jump.
    for (const auto& c : cases) {
        AnimatedScene s;
        for (const auto& t : c.triggers) s.animator.SetTrigger(t);
        EXPECT_EQ(s.animator.currentState(), c.state) << c.name;
        // Triggers are recorded even when they lead nowhere, so the list shows what was sent and
        // not what took effect.
        EXPECT_EQ(s.animator.firedTriggers(), c.triggers) << c.name;
    }
}

TEST(Animator, JumpPlaysThenReturnsToTheSkinsOwnState) {
    AnimatedScene s;
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(s.picture(), "player_skin0");

    s.animator.SetTrigger("skinTrigger2");
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(s.picture(), "player_skin2");

    s.animator.SetTrigger("jumpTrigger");
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(s.picture(), "player_skin2_jump");
    // Taken after the frame that first showed the jump. The loop below also stops two seconds
    // later, so a jump that never returns fails the checks and does not hang the test.
    double jumpedAt = s.engine.Time();
    while (s.animator.currentState() == "skin2_jump" && s.engine.Time() < jumpedAt + 2) s.engine.RunFrame(kFrame);

    EXPECT_EQ(s.animator.currentState(), "skin2");
    EXPECT_EQ(s.picture(), "player_skin2");
    // One frame of the jump at 4 a second lasts a quarter of a second.
    EXPECT_NEAR(s.engine.Time() - jumpedAt, 0.25, kFrame + 1e-9);
}

TEST(Animator, SlowMotionSlowsTheJump) {
    AnimatedScene s;
    s.engine.RunFrame(kFrame);
    s.engine.SetTimeScale(0.5f);
    s.animator.SetTrigger("jumpTrigger");
    s.engine.RunFrames(20, kFrame);  // 1/3 s of real time, 1/6 s of game time
    EXPECT_EQ(s.picture(), "player_skin0_jump");
    // After 40 frames 2/3 s of real time and 1/3 s of game time have passed, which is more than
    // the jump's 0.25 s. At full speed the jump would already have ended within the first 20
    // frames.
    s.engine.RunFrames(20, kFrame);
    EXPECT_EQ(s.picture(), "player_skin0");
}

TEST(Animator, LoopingStateCyclesItsFrames) {
    Engine engine;
    engine.AddFrameEndHook(UpdateRenderState);
    auto& o = engine.CreateObject("coin");
    auto& sprite = o.Add<SpriteRenderer>();
    auto& a = o.Add<Animator>();
    a.states["spin"] = {{Picture{"a"}, Picture{"b"}, Picture{"c"}}, 10, true, ""};
    std::string seen;
    for (int i = 0; i < 9; ++i) {
        engine.RunFrame(0.2);  // two frames of the animation per frame of the engine
        seen += sprite.picture.name;
    }
    // The first frame enters the state and shows "a" without advancing. After that each step moves
    // two pictures on and wraps: index 0, 2, then 4 mod 3 = 1, then 0 again, which reads "acb"
    // over and over.
    EXPECT_EQ(seen, "acbacbacb");
}

namespace {

// The least context the field parsers can be given: no reference resolves to an object, and the
// registry is whatever the caller points reg at. It must be set before use, as registry()
// dereferences it.
struct NoContext : LoadContext {
    ObjectRef Resolve(std::string_view) const override { return {}; }
    const ComponentRegistry& registry() const override { return *reg; }
    const ComponentRegistry* reg = nullptr;
};

// Applies the keys of `j` through the animator's declared fields, in the
// order given, as the scene loader does; the first error, or "".
std::string Load(Animator& a, const std::vector<std::pair<std::string, nlohmann::json>>& parts) {
    ComponentRegistry registry;
    registry.Add<Animator>("Animator");
    NoContext ctx;
    ctx.reg = &registry;
    const ComponentType* type = registry.Find("Animator");
    // The parts are a list of pairs and not a JSON object, because nlohmann::json sorts an
    // object's keys and the order of arrival is part of what is tested.
    for (const auto& [key, value] : parts) {
        const CustomFieldSpec* field = type->FindCustomField(key);
        if (!field) return "no field " + key;
        // An empty string means success. Loading stops at the first error, so later parts are not
        // applied.
        if (auto err = field->parse(a, value, ctx); !err.empty()) return err;
    }
    return {};
}

// The two skins give only their frames and rely on the defaults for the rest, while the jump sets
// every key.
const nlohmann::json kStates = nlohmann::json::parse(R"({
    "skin0": {"frames": ["player_skin0"]},
    "skin0_jump": {"frames": ["player_skin0_jump"], "fps": 4, "loop": false, "next": "skin0"},
    "skin1": {"frames": ["player_skin1"]}
})");

}  // namespace

TEST(Animator, SceneFileGraphIsReadAndChecked) {
    Engine engine;
    auto& a = engine.CreateObject("player").Add<Animator>();
    // These keys are in alphabetical order, the order in which nlohmann::json walks an object. The
    // any-state and initial targets therefore arrive before the states they name, and must be
    // accepted for now and checked once the states are read.
    ASSERT_EQ(Load(a, {{"anyState", {{"skinTrigger1", "skin1"}}},
                       {"initialState", "skin0"},
                       {"states", kStates},
                       {"transitions", {{"skin0", {{"jumpTrigger", "skin0_jump"}}}}}}),
              "");
    EXPECT_FALSE(a.states.at("skin0_jump").loop);
    EXPECT_EQ(a.states.at("skin0_jump").next, "skin0");
    // Works without any frame having run: the animator goes from its initial state skin0 through
    // the loaded transition.
    a.SetTrigger("jumpTrigger");
    EXPECT_EQ(a.currentState(), "skin0_jump");

    // Each case must be refused with a message that contains the given fragment, usually the
    // offending name. The first two hold the same mistake in both orders, so an unknown target has
    // to be caught whether the states come before or after it.
    struct Bad {
        const char* name;
        std::vector<std::pair<std::string, nlohmann::json>> parts;
        const char* error;
    } bad[] = {
        {"a target before the states", {{"anyState", {{"skinTrigger9", "skin9"}}}, {"states", kStates}}, "skin9"},
        {"a target after the states", {{"states", kStates}, {"anyState", {{"skinTrigger9", "skin9"}}}}, "skin9"},
        {"a transition from no state", {{"states", kStates}, {"transitions", {{"skinX", {{"t", "skin0"}}}}}}, "skinX"},
        {"a next that is no state", {{"states", {{"a", {{"frames", {"p"}}, {"next", "b"}}}}}}, "'b'"},
        {"an initial state that is none", {{"initialState", "skin7"}, {"states", kStates}}, "skin7"},
        {"a state without frames", {{"states", {{"a", {{"fps", 3}}}}}}, "frames"},
        {"frames that are not names", {{"states", {{"a", {{"frames", {1, 2}}}}}}}, "picture names"},
        {"a zero rate", {{"states", {{"a", {{"frames", {"p"}}, {"fps", 0}}}}}}, "fps"},
        {"an unknown key", {{"states", {{"a", {{"frames", {"p"}}, {"speed", 2}}}}}}, "speed"},
    };
    for (const auto& b : bad) {
        // A new animator for each case, so states accepted in an earlier one cannot make a bad
        // target look valid.
        Animator fresh;
        std::string err = Load(fresh, b.parts);
        // This also fails when the load succeeds, since an empty message contains none of the
        // fragments.
        EXPECT_NE(err.find(b.error), std::string::npos) << b.name << ": " << err;
    }
}
