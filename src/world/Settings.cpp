#include "world/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/JsonDepth.h"
#include "engine/core/JsonKeysOnce.h"
#include "engine/core/Log.h"
#include "engine/core/ShortText.h"
#include "world/OwnerOnlyFile.h"
#include "world/RegularFile.h"

namespace world {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kFormat = 1;
constexpr const char* kFileName = "settings.json";
// Far above any real settings file; what is larger is no settings file.
constexpr size_t kMaxFileBytes = 1 << 20;

struct TextInfo {
    const char* key;
    const char* variable;
    // Written to the file only when it holds a value: no default is put
    // there for the player to mistake for one.
    bool onlyWhenSet = false;
};
// In the order of Settings::Text.
constexpr TextInfo kTexts[] = {
    {"adAppId", "SLOWMO_AD_APP_ID"},
    {"interstitialUnitId", "SLOWMO_AD_INTERSTITIAL_UNIT_ID"},
    {"coinUnitId", "SLOWMO_AD_COIN_UNIT_ID"},
    {"reviveUnitId", "SLOWMO_AD_REVIVE_UNIT_ID"},
    {"leaderboardId", "SLOWMO_LEADERBOARD_ID"},
    {"mailHost", "SLOWMO_MAIL_HOST"},
    {"mailSender", "SLOWMO_MAIL_SENDER"},
    {"mailPassword", "SLOWMO_MAIL_PASSWORD"},
    {"mailRecipient", "SLOWMO_MAIL_RECIPIENT"},
    {"mailCaFile", "SLOWMO_MAIL_CA_FILE"},
    {"playerName", "SLOWMO_PLAYER_NAME"},
    {"gameServer", "SLOWMO_GAME_SERVER", true},
};

// Values outside the range are pulled to its nearer end. `fallback` must itself lie in the range,
// as ApplyDefaults stores it without clamping.
struct NumberInfo {
    const char* key;
    double minimum;
    double maximum;
    double fallback;
};
// In the order of Settings::Number. A joystick never gets too small to
// touch nor so faint that it cannot be found.
constexpr NumberInfo kNumbers[] = {
    {"masterVolume", 0.0, 1.0, 1.0},
    {"effectsVolume", 0.0, 1.0, 1.0},
    {"joystickSize", 0.5, 2.0, 1.0},
    {"joystickOpacity", 0.2, 1.0, 1.0},
};

struct FlagInfo {
    const char* key;
    bool fallback;
};
// In the order of Settings::Flag.
constexpr FlagInfo kFlags[] = {
    {"fullscreen", false},
    {"screenShake", true},
    {"showFrameRate", false},
    {"floatingSticks", false},
};

// A NaN has to be caught first, since it compares false with both limits and std::clamp would hand
// it back. A joystickSize of 5 becomes 2, and a joystickOpacity of 0 becomes 0.2.
double Clamp(Settings::Number key, double value) {
    const NumberInfo& info = kNumbers[int(key)];
    if (std::isnan(value)) return info.fallback;
    return std::clamp(value, info.minimum, info.maximum);
}

// Line and column of a byte offset. The parser's own message quotes the text
// it stopped at, which may be a password, so only the position is shown.
std::string Position(const std::string& text, size_t byte) {
    byte = std::min(byte, text.size());
    size_t line = 1 + size_t(std::count(text.begin(), text.begin() + long(byte), '\n'));
    size_t lineStart = text.rfind('\n', byte == 0 ? 0 : byte - 1);
    size_t column = lineStart == std::string::npos ? byte : byte - lineStart - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column + 1);
}

// The parsed object, or nothing with the reason (no part of the values).
// As with the scene files, a key given twice in one object (JSON keeps only
// the last) and a format this build does not read are refused.
std::optional<Json> Parse(const std::string& text, std::string& why) {
    if (engine::JsonNestsTooDeep(text)) {
        why = engine::JsonTooDeepReason();
        return std::nullopt;
    }
    std::vector<std::string> repeated;
    try {
        Json parsed = engine::ParseJsonNotingRepeats<Json>(text, repeated);
        if (!parsed.is_object()) {
            why = "not a JSON object";
        } else if (!repeated.empty()) {
            why = "the key '" + engine::ShortText(repeated.front()) + "' is given twice";
        } else if (auto format = parsed.find("format"); format != parsed.end() && *format != kFormat) {
            why = "not format " + std::to_string(kFormat) + ", the only one this build reads";
        } else {
            return parsed;
        }
    } catch (const Json::parse_error& e) {
        why = "malformed JSON at " + Position(text, e.byte == 0 ? 0 : e.byte - 1);
    } catch (const Json::out_of_range&) {
        // A number beyond what a double holds, such as 1e999.
        why = "malformed JSON: a number is out of range";
    }
    return std::nullopt;
}

void Say(const std::string& line) {
    engine::Log::Write("Settings: " + line);
}

}  // namespace

static_assert(std::size(kTexts) == size_t(Settings::Text::GameServer) + 1);
static_assert(std::size(kNumbers) == size_t(Settings::Number::JoystickOpacity) + 1);
static_assert(std::size(kFlags) == size_t(Settings::Flag::FloatingSticks) + 1);

Settings::Settings() {
    ApplyDefaults();
}

Settings& Settings::Instance() {
    static Settings settings;
    return settings;
}

void Settings::Reset() {
    Settings& s = Instance();
    s.ApplyDefaults();
    std::fill(std::begin(s.overridden_), std::end(s.overridden_), false);
    for (auto& value : s.overrides_) value.clear();
    s.path_.clear();
    s.writable_ = false;
}

bool Settings::Load(const fs::path& dataDir) {
    Reset();
    Settings& s = Instance();
    s.ReadOverrides();
    if (dataDir.empty()) return false;
    s.path_ = dataDir / kFileName;
    const std::string shown = s.path_.string();
    std::string error;

    std::error_code ec;
    if (!fs::exists(fs::symlink_status(s.path_, ec))) {
        if (!WriteOwnerOnlyFile(s.path_, s.Serialized(), error)) {
            Say(shown + " is missing and cannot be created (" + error + "); using the defaults.");
            return false;
        }
        Say("created " + shown + " with the defaults.");
        s.writable_ = true;
        return true;
    }

    if (fs::is_directory(s.path_, ec)) {
        Say(shown + " is a directory, not a settings file; using the defaults and leaving it as it is.");
        return false;
    }
    // Narrowed before anything else, so that a file moved aside stays private too.
    std::string narrowError;
    bool narrowed = NarrowToOwner(s.path_, narrowError);
    std::optional<std::string> contents = ReadRegularFile(s.path_, kMaxFileBytes, error);
    if (!contents) {
        Say(shown + " cannot be read (" + error + "); using the defaults and leaving the file as it is.");
        return false;
    }
    std::string why;
    std::optional<Json> parsed = Parse(*contents, why);
    if (!parsed) {
        fs::path aside = MoveAside(s.path_, "bad", error);
        if (aside.empty()) {
            Say(shown + " is not valid (" + why + ") and " + error +
                "; using the defaults and leaving the file as it is.");
            return false;
        }
        s.writable_ = WriteOwnerOnlyFile(s.path_, s.Serialized(), error);
        Say(shown + " is not valid (" + why + "); moved it to " + aside.string() + " and using the defaults" +
            (s.writable_ ? "." : ", but a new file cannot be written (" + error + ")."));
        return s.writable_;
    }
    s.ReadValues(*parsed);
    s.writable_ = true;
    // A file with other names cannot be narrowed without them: this name
    // gets a private file of its own and the others keep theirs.
    if (!narrowed && !fs::is_symlink(fs::symlink_status(s.path_, ec)) && fs::hard_link_count(s.path_, ec) > 1 &&
        WriteOwnerOnlyFile(s.path_, s.Serialized(), error)) {
        Say(narrowError + "; " + shown + " is now a file of its own, readable by its owner only.");
        return true;
    }
    if (!narrowed) Say(narrowError + "; it may be readable by others.");
    return true;
}

bool Settings::Save() {
    Settings& s = Instance();
    if (!s.writable_) {
        Say("there is no usable settings file; nothing saved.");
        return false;
    }
    std::string error;
    if (WriteOwnerOnlyFile(s.path_, s.Serialized(), error)) return true;
    Say("cannot save (" + error + ").");
    return false;
}

std::string Settings::Get(Text key) {
    const Settings& s = Instance();
    int i = int(key);
    if (s.overridden_[i]) return s.overrides_[i];
    if (s.texts_[i].empty() && key == Text::MailRecipient) return SLOWMO_DEFAULT_MAIL_RECIPIENT;
    return s.texts_[i];
}

double Settings::Get(Number key) {
    return Instance().numbers_[int(key)];
}

bool Settings::Get(Flag key) {
    return Instance().flags_[int(key)];
}

void Settings::Set(Text key, std::string value) {
    Instance().texts_[int(key)] = std::move(value);
}

void Settings::Set(Number key, double value) {
    Instance().numbers_[int(key)] = Clamp(key, value);
}

void Settings::Set(Flag key, bool value) {
    Instance().flags_[int(key)] = value;
}

sdk::AdSettings Settings::Ads() {
    return {Get(Text::AdAppId), Get(Text::InterstitialUnitId), Get(Text::CoinUnitId), Get(Text::ReviveUnitId)};
}

void Settings::ApplyDefaults() {
    for (auto& text : texts_) text.clear();
    for (int i = 0; i < kNumberCount; ++i) numbers_[i] = kNumbers[i].fallback;
    for (int i = 0; i < kFlagCount; ++i) flags_[i] = kFlags[i].fallback;
    unknown_ = Json::object();
}

// An empty variable counts as unset, so it cannot blank a text, and the null pointer of an unset
// one is not assigned to the string.
void Settings::ReadOverrides() {
    for (int i = 0; i < kTextCount; ++i) {
        const char* value = std::getenv(kTexts[i].variable);
        overridden_[i] = value && *value;
        overrides_[i] = overridden_[i] ? value : "";
    }
}

// Values land on top of the defaults, so a key that is absent or of the wrong kind keeps its
// default. Numbers are clamped here as in Set.
void Settings::ReadValues(const Json& file) {
    std::string wrongKind;
    auto wrong = [&](const std::string& key) { wrongKind += (wrongKind.empty() ? "" : ", ") + key; };
    for (const auto& item : file.items()) {
        // Named, not bound: clang 14 cannot capture a structured binding.
        const std::string& key = item.key();
        const auto& value = item.value();
        // Serialized writes the format itself, so it must not end up among the unknown keys.
        if (key == "format") continue;
        auto text = std::find_if(std::begin(kTexts), std::end(kTexts), [&](auto& t) { return key == t.key; });
        auto number = std::find_if(std::begin(kNumbers), std::end(kNumbers), [&](auto& n) { return key == n.key; });
        auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](auto& f) { return key == f.key; });
        if (text != std::end(kTexts)) {
            if (value.is_string())
                texts_[text - std::begin(kTexts)] = value.get<std::string>();
            else
                wrong(key);
        } else if (number != std::end(kNumbers)) {
            auto which = Number(number - std::begin(kNumbers));
            if (value.is_number())
                numbers_[int(which)] = Clamp(which, value.get<double>());
            else
                wrong(key);
        } else if (flag != std::end(kFlags)) {
            if (value.is_boolean())
                flags_[flag - std::begin(kFlags)] = value.get<bool>();
            else
                wrong(key);
        } else {
            unknown_[key] = value;
        }
    }
    if (!wrongKind.empty())
        Say(path_.string() + ": " + wrongKind + " hold values of the wrong kind; using their defaults.");
}

std::string Settings::Serialized() const {
    Json out = Json::object();
    out["format"] = kFormat;
    for (int i = 0; i < kTextCount; ++i)
        if (!kTexts[i].onlyWhenSet || !texts_[i].empty()) out[kTexts[i].key] = texts_[i];
    for (int i = 0; i < kNumberCount; ++i) out[kNumbers[i].key] = numbers_[i];
    for (int i = 0; i < kFlagCount; ++i) out[kFlags[i].key] = flags_[i];
    for (const auto& [key, value] : unknown_.items()) out[key] = value;
    // A text that is not valid UTF-8 is saved with replacement characters rather than not at all.
    return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace world
