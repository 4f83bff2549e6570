#pragma once
// What the code expects of the scenes and templates: scene build indices,
// tags, layers, sound slots, child indices and animation triggers. The scene
// loader checks loaded scenes against this (world/ContractCheck). Also the
// progress store's keys, spelled once here because stored files carry them.
#include <array>
#include <string>
#include <string_view>

namespace world::contract {

// Scene build indices.
inline constexpr int kMenuScene = 0;
inline constexpr int kFirstArena = 1;
inline constexpr int kLastArena = 3;

// Tags, spelled as the scenes carry them. The odd spellings (Enemie,
// EnemieB..D, EnemieJump, Enviroment) are fixed by the scene files: keep
// them, or every scene stops loading.
namespace tag {
inline constexpr std::string_view AdController = "AdController";
inline constexpr std::string_view LeaderboardController = "LeaderboardController";
inline constexpr std::string_view MainMenuScreen = "MainMenuScreen";
inline constexpr std::string_view ShopScreen = "ShopScreen";
inline constexpr std::string_view HowToPlayScreen = "HowToPlayScreen";
inline constexpr std::string_view BugScreen = "BugScreen";
inline constexpr std::string_view GunsTab = "GunsTab";
inline constexpr std::string_view BulletsTab = "BulletsTab";
inline constexpr std::string_view PowerupsTab = "PowerupsTab";
inline constexpr std::string_view SkinTab = "SkinTab";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Gun = "Gun";
inline constexpr std::string_view SlowMotionBar = "SlowMotionBar";
inline constexpr std::string_view HPBar = "HPBar";
inline constexpr std::string_view GameScreen = "GameScreen";
inline constexpr std::string_view RestartScreen = "RestartScreen";
inline constexpr std::string_view RiseScreen = "RiseScreen";
inline constexpr std::string_view JoyStick1 = "JoyStick1";
inline constexpr std::string_view JoyStick2 = "JoyStick2";
inline constexpr std::string_view Enemie = "Enemie";
inline constexpr std::string_view EnemieB = "EnemieB";
inline constexpr std::string_view EnemieC = "EnemieC";
inline constexpr std::string_view EnemieD = "EnemieD";
inline constexpr std::string_view Enviroment = "Enviroment";
inline constexpr std::string_view GunBox = "GunBox";
inline constexpr std::string_view Duck = "Duck";
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view Explosion = "Explosion";
inline constexpr std::string_view EnemieJump = "EnemieJump";
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace tag

// Progress store keys, spelled as stored files carry them. A misspelt key
// would silently read 0, so code names them only through here.
namespace key {
// Integer keys.
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view HighScore = "HighScore";
inline constexpr std::string_view DeathCount = "DeathCount";
inline constexpr std::string_view WeaponID = "WeaponID";
inline constexpr std::string_view WeaponCount = "WeaponCount";
inline constexpr std::string_view SkinCount = "SkinCount";
inline constexpr std::string_view SkinID = "SkinID";
inline constexpr std::string_view doubleJump = "doubleJump";
inline constexpr std::string_view regen = "regen";
inline constexpr std::string_view shop = "shop";
inline constexpr std::string_view music = "music";
inline constexpr std::string_view NewPlayer = "NewPlayer";
inline constexpr std::string_view Debuging = "Debuging";  // spelling fixed: players' stores carry it
// Text keys.
inline constexpr std::string_view CurrentBullet = "CurrentBullet";
inline constexpr std::string_view CurrentGun = "CurrentGun";

// Families: a fixed prefix followed by the index in decimal ("Weapon3").
inline constexpr std::string_view kWeaponPrefix = "Weapon";
inline constexpr std::string_view kSkinPrefix = "Skin";
// 1 when weapon `id` has been bought.
inline std::string Weapon(int id) {
    return std::string(kWeaponPrefix) + std::to_string(id);
}
// 1 when skin `id` has been bought.
inline std::string Skin(int id) {
    return std::string(kSkinPrefix) + std::to_string(id);
}

inline constexpr std::array<std::string_view, 13> kIntKeys = {Coin,      HighScore, DeathCount, WeaponID, WeaponCount,
                                                              SkinCount, SkinID,    doubleJump, regen,    shop,
                                                              music,     NewPlayer, Debuging};
inline constexpr std::array<std::string_view, 2> kTextKeys = {CurrentBullet, CurrentGun};
}  // namespace key

// The texts stored under the text keys.
namespace stored {
inline constexpr std::string_view bullet = "bullet";                    // CurrentBullet: plain
inline constexpr std::string_view explosionBullet = "explosionBullet";  // CurrentBullet: exploding
inline constexpr std::string_view glock = "glock";                      // CurrentGun at first run
}  // namespace stored

// Layers by index. Rays see layers through the masks set on the scenes.
namespace layer {
inline constexpr int Default = 0;
inline constexpr int Environment = 1;
inline constexpr int Player = 2;
inline constexpr int Enemy = 3;
inline constexpr int PlayerBullet = 4;
inline constexpr int EnemyBullet = 5;
inline constexpr int Pickup = 6;  // coins
inline constexpr int Prop = 7;    // gun boxes and duck bombs
inline constexpr int Zone = 8;    // enemy jump zones and explosions
inline constexpr int Effect = 9;  // particles, no colliders
inline constexpr std::array<std::string_view, 10> kNames = {"Default",      "Environment", "Player", "Enemy",
                                                            "PlayerBullet", "EnemyBullet", "Pickup", "Prop",
                                                            "Zone",         "Effect"};
}  // namespace layer

// Sound slots (index among the sound sources of the object, in order).
namespace sound {
inline constexpr int PlayerJump = 0;
inline constexpr int PlayerHit = 1;
inline constexpr int PlayerCoin = 2;
inline constexpr int PlayerShot = 3;
inline constexpr int PlayerRoundEnd = 4;
inline constexpr int DirectorClick = 0;
inline constexpr int DirectorMusic = 1;
inline constexpr int MenuClick = 0;
}  // namespace sound

// Animation triggers on the player's animation controller.
inline constexpr std::string_view kJumpTrigger = "jumpTrigger";
inline constexpr std::string_view kSkinTriggerPrefix = "skinTrigger";

// How many of a thing the scenes provide.
namespace count {
inline constexpr int kKindAGuns = 5;       // kind A's gun pictures
inline constexpr int kPlayerSounds = 5;    // the player's sound slots
inline constexpr int kDirectorSounds = 2;  // click, music
inline constexpr int kMinSpawnPoints = 2;  // each spawn picks a point other than its last
}  // namespace count

}  // namespace world::contract
