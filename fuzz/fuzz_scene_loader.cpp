// A scene file's bytes through everything the loader does with a file: read,
// JSON parse, scene parse, the test build into a scratch engine, the contract
// check and the real build into another scratch engine. A scene that loads
// then runs a few frames, so that its values reach the physics, and is drawn
// off screen. The first byte picks the build index (the menu or an arena),
// the rest is the file. Templates and pictures are the shipped ones.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/PixelFont.h"
#include "game/GameComponents.h"
#include "targets/desktop/Screenshot.h"
#include "targets/sdl/SdlRenderer.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"

namespace {

namespace fs = std::filesystem;

// An assets folder whose scenes are the fuzzer's and whose other parts are
// the shipped ones.
struct Loader {
    engine::ComponentRegistry registry;
    fs::path assets;
    std::unique_ptr<world::SceneLibrary> library;
    engine::PictureLibrary pictures;
    engine::PixelFont font;
    // Small, so that drawing costs little; the camera's view is the same.
    targets::OffscreenTarget screen{320, 180};
    std::unique_ptr<targets::SdlRenderer> renderer;

    Loader() {
        engine::Log::SetQuiet(true);
        char pattern[] = "/tmp/slowmo-fuzz-scenes-XXXXXX";
        if (!mkdtemp(pattern)) abort();
        assets = pattern;
        fs::path shipped = world::FindAssetsDir();
        fs::create_directory(assets / "scenes");
        for (const char* part : {"templates", "pictures", "sounds"})
            fs::create_directory_symlink(fs::absolute(shipped / part), assets / part);
        game::RegisterAllComponents(registry);
        library = std::make_unique<world::SceneLibrary>(registry, assets.string());
        pictures.LoadDirectory((shipped / "pictures").string());
        font.LoadFile((shipped / "fonts" / "pixel.txt").string());
        if (!screen.ok()) abort();
        renderer = std::make_unique<targets::SdlRenderer>(screen.renderer(), pictures, font);
    }
};

// Enough for a few physics steps (one each 0.02 s) and a frame of every kind.
constexpr int kFrames = 4;

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Loader& loader = TheLoader();
    int index = data[0] % world::SceneLibrary::SceneCount();
    {
        std::ofstream file(loader.assets / world::SceneLibrary::SceneFile(index), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    {
        engine::Engine scratch;
        std::vector<std::string> errors;
        if (!loader.library->Build(scratch, index, &errors)) return 0;
    }
    // The scene as the game starts it: its start-ups, a few physics steps
    // and frame updates, then a picture.
    world::ProgressStore::Reset();
    engine::Engine running;
    loader.library->InstallInto(running);
    if (running.LoadSceneNow(index)) {
        running.RunFrames(kFrames);
        loader.renderer->Draw(running);
    }
    return 0;
}
