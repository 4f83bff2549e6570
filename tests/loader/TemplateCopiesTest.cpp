// Templates: every kind of field value reaches the copy, references resolve
// within each copy, copies are independent, and a file is read only once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "loader/LoaderKit.h"
#include "world/PictureCatalog.h"
#include "world/TemplateLibrary.h"

namespace {

using loadertest::AssetsFolder;
using loadertest::Marker;
using loadertest::Probe;

// Sets a field of every kind that Probe is tested with, so a kind that stopped being read shows up
// as one failed check. Object references are paths that start at the template's own root: "Box" is
// the root and "Box/Lid" its child.
constexpr const char* kBox = R"({
  "format": 1,
  "template": "box",
  "object": {
    "name": "Box", "tag": "GunBox", "layer": "Prop", "position": [1, 2], "rotation": 90, "scale": [2, 3],
    "components": [
      {"kind": "Probe", "speed": 2.5, "count": 3, "armed": true, "label": "hi",
       "size": [1, 2], "offset": [1, 2, 3], "tint": [1, 0.5, 0],
       "spawn": "puff", "spawns": ["puff", "chain"],
       "target": "Box/Lid", "targets": ["Box/Lid", "Box"], "marker": "Box/Lid", "markers": ["Box/Lid"],
       "look": "crate", "looks": ["crate", "crate_open"], "mask": ["Environment", "Enemy"]},
      {"kind": "Button", "onClick": {"target": "Box", "component": "Probe", "operation": "Pick", "argument": 4}}
    ],
    "children": [
      {"name": "Lid", "active": false, "position": [0, 0.5], "components": [{"kind": "Marker"}]}
    ]
  }
})";

// Holds nothing but a name, since it only has to exist: the box names it in "spawn" and "spawns",
// so loading the box reads this file too.
constexpr const char* kPuff = R"({"format": 1, "template": "puff", "object": {"name": "Puff"}})";

// A template that copies itself (a chain of sparks): read once, no loop.
constexpr const char* kChain = R"({"format": 1, "template": "chain",
  "object": {"name": "Spark", "components": [{"kind": "Probe", "spawn": "chain"}]}})";

class TemplateCopies : public ::testing::Test {
protected:
    // The body runs after all members are built, so the template files are written when the
    // library already exists. That works only because a file is looked for at Get, not when the
    // library is constructed.
    TemplateCopies() {
        loadertest::RegisterTestKinds(registry);
        assets.Write("templates/box.json", std::string(kBox));
        assets.Write("templates/puff.json", std::string(kPuff));
        assets.Write("templates/chain.json", std::string(kChain));
    }
    engine::ComponentRegistry registry;
    AssetsFolder assets;
    world::PictureCatalog pictures{std::filesystem::path(assets.dir()) / "pictures"};
    // Members are built in the order they are declared. The registry, the folder and the picture
    // catalog must stay above this line, because the library is constructed from all three.
    world::TemplateLibrary library{registry, std::filesystem::path(assets.dir()) / "templates", pictures};
    // Declared last and so destroyed first: the objects made in a test are gone before the library
    // whose templates they were copied from.
    engine::Engine engine;
};

TEST_F(TemplateCopies, EveryKindOfValueReachesTheCopy) {
    const world::TemplateEntry* box = library.Get("box");
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->problems.empty()) << ::testing::PrintToString(box->problems.lines());
    engine::SceneObject& o = engine.Instantiate(box->handle, {5, 6, 0}, engine::Rotation::Identity());

    EXPECT_EQ(o.tag(), "GunBox");
    EXPECT_EQ(o.layer(), 7);
    // The position passed to Instantiate replaces the [1, 2] written in the template.
    EXPECT_EQ(o.Position(), engine::Vec3(5, 6, 0));
    // A scale of two numbers gets 1 for its depth, so [2, 3] becomes (2, 3, 1). A position of two
    // numbers gets 0 instead, as the child's position below shows.
    EXPECT_EQ(o.Scale(), engine::Vec3(2, 3, 1));
    ASSERT_EQ(o.ChildCount(), 1u);
    EXPECT_FALSE(o.Child(0)->activeSelf());
    EXPECT_EQ(o.Child(0)->LocalPosition(), engine::Vec3(0, 0.5f, 0));

    auto* p = o.Get<Probe>();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->armed);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->size, engine::Vec2(1, 2));
    EXPECT_EQ(p->offset, engine::Vec3(1, 2, 3));
    // The template gives three numbers for the tint; the missing alpha becomes 1.
    EXPECT_EQ(p->tint, (engine::Color{1, 0.5f, 0, 1}));
    ASSERT_TRUE(p->spawn);
    EXPECT_EQ(p->spawn->name, "puff");
    ASSERT_EQ(p->spawns.size(), 2u);
    EXPECT_EQ(p->spawns[1]->name, "chain");
    // The path must lead to the child of this very copy, and it has to be found although Lid is
    // inactive.
    EXPECT_EQ(p->target.get(), o.Child(0));
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[1].get(), &o);
    // The template names only an object here; the field receives the Marker component sitting on
    // that object.
    EXPECT_EQ(p->marker.get(), o.Child(0)->Get<Marker>());
    ASSERT_EQ(p->markers.size(), 1u);
    EXPECT_EQ(p->markers[0].get(), o.Child(0)->Get<Marker>());
    EXPECT_EQ(p->look.name, "crate");
    EXPECT_EQ(p->looks, (std::vector<engine::Picture>{{"crate"}, {"crate_open"}}));
    // The two layer names in the list end up as bits 1 and 3 of a single mask.
    EXPECT_EQ(p->mask, engine::LayerMask::Of(1).With(3));
}

TEST_F(TemplateCopies, TwoCopiesAreIndependentAndReferToThemselves) {
    const world::TemplateEntry* box = library.Get("box");
    ASSERT_TRUE(box && box->problems.empty());
    engine::SceneObject& a = engine.Instantiate(box->handle, {0, 0, 0}, engine::Rotation::Identity());
    engine::SceneObject& b = engine.Instantiate(box->handle, {3, 0, 0}, engine::Rotation::Identity());
    ASSERT_NE(&a, &b);

    // Changes one copy after both are made; the other must still hold the 3 from the template.
    a.Get<Probe>()->count = 99;
    EXPECT_EQ(b.Get<Probe>()->count, 3);
    EXPECT_EQ(a.Get<Probe>()->target.get(), a.Child(0));
    EXPECT_EQ(b.Get<Probe>()->target.get(), b.Child(0));

    // Each copy's button calls its own copy's behaviour.
    b.Get<engine::Button>()->Press();
    // The 4 is the "argument" of the button's onClick, handed to Pick on b. The -1 on a shows that
    // its Probe was not called.
    EXPECT_EQ(b.Get<Probe>()->picked, 4);
    EXPECT_EQ(a.Get<Probe>()->picked, -1);
}

TEST_F(TemplateCopies, EachFileIsReadOnceAndKept) {
    ASSERT_TRUE(library.Get("box"));
    size_t read = library.filesRead();
    EXPECT_EQ(read, 3u);  // box, and the puff and chain it names
    // With the file gone, a second read could not succeed, so the entry returned next can only be
    // the one kept from the first Get.
    assets.Remove("templates/box.json");
    const world::TemplateEntry* again = library.Get("box");
    ASSERT_TRUE(again);
    EXPECT_EQ(library.filesRead(), read);
    engine::SceneObject& o = engine.Instantiate(again->handle, {0, 0, 0}, engine::Rotation::Identity());
    EXPECT_EQ(o.name(), "Box");
}

TEST_F(TemplateCopies, ATemplateThatCopiesItselfIsReadOnce) {
    const world::TemplateEntry* chain = library.Get("chain");
    ASSERT_TRUE(chain && chain->problems.empty());
    // The chain names itself in "spawn", yet the count stays at 1: the inner reference is answered
    // by the entry already being loaded.
    EXPECT_EQ(library.filesRead(), 1u);
    engine::SceneObject& spark = engine.Instantiate(chain->handle, {0, 0, 0}, engine::Rotation::Identity());
    // Follows the self-reference one step, to show that the copy's spawn field holds a usable
    // handle and not an empty one.
    engine::SceneObject& next = engine.Instantiate(spark.Get<Probe>()->spawn, {1, 0, 0}, engine::Rotation::Identity());
    EXPECT_EQ(next.name(), "Spark");
}

TEST_F(TemplateCopies, ATemplateThatCopiesItselfLeavesWithItsLibrary) {
    // A weak pointer watches the description without keeping it alive. If the template's handle to
    // itself owned its description, the two would hold each other and this pointer would not
    // expire.
    std::weak_ptr<world::SceneDescription> desc;
    engine::Template handle;
    {
        // A library of its own in an inner scope, so that it is destroyed before the checks below.
        // What is needed later is copied out first, as the entry pointer must not be used after
        // that.
        world::TemplateLibrary own{registry, std::filesystem::path(assets.dir()) / "templates", pictures};
        const world::TemplateEntry* chain = own.Get("chain");
        ASSERT_TRUE(chain);
        desc = chain->desc;
        handle = chain->handle;
    }
    EXPECT_TRUE(desc.expired());
    // A handle kept past its library still makes an object, and says why it is empty.
    engine::Log::Capture log;
    engine::SceneObject& o = engine.Instantiate(handle, {0, 0, 0}, engine::Rotation::Identity());
    EXPECT_EQ(o.name(), "chain");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(TemplateCopies, UnknownAndBadlyNamedTemplatesAreNone) {
    EXPECT_EQ(library.Get("nothing"), nullptr);
    // A name that climbs out of the templates folder gets the same null as a name without a file,
    // not an entry with problems.
    EXPECT_EQ(library.Get("../scenes/menu"), nullptr);
}

}  // namespace
