#include "targets/web/WebHooks.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "tools/StateDump.h"
#include "world/ProgressStore.h"

namespace web {

namespace {

engine::Engine* watched = nullptr;
std::string lastText;

struct FrameTimes {
    unsigned long long frames = 0;
    double totalMs = 0, worstMs = 0, lastMs = 0;
} times;

}  // namespace

bool WritesStore() { return EM_ASM_INT({ return Module.slowmoWriter ? 1 : 0; }) != 0; }

void StoreChanged() {
    EM_ASM({
        if (Module.slowmoStoreChanged) Module.slowmoStoreChanged();
    });
}

void Watch(engine::Engine* engine) { watched = engine; }

void FrameMeasured(double milliseconds) {
    ++times.frames;
    times.totalMs += milliseconds;
    times.worstMs = std::max(times.worstMs, milliseconds);
    times.lastMs = milliseconds;
}

void PageReady() {
    EM_ASM({
        if (Module.slowmoReady) Module.slowmoReady();
    });
}

}  // namespace web

extern "C" {

// The state dump of the running game (tools/StateDump), as JSON text; "null"
// before the game runs. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* slowmo_state_dump() {
    web::lastText = web::watched ? app::StateDump::Of(*web::watched).dump() : "null";
    return web::lastText.c_str();
}

// The frames run so far and the main thread's time in them, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* slowmo_frame_stats() {
    char text[256];
    std::snprintf(text, sizeof text, "{\"frames\":%llu,\"meanMs\":%.4f,\"worstMs\":%.4f,\"lastMs\":%.4f}",
                  web::times.frames, web::times.frames ? web::times.totalMs / double(web::times.frames) : 0.0,
                  web::times.worstMs, web::times.lastMs);
    web::lastText = text;
    return web::lastText.c_str();
}

// Commits what the game has not committed yet (the page calls it before it
// syncs on hide or unload). 1 when something was written.
EMSCRIPTEN_KEEPALIVE int slowmo_commit_store() { return core::ProgressStore::Commit() ? 1 : 0; }
}
