#pragma once
// What sets the four enemy kinds apart in code: their place in the list of
// kinds and the shape of their gun picture setting. Their numbers are in
// the tuning table; everything else is shared.
#include <cstddef>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Picture.h"

namespace game {

// Kind A carries one of several guns, so it is given a picture for each.
struct GunPictureList {
    std::vector<engine::Picture> guns;

    template <class Self>
    static void DeclarePictures(engine::Declaration<Self>& d) {
        d.Field("guns", &Self::guns);
    }
    engine::Picture GunPicture(size_t weapon) const { return weapon < guns.size() ? guns[weapon] : engine::Picture{}; }
};

// The other kinds carry one gun each.
struct OneGunPicture {
    engine::Picture gun;

    template <class Self>
    static void DeclarePictures(engine::Declaration<Self>& d) {
        d.Field("gun", &Self::gun);
    }
    engine::Picture GunPicture(size_t) const { return gun; }
};

// Each kind's place in world::kEnemyKinds (world/EnemyKinds.h), which gives
// its tag and so its numbers in the tuning table.
struct KindA {
    static constexpr size_t kIndex = 0;
    using GunPictures = GunPictureList;
};

struct KindB {
    static constexpr size_t kIndex = 1;
    using GunPictures = OneGunPicture;
};

struct KindC {
    static constexpr size_t kIndex = 2;
    using GunPictures = OneGunPicture;
};

struct KindD {
    static constexpr size_t kIndex = 3;
    using GunPictures = OneGunPicture;
};

}  // namespace game
