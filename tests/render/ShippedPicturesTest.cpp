// Every picture the scenes may name is shipped, reads without a complaint and
// has the size the scenes are laid out for; kinds that a player must tell
// apart do not look alike.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/PictureLibrary.h"
#include "world/SceneLibrary.h"

using namespace engine;

namespace {

// Loads the picture folder once and keeps what was logged on the way, so that a test can report
// the complaints later, long after the loading is over.
struct Loaded {
    PictureLibrary library;
    std::vector<std::string> complaints;
    Loaded() {
        // Must exist before LoadDirectory runs, or its messages would be missed; they are copied
        // out because the capture ends with the constructor.
        Log::Capture log;
        library.LoadDirectory(world::FindAssetsDir() + "/pictures");
        complaints = log.lines();
    }
};

// Built on the first call and then shared, so either test can run alone and the folder is read
// once per process.
const Loaded& Shipped() {
    static const Loaded loaded;
    return loaded;
}

// Share of opaque pixels that differ between two pictures of one size.
double Difference(const PictureImage& a, const PictureImage& b) {
    // Pictures of different sizes count as wholly different. The loop below also relies on equal
    // sizes, since it uses a's index to read b.
    if (a.width != b.width || a.height != b.height) return 1;
    size_t differ = 0, opaque = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        // A pixel counts when either picture has any alpha there, even a partial one. Pixels clear
        // in both are left out, or wide empty margins would make two shapes seem more alike.
        bool shown = a.rgba[i + 3] || b.rgba[i + 3];
        if (!shown) continue;
        ++opaque;
        // One differing channel out of the four is enough, so a recoloured copy of the same
        // outline counts as different.
        if (!std::equal(&a.rgba[i], &a.rgba[i + 4], &b.rgba[i])) ++differ;
    }
    // Two fully clear pictures give 0, meaning alike, instead of dividing by zero.
    return opaque ? double(differ) / opaque : 0;
}

}  // namespace

TEST(ShippedPictures, EveryNamedPictureIsThereAndSound) {
    const auto& s = Shipped();
    for (const auto& line : s.complaints) ADD_FAILURE() << line;
    struct Named {
        std::vector<std::string> names;
        int width, height;  // 0: any size
    } groups[] = {
        {{"player_skin0", "player_skin1", "player_skin2", "player_skin3", "player_skin0_jump", "player_skin1_jump",
          "player_skin2_jump", "player_skin3_jump"},
         16,
         24},
        {{"enemy_a", "enemy_b", "enemy_c", "enemy_d"}, 16, 24},
        {{"gun_glock", "gun_deagle", "gun_revolver", "gun_uzi", "gun_shotgun", "gun_ak47", "gun_sniper", "gun_burst"},
         16,
         8},
        {{"bullet_player", "bullet_enemy"}, 4, 4},
        {{"coin"}, 8, 8},
        {{"gun_box", "duck"}, 16, 16},
        {{"spawn_a", "spawn_b", "spawn_c", "spawn_d", "puff_jump", "puff_death", "puff_hit", "enemy_death",
          "explosion"},
         0,
         0},
        {{"bar_hp", "bar_slowmo", "bar_back", "icon_mute", "icon_muted", "joystick_base", "joystick_knob", "button",
          "panel"},
         0,
         0},
        {{"background_menu1", "background_menu2", "background_arena1", "background_arena2", "background_arena3"}, 0, 0},
        {{"tile_ground", "tile_platform", "tile_wall"}, 16, 16},
    };
    for (const auto& g : groups)
        for (const auto& name : g.names) {
            // ASSERT ends the test at the first missing name, so the size checks never run on a
            // picture that is not there.
            ASSERT_TRUE(s.library.Has(name)) << name;
            const PictureImage& p = s.library.Get(name);
            if (g.width) {
                EXPECT_EQ(p.width, g.width) << name;
                EXPECT_EQ(p.height, g.height) << name;
            }
        }
}

TEST(ShippedPictures, KindsThatMustBeToldApartDiffer) {
    const auto& lib = Shipped().library;
    std::vector<std::vector<std::string>> sets = {
        {"enemy_a", "enemy_b", "enemy_c", "enemy_d", "player_skin0"},
        {"player_skin0", "player_skin1", "player_skin2", "player_skin3"},
        {"gun_glock", "gun_deagle", "gun_revolver", "gun_uzi", "gun_shotgun", "gun_ak47", "gun_sniper", "gun_burst"},
        {"icon_mute", "icon_muted"},
    };
    // Each pair within a set is compared once, and never a picture with itself, which would give
    // 0. Eight guns make 28 pairs. If 60 pixels show in either of two guns, more than 18 of them
    // must differ to pass 0.3.
    for (const auto& set : sets)
        for (size_t i = 0; i < set.size(); ++i)
            for (size_t k = i + 1; k < set.size(); ++k)
                EXPECT_GT(Difference(lib.Get(set[i]), lib.Get(set[k])), 0.3) << set[i] << " vs " << set[k];
}
