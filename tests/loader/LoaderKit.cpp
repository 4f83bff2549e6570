/*
 * Supplies what the loader tests share: test component kinds, a temporary assets folder, look-ups
 * into parsed JSON, and assertions over problem lines. A test typically copies asset folders in,
 * edits a parsed file through the references Find and Component return, and stores it with Write
 * before a library reads the folder. Those references point into the caller's json, so an edit
 * changes that value and the reference must not outlive it. GameScenes resets the static
 * ProgressStore before and after each test, so progress does not pass from one test to the next.
 */
#include "loader/LoaderKit.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "world/JsonFile.h"
#include "world/ProgressStore.h"

namespace loadertest {

// The unknown-field case in SceneFileFaultsTest expects the field listing to begin "speed, count",
// so keep these two first and in this order.
void Probe::Declare(engine::Declaration<Probe>& d) {
    d.Field("speed", &Probe::speed);
    d.Field("count", &Probe::count);
    d.Field("armed", &Probe::armed);
    d.Field("label", &Probe::label);
    d.Field("size", &Probe::size);
    d.Field("offset", &Probe::offset);
    d.Field("tint", &Probe::tint);
    d.Field("spawn", &Probe::spawn);
    d.Field("spawns", &Probe::spawns);
    d.Field("target", &Probe::target);
    d.Field("targets", &Probe::targets);
    d.Field("marker", &Probe::marker);
    d.Field("markers", &Probe::markers);
    d.Field("look", &Probe::look);
    d.Field("looks", &Probe::looks);
    d.Field("mask", &Probe::mask);
    d.Operation("Ping", &Probe::Ping);
    // Pick takes an int and Ping takes nothing, which lets a test switch a binding from Ping to
    // Pick and leave out the argument.
    d.Operation("Pick", &Probe::Pick);
}

void RegisterTestKinds(engine::ComponentRegistry& registry) {
    registry.Add<Marker>("Marker");
    registry.Add<Probe>("Probe");
    registry.Add<engine::Button>("Button");
    registry.Add<engine::Label>("Label");
}

AssetsFolder::AssetsFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart: process 4711 gets slowmo-loader-4711-0, then slowmo-loader-4711-1.
    dir_ = std::filesystem::temp_directory_path() /
           ("slowmo-loader-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // An ended process with the same id may have left its folder behind, and its files would mix
    // with this test's.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

AssetsFolder::~AssetsFolder() {
    std::error_code ec;
    // The overload taking an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(dir_, ec);
}

void AssetsFolder::Write(const std::string& relative, const std::string& text) const {
    auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // loader opens the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

void AssetsFolder::Remove(const std::string& relative) const {
    std::filesystem::remove(dir_ / relative);
}

void AssetsFolder::CopyFrom(const std::filesystem::path& assets, const std::string& folder) const {
    // Without an overwrite option this throws when a file already exists in the target, so copy a
    // folder first and Write changes over it afterwards.
    std::filesystem::copy(assets / folder, dir_ / folder, std::filesystem::copy_options::recursive);
}

std::string AssetsFolder::Shown(const std::string& relative) const {
    return world::ShownPath(dir_ / relative);
}

using nlohmann::json;

// Walks one name per step: for "Coin/Value/Text" the first must match the template's root object,
// and each later one is sought among the children of the last match. An empty path yields no names
// and throws at the end.
json& Find(json& file, const std::string& path) {
    std::stringstream names(path);
    std::string name;
    json* object = nullptr;
    while (std::getline(names, name, '/')) {
        json* next = nullptr;
        if (!object && file.contains("object")) {
            if (file["object"]["name"] == name) next = &file["object"];
        } else {
            json& among = object ? (*object)["children"] : file["objects"];
            // There is no break, so among siblings of the same name the last one is taken.
            for (auto& o : among)
                if (o["name"] == name) next = &o;
        }
        if (!next) throw std::runtime_error("no object " + path);
        object = next;
    }
    if (!object) throw std::runtime_error("no object " + path);
    return *object;
}

json& Component(json& object, const std::string& kind) {
    for (auto& c : object["components"])
        if (c["kind"] == kind) return c;
    throw std::runtime_error("no component " + kind);
}

namespace {
std::string Listing(const std::vector<std::string>& lines) {
    std::ostringstream out;
    out << lines.size() << " lines:";
    for (auto& l : lines) out << "\n  " << l;
    return out.str();
}
}  // namespace

::testing::AssertionResult HasLine(const std::vector<std::string>& lines, const std::string& line) {
    // The whole line must match, file name included; on failure the listing shows what was
    // reported instead.
    for (auto& l : lines)
        if (l == line) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line\n  " << line << "\namong " << Listing(lines);
}

::testing::AssertionResult HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the rest of the line.
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no line starting with\n  " << prefix << "\namong " << Listing(lines);
}

GameScenes::GameScenes() {
    game::RegisterAllComponents(registry);
    world::ProgressStore::Reset();
}

GameScenes::~GameScenes() {
    world::ProgressStore::Reset();
}

}  // namespace loadertest
