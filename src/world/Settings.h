#pragma once
// The game's settings: the identifiers of the outside services, the feedback
// mail account and the player-facing options, kept in "settings.json" in the
// data folder.
//
// The file is created on first run with empty identifiers and the default
// options, readable and writable by its owner only (a more open file is
// narrowed on load), and always rewritten whole through a temporary file, so
// a crash leaves either the old file or the new one. A file that is not valid
// JSON is moved aside to "settings.json.bad-<time>" and the defaults are used;
// one log line says so. Numbers out of range are clamped on read.
//
// Every text setting can be overridden by an environment variable (read at
// Load; an empty variable counts as unset). An override is never written to
// the file. No setting's value is ever logged.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sdk/AdNetwork.h"

namespace world {

class Settings {
public:
    enum class Text {
        AdAppId,
        InterstitialUnitId,
        CoinUnitId,
        ReviveUnitId,
        LeaderboardId,
        MailHost,
        MailSender,  // also the mail account's login name
        MailPassword,
        MailRecipient,
        MailCaFile,  // optional: trust this CA file instead of the system's
        PlayerName,
        // The online leaderboard server's address; kept in the file only
        // when set there.
        GameServer,
    };
    enum class Number { MasterVolume, EffectsVolume, JoystickSize, JoystickOpacity };
    // FloatingSticks: a stick centres where a thumb lands in its half of the
    // screen instead of staying where the scene put it.
    enum class Flag { Fullscreen, ScreenShake, ShowFrameRate, FloatingSticks };

    // Reads "settings.json" in `dataDir`, creating it when missing. Returns
    // false when no file could be used (the values then are the defaults
    // with the overrides, and Save() writes nothing). An empty `dataDir`
    // means no file, quietly: the app has said why already.
    static bool Load(const std::filesystem::path& dataDir);
    // Writes the stored values (not the overrides) to the file. False when
    // there is no usable file or the write failed (the log says why).
    static bool Save();
    // The defaults, no file, no overrides (tests).
    static void Reset();

    // The override when one is set, else the stored value, else the build's
    // own (the feedback recipient has one: SLOWMO_DEFAULT_MAIL_RECIPIENT).
    static std::string Get(Text key);
    static double Get(Number key);
    static bool Get(Flag key);
    // Stores a value for the next Save(); an override still wins on reads.
    static void Set(Text key, std::string value);
    static void Set(Number key, double value);  // clamped to its range
    static void Set(Flag key, bool value);

    // The advertising identifiers in the form the ads service takes.
    static sdk::AdSettings Ads();

private:
    Settings();
    static Settings& Instance();
    void ApplyDefaults();
    void ReadOverrides();
    // Takes the known keys from a parsed file; keys of the wrong kind keep
    // their defaults and are named in one log line.
    void ReadValues(const nlohmann::ordered_json& file);
    // The file's contents: the stored values and the unknown keys.
    std::string Serialized() const;

    static constexpr int kTextCount = int(Text::GameServer) + 1;
    static constexpr int kNumberCount = int(Number::JoystickOpacity) + 1;
    static constexpr int kFlagCount = int(Flag::FloatingSticks) + 1;

    std::string texts_[kTextCount];
    bool overridden_[kTextCount] = {};
    std::string overrides_[kTextCount];
    double numbers_[kNumberCount] = {};
    bool flags_[kFlagCount] = {};
    // Keys this version does not know, kept so that a save loses nothing.
    nlohmann::ordered_json unknown_ = nlohmann::ordered_json::object();
    std::filesystem::path path_;
    bool writable_ = false;
};

}  // namespace world
