// Faults in a scene file: each is reported as one line naming the file and
// the object, every fault is reported at once, and a scene with faults
// leaves nothing in the engine.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "loader/LoaderKit.h"
#include "world/SceneLibrary.h"

namespace {

using loadertest::AssetsFolder;
using nlohmann::json;

// The fixture is only read from here; changed files go into the test's own assets folder.
const std::filesystem::path kFixture = std::filesystem::path(SLOWMO_TEST_DATA) / "loader" / "arena";
const std::string kScene = "scenes/arena1.json";

// Googletest constructs this anew for each test, so each begins with an unchanged copy of the
// fixture. Within one test, files written by an earlier step stay until they are written again.
class SceneFileFaults : public ::testing::Test {
protected:
    SceneFileFaults() {
        loadertest::RegisterTestKinds(registry);
        // RegisterTestKinds covers only Marker, Probe, Button and Label; the size and number cases
        // below also need these physics and camera kinds, or they would report an unknown kind
        // instead.
        registry.Add<engine::RigidBody>("RigidBody");
        registry.Add<engine::BoxCollider>("BoxCollider");
        registry.Add<engine::CircleCollider>("CircleCollider");
        registry.Add<engine::Camera>("Camera");
        for (auto folder : {"scenes", "templates", "pictures"}) assets.CopyFrom(kFixture, folder);
    }
    // Writes the fixture's file with a change made to it.
    void Change(const std::function<void(json&)>& change, const std::string& file = kScene) {
        // Reads the fixture and not the copy in assets, so changes do not add up: a second call
        // for the same file replaces the first one's change.
        std::ifstream in(kFixture / file);
        json j = json::parse(in);
        change(j);
        assets.Write(file, j);
    }
    // Builds arena 1 into a fresh engine, expecting failure and an empty
    // engine; returns the problem lines.
    std::vector<std::string> FailingBuild() {
        engine::Engine engine;
        // A new library for each build, because a library can build a scene again from what it
        // read before, and would then miss a file changed since.
        world::SceneLibrary library(registry, assets.dir());
        std::vector<std::string> lines;
        EXPECT_FALSE(library.Build(engine, 1, &lines));
        // A refused scene must leave no half-built objects, so the count is checked on each
        // failing build and not in a test of its own.
        EXPECT_EQ(engine.ObjectCount(), 0u);
        return lines;
    }

    engine::ComponentRegistry registry;
    AssetsFolder assets;
};

// Relies on the fixture's order: object 0 is Player and its first component is the Probe.
// PlayerGets appends at the end, so it does not shift this index.
json& PlayerProbe(json& s) {
    return s["objects"][0]["components"][0];
}
// Object 1 is HUD and its child 1 is Mute, whose first component is the Button. Reordering the
// fixture would send the change to another object.
json& MuteBinding(json& s) {
    return s["objects"][1]["children"][1]["components"][0]["onClick"];
}
// Gives the player a component of `kind` with one field set.
std::function<void(json&)> PlayerGets(const char* kind, const char* field, json value) {
    // Captures by value because the function runs after PlayerGets has returned. The pointers kind
    // and field are copied as pointers, so pass string literals or other text that outlives the
    // table.
    return [=](json& s) { s["objects"][0]["components"].push_back({{"kind", kind}, {field, value}}); };
}

// One change to the fixture and the full report it must give. Lines are compared by position and
// count, so a second line caused by the same fault fails the case.
struct Fault {
    const char* name;
    std::function<void(json&)> change;
    // The whole report, each line after "<file>: "; a line ending in "..."
    // is matched by its start.
    std::vector<std::string> lines;
};

// Each change keeps the rest of the file valid, so that the one fault is all there is to report.
// The numbers of 1e39 fit a double, so the JSON parser accepts them, but exceed the largest float,
// about 3.4e38; it is the loader that must refuse them.
const Fault kFaults[] = {
    {"value of the wrong type",
     [](json& s) { PlayerProbe(s)["size"] = "big"; },
     {"Player: field 'size' of Probe: expected [x, y], got \"big\""}},
    {"fraction for a whole number",
     [](json& s) { PlayerProbe(s)["count"] = 2.5; },
     {"Player: field 'count' of Probe: expected a whole number, got 2.5"}},
    {"colour part above 1",
     [](json& s) {
         // Only the first part is out of range; the line still shows the whole colour as the file
         // gives it.
         PlayerProbe(s)["tint"] = {2, 0, 0};
     },
     {"Player: field 'tint' of Probe: colour parts go from 0 to 1, got [2,0,0]"}},
    {"unknown field",
     [](json& s) {
         // The value would be valid for 'size', so the misspelt name is the only fault, and it is
         // near enough to draw the suggestion.
         PlayerProbe(s)["sise"] = {1, 2};
     },
     {"Player: Probe has no field 'sise' (did you mean 'size'?) (its fields: speed, count, ..."}},
    {"unknown component kind",
     [](json& s) {
         // The component carries no fields, so nothing but its kind can be reported.
         s["objects"][0]["components"].push_back({{"kind", "Probee"}});
     },
     {"Player: unknown component kind \"Probee\" (did you mean 'Probe'?)"}},
    {"path that names no object",
     [](json& s) { PlayerProbe(s)["target"] = "HUD/Scroe"; },
     {"Player: field 'target' of Probe: no object at 'HUD/Scroe'"}},
    {"component reference to an object without that kind",
     [](json& s) { PlayerProbe(s)["marker"] = "HUD/Mute"; },
     {"Player: field 'marker' of Probe: object 'HUD/Mute' has no Marker"}},
    {"unknown template",
     [](json& s) { PlayerProbe(s)["spawn"] = "puf"; },
     {"Player: field 'spawn' of Probe: unknown template 'puf'"}},
    {"unknown picture",
     [](json& s) { PlayerProbe(s)["look"] = "nope"; },
     {"Player: field 'look' of Probe: unknown picture 'nope' ..."}},
    {"unknown layer of an object",
     [](json& s) { s["objects"][0]["layer"] = "Players"; },
     {"Player: unknown layer \"Players\" (layers: Default, Environment, Player, Enemy, PlayerBullet, EnemyBullet, "
      "Pickup, Prop, Zone, Effect)"}},
    {"unknown layer in a mask",
     [](json& s) {
         // Enemy is a known layer, so the line must pick out Ghost, the entry at fault, and not
         // the mask as a whole.
         PlayerProbe(s)["mask"] = {"Enemy", "Ghost"};
     },
     {"Player: field 'mask' of Probe: unknown layer \"Ghost\" ..."}},
    {"binding to an unknown operation",
     [](json& s) { MuteBinding(s)["operation"] = "Pong"; },
     {"HUD/Mute: field 'onClick' of Button: object 'Player' has no operation 'Pong' of Probe"}},
    {"binding without the argument its operation takes",
     [](json& s) { MuteBinding(s)["operation"] = "Pick"; },
     {"HUD/Mute: field 'onClick' of Button: operation 'Pick' needs an integer argument"}},
    {"misspelt object key",
     [](json& s) {
         // The value is a valid position; without this report the player would just stay at its
         // default place.
         s["objects"][0]["positon"] = {1, 2};
     },
     {"Player: unknown key 'positon' on an object (did you mean 'position'?)"}},
    {"object without a name",
     [](json& s) { s["objects"][1]["children"][1].erase("name"); },
     {"HUD/(object 1): the object needs a \"name\": a non-empty text without '/'"}},
    {"format this build cannot read",
     [](json& s) { s["format"] = 2; },
     {"format 2 is not readable (this build reads format 1)"}},
    {"index of another scene", [](json& s) { s["index"] = 2; }, {"the file says index 2 but is the file of scene 1"}},
    // Numbers that would reach the physics as infinities (it aborts on them)
    // and sizes that leave nothing to collide with.
    {"rotation beyond a float",
     [](json& s) { s["objects"][0]["rotation"] = 1e39; },
     {"Player: \"rotation\" must be a number of degrees the game holds, got 1e+39"}},
    {"scale beyond a float",
     [](json& s) {
         // A negative number of too great a size: a check against the upper limit alone would let
         // it through.
         s["objects"][0]["scale"] = {1, -1e39};
     },
     {"Player: \"scale\" must be [x, y] or [x, y, z] of numbers the game holds, got [1,-1e+39]"}},
    {"position beyond a float",
     [](json& s) {
         s["objects"][0]["position"] = {1e39, 0};
     },
     {"Player: \"position\" must be [x, y] or [x, y, z] of numbers the game holds, got [1e+39,0]"}},
    {"scale of 0",
     [](json& s) {
         // One axis of 0 is enough to be refused, even with the other at 1.
         s["objects"][0]["scale"] = {0, 1};
     },
     {"Player: \"scale\" must not be 0 along x or y, got [0,1]"}},
    {"box size beyond a float",
     PlayerGets("BoxCollider", "size", {1, 1e39}),
     {"Player: field 'size' of BoxCollider: a number beyond what the game holds (about 3.4e38), got [1,1e+39]"}},
    {"box offset beyond a float",
     PlayerGets("BoxCollider", "offset", {1e39, 1}),
     {"Player: field 'offset' of BoxCollider: a number beyond what the game holds (about 3.4e38), got [1e+39,1]"}},
    {"mass beyond a float",
     PlayerGets("RigidBody", "mass", 1e39),
     {"Player: field 'mass' of RigidBody: a number beyond what the game holds (about 3.4e38), got 1e+39"}},
    {"box of no width",
     PlayerGets("BoxCollider", "size", {0, 1}),
     {"Player: field 'size' of BoxCollider: a size must be above 0, got [0,1]"}},
    {"box of negative height",
     PlayerGets("BoxCollider", "size", {1, -2}),
     {"Player: field 'size' of BoxCollider: a size must be above 0, got [1,-2]"}},
    {"circle of radius 0",
     PlayerGets("CircleCollider", "radius", 0),
     {"Player: field 'radius' of CircleCollider: a size must be above 0, got 0"}},
    {"camera of height 0",
     PlayerGets("Camera", "halfHeight", 0),
     {"Player: field 'halfHeight' of Camera: a size must be above 0, got 0"}},
};

TEST_F(SceneFileFaults, EachFaultIsOneLineNamingFileAndObject) {
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        // Overwrites the scene file with the fixture plus this change alone, which undoes the case
        // before it.
        Change(fault.change);
        auto lines = FailingBuild();
        // The sizes must agree before the loop below indexes both lists. A mismatch ends the whole
        // test, so the cases after it do not run.
        ASSERT_EQ(lines.size(), fault.lines.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string want = assets.Shown(kScene) + ": " + fault.lines[i];
            // For a wanted line ending in "..." the last three characters are dropped and the rest
            // must be the start of the reported line. "unknown picture 'nope' ..." thus still
            // requires the space after the quote. The size test keeps size() - 3 from wrapping
            // below zero.
            if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
                EXPECT_EQ(lines[i].substr(0, want.size() - 3), want.substr(0, want.size() - 3));
            else
                EXPECT_EQ(lines[i], want);
        }
    }
}

// The three faults sit at different levels: a component's field, an object's key and a button
// binding on another object. None may stop the loader from reaching the others.
TEST_F(SceneFileFaults, EveryFaultOfAFileIsReportedAtOnce) {
    Change([](json& s) {
        PlayerProbe(s)["size"] = "big";
        s["objects"][0]["layer"] = "Players";
        MuteBinding(s)["operation"] = "Pong";
    });
    auto lines = FailingBuild();
    std::string file = assets.Shown(kScene);
    // Exactly three: a further line that merely follows from one of these faults would fail here.
    // The checks below look lines up by content, so their order is left open.
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(loadertest::HasLineStartingWith(lines, file + ": Player: unknown layer \"Players\""));
    EXPECT_TRUE(loadertest::HasLine(lines, file + ": Player: field 'size' of Probe: expected [x, y], got \"big\""));
    EXPECT_TRUE(loadertest::HasLine(
        lines, file + ": HUD/Mute: field 'onClick' of Button: object 'Player' has no operation 'Pong' of Probe"));
}

TEST_F(SceneFileFaults, MalformedJsonGivesOneLineWithLineAndColumn) {
    // Written as text because a json value cannot hold broken syntax. The std::string is spelled
    // out since a bare literal converts equally well to json, which would make the call to Write
    // ambiguous.
    assets.Write(kScene, std::string("{\n  \"format\": 1,\n  \"name\" \"arena\"\n}\n"));
    auto lines = FailingBuild();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind(assets.Shown(kScene) + ":3:16: malformed JSON: syntax error", 0), 0u) << lines[0];
}

// The parser throws another kind of error for it: it used to end the program.
TEST_F(SceneFileFaults, NumberBeyondADoubleIsMalformedJson) {
    // 1e999 is past the largest double, about 1.8e308. The unknown key "x" is not reported as
    // well, because parsing ends before any keys are checked.
    assets.Write(kScene, std::string(R"({"format": 1, "name": "a", "index": 1, "objects": [], "x": 1e999})"));
    EXPECT_EQ(FailingBuild(),
              std::vector<std::string>{assets.Shown(kScene) + ": malformed JSON: a number is out of range"});
}

// Building, copying or printing a value this deep overflowed the stack.
TEST_F(SceneFileFaults, DeepNestingIsRefusedNamingTheFile) {
    // Repeats the opening text, then the closing text: nested("[", "]", 3) gives "[[[]]]". It
    // works on plain text in loops, so the test itself never builds or recurses through a deep
    // value.
    auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    struct Case {
        const char* name;
        std::string file;
        std::string contents;
    };
    // Each repeat opens an object and an array, so 20,000 repeats nest 40,000 levels, far past the
    // limit of 200.
    const std::string children = nested(R"({"name": "o", "children": [)", "]}", 20000);
    const Case cases[] = {
        {"scene objects 20,000 deep", kScene,
         R"({"format": 1, "name": "a", "index": 1, "objects": [)" + children + "]}"},
        {"a field value 50,000 deep", kScene,
         R"({"format": 1, "name": "a", "index": 1, "objects": [{"name": "P", "components": [{"kind": "Probe", "size": )" +
             nested("[", "]", 50000) + "}]}]}"},
        {"template objects 20,000 deep", "templates/puff.json",
         R"({"format": 1, "template": "puff", "object": )" + children + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both files back first. The first two cases overwrite the scene, and if that stayed,
        // the template case would be refused for the scene and never reach the template.
        for (const std::string& file : {kScene, std::string("templates/puff.json")}) Change([](json&) {}, file);
        assets.Write(c.file, c.contents);
        EXPECT_EQ(FailingBuild(), std::vector<std::string>{assets.Shown(c.file) +
                                                           ": objects and arrays nest more than 200 levels deep"});
    }
}

TEST_F(SceneFileFaults, KeyGivenTwiceIsNotSilentlyDropped) {
    // Needs raw text, since a json object holds one value per key and would lose the first name
    // before it was written.
    assets.Write(kScene, std::string(R"({"format": 1, "name": "a", "name": "b", "index": 1, "objects": []})"));
    auto lines = FailingBuild();
    EXPECT_EQ(lines, std::vector<std::string>{assets.Shown(kScene) + ": key 'name' is given twice in one object"});
}

TEST_F(SceneFileFaults, MissingSceneFileIsReported) {
    // The constructor has already copied the file in, so it has to be taken out again.
    assets.Remove(kScene);
    EXPECT_EQ(FailingBuild(), std::vector<std::string>{assets.Shown(kScene) + ": cannot read the file"});
}

TEST_F(SceneFileFaults, FaultInATemplateNamesTheTemplateFile) {
    // The fixture's scene refers to this template, so building the scene reads it. The single line
    // expected names the template's file; the scene adds none of its own.
    Change([](json& t) { t["object"]["components"][0]["speed"] = "fast"; }, "templates/puff.json");
    std::string line = assets.Shown("templates/puff.json") +
                       ": Puff: field 'speed' of Probe: expected a number, got \"fast\"";
    EXPECT_EQ(FailingBuild(), std::vector<std::string>{line});
}

}  // namespace
