// Scene objects: removal at the end of the frame, tags, transforms, templates,
// scenes and objects kept across them, random whole numbers.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

using namespace engine;

TEST(Removal, TakesEffectAtTheEndOfTheFrame) {
    struct Remover : Behaviour {
        bool seenAfterRequest = false;
        void FrameUpdate() override {
            if (auto* e = engine().FindWithTag("Enemie")) {
                engine().Remove(*e);
                seenAfterRequest = engine().FindWithTag("Enemie") != nullptr;
            }
        }
    };
    Engine engine;
    auto& enemy = engine.CreateObject("enemy");
    enemy.SetTag("Enemie");
    // The ref can still be asked after the removal; the plain reference must not be used once the
    // frame has ended.
    ObjectRef ref = enemy.ref();
    auto& remover = engine.CreateObject("r").Add<Remover>();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(remover.seenAfterRequest);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.FindWithTag("Enemie"), nullptr);
}

TEST(Removal, WithADelayIsDueAtTheFirstFrameEndAfterIt) {
    Engine engine;
    auto& puff = engine.CreateObject("puff");
    ObjectRef ref = puff.ref();
    engine.Remove(puff, 1.0);
    // After 59 frames 59/60 s have passed, just short of the delay. The sixtieth reaches 1.0 and
    // the object goes at that frame's end.
    engine.RunFrames(59, 1.0 / 60.0);
    EXPECT_TRUE(ref);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(ref);
}

TEST(Removal, RemovesChildrenAndRemovingTwiceIsHarmless) {
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent);
    child.SetTag("Coin");
    ObjectRef childRef = child.ref();
    engine.Remove(parent);
    engine.Remove(parent);
    // The child gets its own delayed request, which falls due at 0.5 s, long after it went with
    // its parent at the end of the first frame. Running another second below passes that moment.
    engine.Remove(child, 0.5);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(engine.FindAllWithTag("Coin").empty());
    engine.RunFor(1.0);
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST(Tags, FindOnlyActiveObjectsAndFollowTagChanges) {
    Engine engine;
    auto& panel = engine.CreateObject("panel");
    auto& a = engine.CreateObject("a", &panel);
    auto& b = engine.CreateObject("b");
    a.SetTag("Enemie");
    b.SetTag("Enemie");
    EXPECT_EQ(engine.FindAllWithTag("Enemie").size(), 2u);
    panel.SetActive(false);
    // a keeps its tag and its own active flag; its hidden parent is enough to leave it out of the
    // search.
    EXPECT_EQ(engine.FindAllWithTag("Enemie"), std::vector<SceneObject*>{&b});
    b.SetTag("EnemieB");
    EXPECT_EQ(engine.FindWithTag("Enemie"), nullptr);
    EXPECT_EQ(engine.FindWithTag("EnemieB"), &b);
}

TEST(Transform, ChildrenFollowMirroredAndRotatedParents) {
    Engine engine;
    auto& gun = engine.CreateObject("gun");
    auto& muzzle = engine.CreateObject("muzzle", &gun);
    muzzle.SetLocalPosition({1, 0, 0});
    gun.SetPosition({2, 3, 0});
    EXPECT_FLOAT_EQ(muzzle.Position().x, 3);
    gun.SetScale({-1, 1, 1});
    // The local x of 1 is mirrored by the parent's scale before the parent's position is added: 2
    // - 1 = 1.
    EXPECT_FLOAT_EQ(muzzle.Position().x, 1);
    gun.SetScale({1, 1, 1});
    gun.SetRotation(Rotation::FromDegrees(90));
    // A quarter turn takes local (1, 0) to (0, 1), so the muzzle lands at (2 + 0, 3 + 1).
    EXPECT_NEAR(muzzle.Position().x, 2, 1e-5);
    EXPECT_NEAR(muzzle.Position().y, 4, 1e-5);
    muzzle.SetPosition({0, 0, 0});
    EXPECT_NEAR(muzzle.Position().x, 0, 1e-5);
    EXPECT_NEAR(muzzle.Position().y, 0, 1e-5);
    muzzle.SetRotation(Rotation::FromDegrees(30));
    // World 30 degrees under a parent at 90 leaves a local 30 - 90 = -60.
    EXPECT_NEAR(muzzle.LocalRotation().Degrees(), -60, 1e-3);
}

TEST(Rotation, ScalarPartDecidesFacingAtAbout91Degrees) {
    // The scalar part is the cosine of half the angle: cos 45.5 is about 0.701 and cos 46 about
    // 0.695, so 0.7 lies between them. The cosine is even, so a turn the other way gives the same
    // value.
    EXPECT_GT(Rotation::FromDegrees(91).w, 0.7f);
    EXPECT_LT(Rotation::FromDegrees(92).w, 0.7f);
    EXPECT_LT(Rotation::FromDegrees(-92).w, 0.7f);
}

TEST(Templates, CopiesAreIndependentAndPlaced) {
    Engine engine;
    Template coin = MakeTemplate("coin", [](Engine& e) -> SceneObject& {
        auto& root = e.CreateObject("coin");
        root.SetTag("Coin");
        e.CreateObject("label", &root).SetLocalPosition({0, 0.5f, 0});
        return root;
    });
    auto& a = engine.Instantiate(coin, {1, 2, 0}, Rotation::Identity());
    auto& b = engine.Instantiate(coin, {-1, 0, 0}, Rotation::FromDegrees(90));
    EXPECT_NE(&a, &b);
    EXPECT_FLOAT_EQ(a.Child(0)->Position().y, 2.5f);
    // The turn applies to the children too: the label's offset (0, 0.5) becomes (-0.5, 0), giving
    // x = -1 - 0.5.
    EXPECT_NEAR(b.Child(0)->Position().x, -1.5f, 1e-5);
    EXPECT_EQ(engine.FindAllWithTag("Coin").size(), 2u);
}

namespace {
// A service that keeps itself across scenes; a later copy removes itself.
struct Service : Behaviour {
    static inline Service* live = nullptr;
    void StartUp() override {
        if (live) {
            engine().Remove(object());
            return;
        }
        live = this;
        engine().KeepAcrossScenes(object());
    }
    ~Service() override {
        // The later copy is destroyed too, and must not clear the pointer to the one that stays.
        if (live == this) live = nullptr;
    }
};
}  // namespace

TEST(Scenes, KeptObjectsSurviveAndALaterCopyRemovesItself) {
    Engine engine;
    int built = 0;
    engine.SetSceneBuilder([&](Engine& e, int index) {
        ++built;
        if (index == 0) {
            auto& s = e.CreateObject("ads");
            s.SetTag("AdController");
            s.Add<Service>();
        }
        e.CreateObject("scene" + std::to_string(index)).SetTag("Scenery");
        return true;
    });
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // This frame runs StartUp, where the service asks to be kept. If the next scene were loaded
    // before that, nothing would have marked the object to survive.
    engine.RunFrame(1.0 / 60.0);
    SceneObject* first = engine.FindWithTag("AdController");
    ASSERT_NE(first, nullptr);

    engine.LoadScene(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0) << "the load happens at the end of the frame";
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.FindWithTag("AdController"), first);
    EXPECT_EQ(engine.FindAllWithTag("Scenery").size(), 1u);

    engine.LoadScene(0);
    // The first frame ends with the load; the second starts the new copy, which finds the live one
    // and is removed at that frame's end.
    engine.RunFrames(2, 1.0 / 60.0);
    EXPECT_EQ(engine.FindAllWithTag("AdController"), std::vector<SceneObject*>{first});
    EXPECT_EQ(built, 3);
    Service::live = nullptr;
}

namespace {
// Counts, per name, how often its behaviour was told its object went.
struct Watcher : Behaviour {
    std::map<std::string, int>* removed = nullptr;
    void Removed() override { ++(*removed)[object().name()]; }
};
}  // namespace

// A behaviour hears once that its object went, however it went, and only if
// it had started up.
TEST(Scenes, ABehaviourIsToldOnceWhenItsObjectGoes) {
    // Declared outside the block because tearing down the engine still calls Removed, which writes
    // here.
    std::map<std::string, int> removed;
    {
        Engine engine;
        engine.SetSceneBuilder([&](Engine& e, int index) {
            for (const char* name : {"removed", "child", "scene end", "kept", "never started"}) {
                if (index != 0 && std::string(name) == "kept") continue;
                std::string n = name;
                // The child looks its parent up by tag, so "removed" has to come before "child" in
                // the list.
                SceneObject* parent = n == "child" ? e.FindWithTag("Parent") : nullptr;
                auto& o = e.CreateObject(n + std::to_string(index), parent);
                if (n == "removed") o.SetTag("Parent");
                if (n == "kept") e.KeepAcrossScenes(o);
                o.Add<Watcher>().removed = &removed;
                // Hidden before its first frame, so it never starts up and no removal is reported
                // for it.
                if (n == "never started") o.SetActive(false);
            }
            return true;
        });
        ASSERT_TRUE(engine.LoadSceneNow(0));
        engine.RunFrame(1.0 / 60.0);
        engine.Remove(*engine.FindWithTag("Parent"));
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(removed, (std::map<std::string, int>{{"removed0", 1}, {"child0", 1}}));
        engine.LoadScene(1);
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(removed["scene end0"], 1);
        EXPECT_EQ(removed.count("kept0"), 0u);
        // Scene 1 was built at the end of the last frame. Its behaviours start in this one;
        // without it they would go unreported when the engine is destroyed.
        engine.RunFrame(1.0 / 60.0);
    }
    // kept0 and the three of scene 1 were told when the engine was destroyed.
    EXPECT_EQ(removed, (std::map<std::string, int>{{"removed0", 1},
                                                   {"child0", 1},
                                                   {"scene end0", 1},
                                                   {"kept0", 1},
                                                   {"removed1", 1},
                                                   {"child1", 1},
                                                   {"scene end1", 1}}));
}

TEST(RandomRange, FirstBoundIncludedSecondExcludedEitherWay) {
    struct Case {
        int first, second, lo, hi;
    };
    Random random(7);
    // With the lower bound second, {400, 301} yields 302 to 400. Equal bounds yield that one
    // number.
    for (Case c : {Case{1, 6, 1, 5}, Case{400, 301, 302, 400}, Case{-300, -401, -400, -300}, Case{500, -501, -500, 500},
                   Case{0, 2, 0, 1}, Case{3, 3, 3, 3}}) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int v = random.Range(c.first, c.second);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        // The widest case has 500 + 500 + 1 = 1001 values, so 20000 draws give about twenty for
        // each and missing one is very unlikely. The fixed seed makes the outcome repeatable.
        EXPECT_EQ(int(seen.size()), c.hi - c.lo + 1) << c.first << ", " << c.second;
    }
}

TEST(RandomRange, SameSeedSameSequence) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(Sounds, ASourceMarkedToPlayOnStartPlaysOnceWhenItsObjectIsShown) {
    Engine engine;
    auto& music = engine.CreateObject("music");
    auto& source = music.Add<SoundSource>();
    source.clip = "music_arena";
    source.playOnStart = true;
    music.SetActive(false);
    engine.RunFrames(3, 1.0 / 60.0);
    // The cast is unchecked: it holds as long as an engine built without settings uses the silent
    // output.
    auto& out = static_cast<SilentAudioOutput&>(engine.audio());
    EXPECT_EQ(out.CountOf("music_arena"), 0u);
    music.SetActive(true);
    engine.RunFrames(3, 1.0 / 60.0);
    EXPECT_EQ(out.CountOf("music_arena"), 1u);
}
