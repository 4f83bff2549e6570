#pragma once
// What sets the four enemy kinds apart: health, weapon, walk, score, coin,
// the colour of its kill burst and the shape of the gun picture setting.
// Everything else is shared.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Picture.h"

// A weapon an enemy can carry: the name its bullets carry and the seconds
// between shots.
struct EnemyWeapon {
    const char* gunS;
    float shootTimeDelay;
};

enum class EnemyShot { Single, Pellets, Burst };

// Kind A carries one of five guns, so it is given five pictures.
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

struct KindA {
    static constexpr int kHealth = 10;
    // Drawn at start-up, each equally likely.
    static constexpr std::array<EnemyWeapon, 5> kWeapons{
        {{"glock", 1.0f}, {"deagle", 1.5f}, {"revolver", 1.5f}, {"uzi", 0.7f}, {"sniper", 3.0f}}};
    static constexpr EnemyShot kShot = EnemyShot::Single;
    static constexpr float kWalkFactor = 4;
    static constexpr int kScore = 100;
    static constexpr const char* kCoinLabel = "1";
    static constexpr uint32_t kBurstColor = 0x6fbf4a;  // its body's green, for the kill burst
    using GunPictures = GunPictureList;
};

struct KindB {
    static constexpr int kHealth = 20;
    static constexpr std::array<EnemyWeapon, 1> kWeapons{{{"shotgun", 1.8f}}};
    static constexpr EnemyShot kShot = EnemyShot::Pellets;
    static constexpr float kWalkFactor = 6;
    static constexpr int kScore = 500;
    static constexpr const char* kCoinLabel = "5";
    static constexpr uint32_t kBurstColor = 0xd8403a;  // its body's red, for the kill burst
    using GunPictures = OneGunPicture;
};

struct KindC {
    static constexpr int kHealth = 25;
    static constexpr std::array<EnemyWeapon, 1> kWeapons{{{"ak47", 0.5f}}};
    static constexpr EnemyShot kShot = EnemyShot::Single;
    static constexpr float kWalkFactor = 6;
    static constexpr int kScore = 700;
    static constexpr const char* kCoinLabel = "7";
    static constexpr uint32_t kBurstColor = 0xa86ee0;  // its body's purple, for the kill burst
    using GunPictures = OneGunPicture;
};

struct KindD {
    static constexpr int kHealth = 30;
    static constexpr std::array<EnemyWeapon, 1> kWeapons{{{"burst", 1.0f}}};
    static constexpr EnemyShot kShot = EnemyShot::Burst;
    static constexpr float kWalkFactor = 6;
    static constexpr int kScore = 900;
    static constexpr const char* kCoinLabel = "9";
    static constexpr uint32_t kBurstColor = 0xffd23f;  // its body's yellow, for the kill burst
    using GunPictures = OneGunPicture;
};
