#include "targets/web/WebHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ButtonFocus.h"
#include "engine/render/UiScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace targets::web {

namespace {

engine::Engine* watched = nullptr;
std::function<std::string()> stateDump;
std::function<void()> keepProgress;
bool storageAsked = false;
std::string lastText;

// Frame times since the last reset, with a histogram of 0.05 ms bins (the
// last bin takes everything slower) for the percentiles.
struct FrameTimes {
    static constexpr double kBinMs = 0.05;
    unsigned long long frames = 0;
    double totalMs = 0, worstMs = 0, lastMs = 0;
    std::array<unsigned, 2000> bins{};

    double Percentile(double share) const {
        unsigned long long wanted = (unsigned long long)std::ceil(share * double(frames)), seen = 0;
        for (size_t i = 0; i < bins.size(); ++i)
            if ((seen += bins[i]) >= wanted && wanted > 0) return std::min(double(i + 1) * kBinMs, worstMs);
        return worstMs;
    }
} times;

// What the screen shows, in the page's pixels of a canvas `width` x `height`.
nlohmann::json OnScreen(const engine::Engine& e, int width, int height) {
    using nlohmann::json;
    engine::UiScreen screen = engine::UiScreen::ForWindow(width, height);
    auto at = [&](const engine::UiElement& u, json out) {
        engine::Vec3 scale = u.object().WorldScale();
        engine::Vec2 centre = screen.ToPixels(u.CenterOn(screen.halfExtents));
        out["path"] = u.object().Path();
        out["x"] = centre.x;
        out["y"] = centre.y;
        out["width"] = u.size.x * std::abs(scale.x) * screen.scale;
        out["height"] = u.size.y * std::abs(scale.y) * screen.scale;
        return out;
    };
    // The buttons a tap can reach, as the keyboard's focus finds them.
    engine::ButtonFocus focus;
    focus.SetScreenHalfExtents(screen.halfExtents);
    json buttons = json::array(), sticks = json::array(), fields = json::array(), labels = json::array();
    for (engine::Button* b : focus.Reachable(e))
        buttons.push_back(at(*b, {{"operation", b->onClick.operation->name},
                                  {"argument", b->onClick.argument},
                                  {"caption", b->caption}}));
    for (engine::SceneObject* o : e.AllObjects()) {
        for (engine::Joystick* j : o->GetAll<engine::Joystick>())
            if (j->IsActiveAndEnabled() && !j->worldSpace)
                sticks.push_back(at(*j, {{"radius", j->radius * screen.scale}, {"shown", j->shown}}));
        for (engine::TextField* f : o->GetAll<engine::TextField>())
            if (f->IsActiveAndEnabled() && !f->worldSpace)
                fields.push_back(at(*f, {{"text", f->text}, {"focused", f->focused}}));
        for (engine::Label* l : o->GetAll<engine::Label>())
            if (l->IsActiveAndEnabled() && !l->worldSpace && !l->text().empty()) labels.push_back(l->text());
    }
    return {{"buttons", buttons}, {"sticks", sticks}, {"fields", fields}, {"labels", labels}};
}

// A round played or something bought: what a player would miss if the
// browser cleared the site's storage to make room.
bool HoldsProgress() {
    using world::ProgressStore;
    namespace key = world::contract::key;
    if (ProgressStore::ReadInt(key::DeathCount) > 0 || ProgressStore::ReadInt(key::HighScore) > 0 ||
        ProgressStore::ReadInt(key::Coin) > 0 || ProgressStore::ReadInt(key::shop) != 0)
        return true;
    for (int i = 1; i < ProgressStore::ReadInt(key::WeaponCount); ++i)
        if (ProgressStore::ReadInt(key::Weapon(i)) == 1) return true;
    for (int i = 1; i < ProgressStore::ReadInt(key::SkinCount); ++i)
        if (ProgressStore::ReadInt(key::Skin(i)) == 1) return true;
    return false;
}

}  // namespace

bool WritesStore() {
    return EM_ASM_INT({ return Module.slowmoWriter ? 1 : 0; }) != 0;
}

void StoreChanged() {
    EM_ASM({
        if (Module.slowmoStoreChanged) Module.slowmoStoreChanged();
    });
    if (storageAsked || !WritesStore() || !HoldsProgress()) return;
    storageAsked = true;
    EM_ASM({
        if (Module.slowmoAskToKeepStorage) Module.slowmoAskToKeepStorage();
    });
}

void SetKeepProgress(std::function<void()> keep) {
    keepProgress = std::move(keep);
}

void Watch(engine::Engine* engine) {
    watched = engine;
}

void SetStateDump(std::function<std::string()> dump) {
    stateDump = std::move(dump);
}

void FrameMeasured(double milliseconds) {
    ++times.frames;
    times.totalMs += milliseconds;
    times.worstMs = std::max(times.worstMs, milliseconds);
    times.lastMs = milliseconds;
    size_t bin = size_t(std::max(0.0, milliseconds) / FrameTimes::kBinMs);
    ++times.bins[std::min(bin, times.bins.size() - 1)];
}

void TextFocusChanged(bool focused) {
    EM_ASM(
        {
            if (Module.slowmoTextFocus) Module.slowmoTextFocus(!!$0);
        },
        focused);
}

void PageReady() {
    EM_ASM({
        if (Module.slowmoReady) Module.slowmoReady();
    });
}

}  // namespace targets::web

extern "C" {

// The state dump of the running game, as JSON text; "null" before the game
// runs. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* slowmo_state_dump() {
    targets::web::lastText = targets::web::watched && targets::web::stateDump ? targets::web::stateDump() : "null";
    return targets::web::lastText.c_str();
}

// The frames run since the start (or the last reset) and the main thread's
// time in them, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* slowmo_frame_stats() {
    const auto& t = targets::web::times;
    char text[320];
    std::snprintf(text, sizeof text,
                  "{\"frames\":%llu,\"totalMs\":%.3f,\"meanMs\":%.4f,\"p50Ms\":%.2f,\"p95Ms\":%.2f,"
                  "\"p99Ms\":%.2f,\"worstMs\":%.4f,\"lastMs\":%.4f}",
                  t.frames, t.totalMs, t.frames ? t.totalMs / double(t.frames) : 0.0, t.Percentile(0.5),
                  t.Percentile(0.95), t.Percentile(0.99), t.worstMs, t.lastMs);
    targets::web::lastText = text;
    return targets::web::lastText.c_str();
}

// Starts the frame-time counter again (a benchmark leaves the start-up out).
EMSCRIPTEN_KEEPALIVE void slowmo_frame_stats_reset() {
    targets::web::times = {};
}

// The buttons a tap can reach, the sticks, the text fields and the shown
// labels, placed on a canvas of `width` x `height` page pixels, as JSON
// text; "null" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* slowmo_screen(int width, int height) {
    targets::web::lastText = targets::web::watched ? targets::web::OnScreen(*targets::web::watched, width, height)
                                                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                                   : "null";
    return targets::web::lastText.c_str();
}

// The whole text of the page's text box, for the focused text field (line
// ends dropped where the field holds one line). Nothing happens without a
// focused field.
EMSCRIPTEN_KEEPALIVE void slowmo_set_text(const char* utf8) {
    if (!targets::web::watched || !utf8) return;
    for (engine::SceneObject* o : targets::web::watched->AllObjects())
        for (engine::TextField* f : o->GetAll<engine::TextField>()) {
            if (!f->focused || !f->IsActiveAndEnabled()) continue;
            std::string text = utf8;
            if (!f->multiline) std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
            f->text = std::move(text);
            return;
        }
}

// Stores what play still holds (the round's coins) and commits what the
// game has not committed yet: the page calls it before it syncs on hide,
// freeze or unload. 1 when something was written.
EMSCRIPTEN_KEEPALIVE int slowmo_commit_store() {
    if (targets::web::keepProgress) targets::web::keepProgress();
    return world::ProgressStore::Commit() ? 1 : 0;
}
}
