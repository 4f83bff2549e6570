/*
 * Turns the engine's live state into one JSON document and writes it as text. StateDump::Of counts
 * the live objects by tag in one pass and joins that with the engine's scene and clock, the
 * player's part and the store's part. Write takes a finished document, so a caller can exchange a
 * part, such as the store, between the two calls.
 */
#include "tools/StateDump.h"

#include <map>

#include "engine/core/FileText.h"
#include "engine/core/SceneObject.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace key = world::contract::key;

namespace tools {

namespace {

namespace contract = world::contract;
using nlohmann::json;

// Down while the revive screen is offered, dead once the results show.
std::string PlayerState(const engine::Engine& e) {
    // The results screen is looked for first, so it decides when both screens are found.
    if (e.FindWithTag(contract::tag::RestartScreen)) return "dead";
    if (e.FindWithTag(contract::tag::RiseScreen)) return "down";
    return "alive";
}

json Player(const engine::Engine& e) {
    // A null pointer becomes JSON null, so the dump keeps its "player" key even outside an arena
    // or without a player.
    if (e.ActiveSceneIndex() < contract::kFirstArena) return nullptr;
    auto* object = e.FindWithTag(contract::tag::Player);
    auto* player = object ? object->Get<game::PlayerController>() : nullptr;
    if (!player) return nullptr;
    engine::Vec3 at = object->Position();
    // The weapon is read from the progress store, the other values from the live player.
    return {
        {"hp", player->hp},
        {"score", player->score},
        {"coin", player->coin},
        {"weaponId", world::ProgressStore::ReadInt(key::WeaponID)},
        {"bulletCount", player->bulletCount},
        {"bulletMaxCount", player->bulletMaxCount},
        {"position", {at.x, at.y}},
        {"state", PlayerState(e)},
    };
}

}  // namespace

json StateDump::Of(const engine::Engine& e) {
    std::map<std::string, int> byTag;
    int untagged = 0;
    for (const engine::SceneObject* o : e.AllObjects()) {
        if (o->tag().empty())
            ++untagged;
        else
            ++byTag[o->tag()];
    }
    return {
        {"scene", e.ActiveSceneIndex()}, {"frames", e.FrameCount()},    {"gameTime", e.Time()}, {"player", Player(e)},
        {"objectsByTag", byTag},         {"untaggedObjects", untagged}, {"store", Store()},
    };
}

json StateDump::Store() {
    // Starting from an object makes an empty store come out as {} and not as null.
    json store = json::object();
    for (const auto& [key, value] : world::ProgressStore::Snapshot())
        std::visit([&, &key = key](const auto& v) { store[key] = v; }, value);
    return store;
}

bool StateDump::Write(const json& dump, const std::string& path, std::string& error) {
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw. An empty answer from WriteFileText means success.
    std::string why = engine::WriteFileText(path, dump.dump(2, ' ', false, json::error_handler_t::replace) + '\n');
    if (why.empty()) return true;
    error = "The state dump '" + path + "' " + why;
    return false;
}

}  // namespace tools
