/*
 * Turns the tuning table and an optional overlay, from files or from texts, into a checked Tuning,
 * or into problems that name file, line and key. Both ways in parse their inputs and hand them to
 * FromSources, which merges the overlay into a copy of the table, has TableReader pull the values
 * out through Checker, and sorts what was found. One JSON pointer serves to find a value, its line
 * and the file it came from. Reading goes on after a fault, but one problem means no table.
 * TuningHash names the table by its values, not its text.
 */
#include "world/TuningFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "world/EnemyKinds.h"
#include "world/FieldReader.h"
#include "world/JsonFile.h"
#include "world/SceneLibrary.h"
#include "world/Suggestion.h"

namespace world {

namespace {

using nlohmann::json;

// A key as a step of a JSON pointer, and back.
std::string Escaped(const std::string& key) {
    // Works on one character at a time, so the "~" of a fresh "~1" is not escaped again: "a/b~c"
    // becomes "a~1b~0c". Without the escape a key holding a slash would split into two steps.
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}
std::string Unescaped(const std::string& step) {
    std::string out;
    // Both codes are undone in a single pass, so "~01" gives "~1"; replacing "~0" first and "~1"
    // after would make it "/".
    for (size_t i = 0; i < step.size(); ++i) {
        if (step[i] == '~' && i + 1 < step.size()) {
            out += step[i + 1] == '1' ? '/' : '~';
            ++i;
        } else {
            out += step[i];
        }
    }
    return out;
}

// "/enemies/Enemie/weapons/0/reload" as "enemies.Enemie.weapons[0].reload".
std::string Shown(const std::string& pointer) {
    std::string out;
    size_t at = 1;
    while (at <= pointer.size() && !pointer.empty()) {
        size_t end = pointer.find('/', at);
        if (end == std::string::npos) end = pointer.size();
        std::string step = Unescaped(pointer.substr(at, end - at));
        bool index = !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
        if (index)
            out += "[" + step + "]";
        else
            out += (out.empty() ? "" : ".") + step;
        at = end + 1;
    }
    return out.empty() ? "the table" : out;
}

std::string Step(const std::string& pointer, const std::string& key) {
    return pointer + "/" + Escaped(key);
}

// One file of the table, with where its values are.
struct Source {
    std::string name;
    LinedJson lined;
};

// The default table with the overlay merged in, and which file each value
// came from, so that a problem names the file a designer has to change.
class MergedTable {
public:
    // Merges into a copy, so the source keeps the table as written. The sources are held by
    // reference and must outlive this object, since Where looks up lines in them.
    MergedTable(const Source& table, const Source* overlay, LoadProblems& problems)
        : table_(table), overlay_(overlay), problems_(problems), value_(table.lined.value) {
        if (overlay_) Merge(value_, overlay_->lined.value, "");
    }

    const json& value() const { return value_; }

    // "file:line: key.path"
    std::string Where(const std::string& pointer) const {
        const Source& from = FromOverlay(pointer) ? *overlay_ : table_;
        return from.name + ":" + std::to_string(from.lined.LineOf(pointer)) + ": " + Shown(pointer);
    }

private:
    // The added slash keeps whole steps apart: a patch at "/weapons/Gun" covers "/weapons/Gun/id"
    // but not "/weapons/Gunner".
    bool FromOverlay(const std::string& pointer) const {
        for (const std::string& p : patched_)
            if (pointer == p || pointer.starts_with(p + "/")) return true;
        return false;
    }

    void Merge(json& base, const json& patch, const std::string& pointer) {
        if (!patch.is_object() || !base.is_object()) {
            problems_.Add(overlay_->name + ":" + std::to_string(overlay_->lined.LineOf(pointer)) + ": " +
                          Shown(pointer) + ": must be an object of the keys it changes, not " + Quote(patch));
            return;
        }
        for (auto& [key, value] : patch.items()) {
            std::string at = Step(pointer, key);
            if (pointer.empty() && key == "format") continue;  // checked with the overlay's own format
            // A key the table lacks is added (an optional key, a new weapon);
            // the checks refuse any other with the overlay's line.
            auto found = base.find(key);
            if (value.is_null()) {
                // null takes an optional key out, as in a JSON merge patch.
                if (found != base.end()) base.erase(found);
                // Noted even though the value is gone: if the key was a required one, "is missing"
                // is then laid to the overlay that took it out.
                patched_.push_back(at);
            } else if (found == base.end()) {
                base[key] = value;
                patched_.push_back(at);
            } else if (found->is_object() && value.is_object()) {
                Merge(*found, value, at);
            } else {
                *found = value;
                // The new value replaces the old one whole, lists included: an overlay that gives
                // an enemy's "weapons" must give the full list, not just the entry that differs.
                patched_.push_back(at);
            }
        }
    }

    const Source& table_;
    const Source* overlay_;
    LoadProblems& problems_;
    json value_;
    std::vector<std::string> patched_;
};

// Reads typed values out of the merged table, each checked against what it
// means, and notes every problem.
class Checker {
public:
    Checker(const MergedTable& table, LoadProblems& problems) : table_(table), problems_(problems) {}

    void Problem(const std::string& pointer, const std::string& message) {
        problems_.Add(table_.Where(pointer) + ": " + message);
    }

    const json* Find(const std::string& pointer) const {
        // at() throws for a pointer that leads nowhere, hence contains() first. The result points
        // into the merged table and lives as long as it does; the empty pointer gives the whole
        // table.
        json::json_pointer p(pointer);
        return table_.value().contains(p) ? &table_.value().at(p) : nullptr;
    }

    // Only where its object is there: a missing or misshapen object is a
    // problem of its own already.
    void Missing(const std::string& pointer) {
        // Cutting at the last slash gives the parent: "/weapons/Pistol/id" looks at
        // "/weapons/Pistol", and "/weapons" at the whole table. With "/slowMotion" absent, that
        // alone is reported, not its four fields as well.
        const json* parent = pointer.empty() ? nullptr : Find(pointer.substr(0, pointer.rfind('/')));
        if (parent && parent->is_object()) Problem(pointer, "is missing");
    }

    // An object of exactly `keys` (those marked optional may be left out);
    // nullptr when it is not one.
    const json* Record(const std::string& pointer, const std::vector<std::string>& keys) {
        const json* value = Find(pointer);
        if (!value) {
            Missing(pointer);
            return nullptr;
        }
        if (!value->is_object()) {
            Problem(pointer, "must be an object, not " + Quote(*value));
            return nullptr;
        }
        // Looks only for keys that do not belong. A key left out is noticed by the read of that
        // field, which either notes it as missing or takes a default. An unknown key leaves the
        // result usable, but its problem still costs the table in FromSources.
        for (auto& [key, unused] : value->items())
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                Problem(Step(pointer, key), "no such key in the table" + DidYouMean(key, keys));
        return value;
    }

    // A number in [low, high]; above `low` only when `aboveLow`.
    std::optional<double> Number(const std::string& pointer, double low, double high, bool aboveLow = false) {
        const json* value = Find(pointer);
        if (!value) {
            Missing(pointer);
            return std::nullopt;
        }
        if (!value->is_number() || !IsGameNumber(*value)) {
            Problem(pointer, "must be a number, not " + Quote(*value));
            return std::nullopt;
        }
        double v = value->get<double>();
        // Written as negated comparisons so that a NaN, which fails each comparison, is refused.
        // With low 0, high 1 and aboveLow set, 0 is refused and 1 accepted; without aboveLow 0
        // passes as well.
        if ((aboveLow ? !(v > low) : !(v >= low)) || !(v <= high)) {
            Problem(pointer, "must be " + Range(low, high, aboveLow) + ", not " + Quote(*value));
            return std::nullopt;
        }
        return v;
    }

    // A whole number in [low, high].
    std::optional<int32_t> Whole(const std::string& pointer, int64_t low, int64_t high) {
        const json* value = Find(pointer);
        if (!value) {
            Missing(pointer);
            return std::nullopt;
        }
        // 3.0 counts as whole and 2.5 does not. An infinity equals its own floor, so isfinite has
        // to rule it out.
        bool whole = value->is_number_integer() || (value->is_number_float() && std::isfinite(value->get<double>()) &&
                                                    value->get<double>() == std::floor(value->get<double>()));
        // The range is checked as a double before the cast, so 4294967297 is refused instead of
        // wrapping round to 1. The callers' upper bounds go no higher than 100000000, so what
        // passes fits an int32_t. A value that is not whole is not converted here, as converting a
        // string would throw.
        double v = whole ? value->get<double>() : 0;
        if (!whole || v < double(low) || v > double(high)) {
            Problem(pointer, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                 ", not " + Quote(*value));
            return std::nullopt;
        }
        return int32_t(v);
    }

    std::optional<bool> Flag(const std::string& pointer, bool byDefault) {
        const json* value = Find(pointer);
        if (!value) return byDefault;
        if (!value->is_boolean()) {
            Problem(pointer, "must be true or false, not " + Quote(*value));
            return std::nullopt;
        }
        return value->get<bool>();
    }

    std::optional<ShotPattern> Shot(const std::string& pointer) {
        const json* value = Find(pointer);
        if (!value) return ShotPattern::Single;
        static const std::map<std::string, ShotPattern> kShots{{"single", ShotPattern::Single},
                                                               {"pellets", ShotPattern::Pellets},
                                                               {"burst", ShotPattern::Burst}};
        // A value that is no string and a string that names no pattern both fall through to the
        // one message below. ShotName writes the same three words, so a new pattern needs an entry
        // in both.
        if (value->is_string())
            if (auto found = kShots.find(value->get<std::string>()); found != kShots.end()) return found->second;
        Problem(pointer, "must be \"single\", \"pellets\" or \"burst\", not " + Quote(*value));
        return std::nullopt;
    }

private:
    static std::string Text(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    static std::string Range(double low, double high, bool aboveLow) {
        return std::string(aboveLow ? "above " : "from ") + Text(low) + (aboveLow ? " and at most " : " to ") +
               Text(high);
    }

    const MergedTable& table_;
    LoadProblems& problems_;
};

// Bounds wide enough for any sane design and narrow enough that the game's
// floats and 32-bit sums hold them.
constexpr double kLongest = 3600;   // seconds
constexpr double kStrongest = 1e6;  // forces
constexpr int64_t kMostDamage = 1000000;
// Twenty-one such scores still fit a 32-bit sum, whose limit is 2147483647. Coin values and the
// revive price share this bound.
constexpr int64_t kMostScore = 100000000;
// The player's full health: power-ups are paid from it.
constexpr int64_t kFullHealth = 100;

// Every read below goes through `ok`, which turns a missing value into a
// failed table while the reading goes on and finds the other problems.
class TableReader {
public:
    TableReader(Checker& c) : c_(c) {}

    std::optional<Tuning> Read() {
        Tuning t;
        c_.Record("", {"format", "slowMotion", "bullets", "weapons", "enemies", "powerUps", "coins"});
        // A wrong format is noted without touching ok_, and reading carries on; the noted problem
        // alone makes FromSources refuse the table.
        if (auto format = c_.Whole("/format", 0, 1000000); format && *format != kTuningFormat)
            c_.Problem("/format", "must be " + std::to_string(kTuningFormat) + ", the version of this format");

        c_.Record("/slowMotion", {"timeScale", "budget", "recharge", "explosionTimeScale"});
        Set(t.slowMotionScale, c_.Number("/slowMotion/timeScale", 0, 1, true));
        Set(t.slowMotionBudget, c_.Number("/slowMotion/budget", 0, kLongest, true));
        Set(t.slowMotionRecharge, c_.Number("/slowMotion/recharge", 0, kLongest, true));
        Set(t.explosionTimeScale, c_.Number("/slowMotion/explosionTimeScale", 0, 1, true));

        c_.Record("/bullets", {"playerForce", "enemyForce", "enemyLife", "explosion"});
        Set(t.playerBulletForce, c_.Number("/bullets/playerForce", 0, kStrongest));
        Set(t.enemyBulletForce, c_.Number("/bullets/enemyForce", 0, kStrongest));
        Set(t.enemyBulletLife, c_.Number("/bullets/enemyLife", 0, kLongest, true));
        c_.Record("/bullets/explosion", {"enemyDamage", "playerDamage"});
        Set(t.explosionEnemyDamage, c_.Whole("/bullets/explosion/enemyDamage", 0, kMostDamage));
        Set(t.explosionPlayerDamage, c_.Whole("/bullets/explosion/playerDamage", 0, kMostDamage));

        ReadWeapons(t);
        ReadEnemies(t);
        ReadPowerUps(t);

        c_.Record("/coins", {"revivePrice"});
        Set(t.revivePrice, c_.Whole("/coins/revivePrice", 0, kMostScore));
        if (!ok_) return std::nullopt;
        t.hash = TuningHash(t);
        return t;
    }

private:
    // The double read for a float field is narrowed here, so from this point on the table holds
    // what the game computes with.
    template <class T, class V>
    void Set(T& out, const std::optional<V>& v) {
        if (v)
            out = T(*v);
        else
            ok_ = false;
    }

    // A burst's gap is required of a burst and refused elsewhere.
    void ReadBurstGap(const std::string& at, ShotPattern shot, double& out) {
        std::string gap = at + "/burstGap";
        if (shot == ShotPattern::Burst)
            Set(out, c_.Number(gap, 0, 10, true));
        else if (c_.Find(gap))
            Fail(gap, "only a \"burst\" shot has a gap between its bullets");
    }

    void Fail(const std::string& pointer, const std::string& message) {
        c_.Problem(pointer, message);
        ok_ = false;
    }

    void ReadWeapons(Tuning& t) {
        const json* weapons = c_.Find("/weapons");
        if (!weapons || !weapons->is_object() || weapons->empty()) {
            Fail("/weapons", "must be an object of at least one weapon by name");
            return;
        }
        // Items come in order of name, not of id; this map puts them in id order for the numbering
        // below and shows up two weapons with the same id.
        std::map<int32_t, WeaponTuning> byId;
        for (auto& [name, unused] : weapons->items()) {
            std::string at = Step("/weapons", name);
            if (!c_.Record(at, {"id", "fireDelay", "knockback", "magazine", "enemyDamage", "playerDamage", "piercing",
                                "shot", "burstGap", "explosiveKick"})) {
                ok_ = false;
                continue;
            }
            WeaponTuning w;
            w.name = name;
            std::optional<int32_t> id = c_.Whole(at + "/id", 0, 1000);
            Set(w.fireDelay, c_.Number(at + "/fireDelay", 0, kLongest, true));
            Set(w.knockback, c_.Whole(at + "/knockback", 0, int64_t(kStrongest)));
            // Kept as an optional so that the two magazine rules below apply only to a value that
            // was read. A missing magazine would otherwise look like 0, and weapon 3 would be told
            // off for being unlimited too.
            std::optional<int32_t> magazine = c_.Whole(at + "/magazine", 0, kMostDamage);
            Set(w.magazine, magazine);
            Set(w.enemyDamage, c_.Whole(at + "/enemyDamage", 0, kMostDamage));
            Set(w.playerDamage, c_.Whole(at + "/playerDamage", 0, kMostDamage));
            Set(w.piercing, c_.Flag(at + "/piercing", false));
            Set(w.shot, c_.Shot(at + "/shot"));
            ReadBurstGap(at, w.shot, w.burstGap);
            if (c_.Find(at + "/explosiveKick")) {
                if (w.shot == ShotPattern::Pellets)
                    Set(w.explosiveKick, c_.Whole(at + "/explosiveKick", 0, int64_t(kStrongest)));
                else
                    Fail(at + "/explosiveKick", "only a \"pellets\" shot kicks the player back");
            }
            if (!id) {
                ok_ = false;
                continue;
            }
            if (magazine && id == 0 && w.magazine != 0)
                Fail(at + "/magazine",
                     "weapon 0 is the one held when the others run dry: its magazine must be 0 "
                     "(unlimited)");
            if (magazine && id != 0 && w.magazine == 0)
                Fail(at + "/magazine", "only weapon 0 is unlimited: this weapon's magazine must hold 1 or more");
            if (auto [same, added] = byId.emplace(*id, w); !added) {
                // A failed emplace hands back the weapon that took the id first. The problem is
                // noted at both places, since either may be the one to change and they may stand
                // in different files.
                std::string both = "weapon id " + std::to_string(*id) + " is given to both '" + same->second.name +
                                   "' and '" + name + "'";
                Fail(Step("/weapons", same->second.name) + "/id", both);
                Fail(at + "/id", both);
            }
        }
        // ok_ also covers the sections read before. Stopping here avoids false gaps: with ids 0, 1
        // and 2 and weapon 1 unreadable, the numbering below would complain about a missing weapon
        // 1.
        if (!ok_) return;
        // Ids 0, 1 and 3 stop at 3 with "there is no weapon 2". One message is enough, because
        // after a gap each later id is off too. Without gaps a weapon lands at the index equal to
        // its id, which Tuning::Weapon relies on.
        int32_t expected = 0;
        for (auto& [id, w] : byId) {
            if (id != expected) {
                Fail(Step("/weapons", w.name) + "/id",
                     "weapon ids must run from 0 without a gap: there is no weapon " + std::to_string(expected));
                break;
            }
            t.weapons.push_back(w);
            ++expected;
        }
    }

    void ReadEnemies(Tuning& t) {
        const json* enemies = c_.Find("/enemies");
        if (!enemies || !enemies->is_object()) {
            Fail("/enemies", "must be an object of the enemy kinds by tag");
            return;
        }
        std::vector<std::string> tags;
        for (const EnemyKindName& k : kEnemyKinds) tags.emplace_back(k.tag);
        for (auto& [tag, unused] : enemies->items())
            if (!IsEnemyTag(tag))
                Fail(Step("/enemies", tag), "the game has no enemy kind tagged '" + tag + "'" + DidYouMean(tag, tags));
        // Goes by kEnemyKinds and not by the file, which fixes the order of t.enemies and makes
        // each kind required: Record notes a tag that is absent.
        for (const EnemyKindName& k : kEnemyKinds) {
            std::string at = Step("/enemies", std::string(k.tag));
            if (!c_.Record(at, {"health", "weapons", "shot", "burstGap", "walkSpeed", "score", "coin", "recoil",
                                "jumpForce", "spawn"})) {
                ok_ = false;
                continue;
            }
            EnemyKindTuning e;
            e.tag = std::string(k.tag);
            Set(e.health, c_.Whole(at + "/health", 1, kMostDamage));
            ReadEnemyWeapons(at + "/weapons", e);
            Set(e.shot, c_.Shot(at + "/shot"));
            ReadBurstGap(at, e.shot, e.burstGap);
            Set(e.walkSpeed, c_.Number(at + "/walkSpeed", 0, 1000));
            Set(e.score, c_.Whole(at + "/score", 0, kMostScore));
            Set(e.coin, c_.Whole(at + "/coin", 0, kMostScore));
            Set(e.recoil, c_.Number(at + "/recoil", 0, kStrongest));
            Set(e.jumpForce, c_.Number(at + "/jumpForce", 0, kStrongest));
            std::string spawn = at + "/spawn";
            if (c_.Record(spawn, {"pauseFirst", "pauseLast", "waitAfter"})) {
                Set(e.pauseFirst, c_.Whole(spawn + "/pauseFirst", 0, int64_t(kLongest)));
                Set(e.pauseLast, c_.Whole(spawn + "/pauseLast", 0, int64_t(kLongest)));
                Set(e.waitAfterSpawn, c_.Number(spawn + "/waitAfter", 0, kLongest));
                if (e.pauseLast < e.pauseFirst)
                    Fail(spawn + "/pauseLast", "must be at least pauseFirst (" + std::to_string(e.pauseFirst) + ")");
            } else {
                ok_ = false;
            }
            t.enemies.push_back(e);
        }
    }

    void ReadEnemyWeapons(const std::string& at, EnemyKindTuning& e) {
        const json* list = c_.Find(at);
        if (!list || !list->is_array() || list->empty()) {
            Fail(at, "must be a list of at least one {\"weapon\": name, \"reload\": seconds}");
            return;
        }
        std::vector<std::string> names;
        // Taken from the merged JSON, not from t.weapons, which stays empty when a weapon failed;
        // an enemy's good weapon name would then be refused as well. Weapons added by the overlay
        // count too.
        if (const json* weapons = c_.Find("/weapons"); weapons && weapons->is_object())
            for (auto& [name, unused] : weapons->items()) names.push_back(name);
        for (size_t i = 0; i < list->size(); ++i) {
            std::string item = at + "/" + std::to_string(i);
            if (!c_.Record(item, {"weapon", "reload"})) {
                ok_ = false;
                continue;
            }
            EnemyWeaponTuning w;
            const json* name = c_.Find(item + "/weapon");
            if (!name || !name->is_string() ||
                std::find(names.begin(), names.end(), name->get<std::string>()) == names.end()) {
                std::string given = name && name->is_string() ? name->get<std::string>() : std::string();
                Fail(item + "/weapon", "must name a weapon of the table, not " + (name ? Quote(*name) : "nothing") +
                                           DidYouMean(given, names));
            } else {
                w.weapon = name->get<std::string>();
            }
            Set(w.reload, c_.Number(item + "/reload", 0, kLongest, true));
            e.weapons.push_back(w);
        }
    }

    void ReadPowerUps(Tuning& t) {
        c_.Record("/powerUps", {"healthBudget", "doubleJump", "regeneration", "explosiveBullet"});
        std::optional<int32_t> budget = c_.Whole("/powerUps/healthBudget", 1, kFullHealth);
        Set(t.healthBudget, budget);
        // A cost must leave at least 1 of the budget: with a budget of 50 a cost of 49 passes and
        // 50 is refused. When the budget itself could not be read, the full 100 stands in for it,
        // so the costs are still checked.
        int64_t most = budget ? *budget - 1 : kFullHealth - 1;
        auto cost = [&](const std::string& at, const std::vector<std::string>& keys, int32_t& out) {
            if (!c_.Record(at, keys)) {
                ok_ = false;
                return;
            }
            std::optional<int32_t> health = c_.Whole(at + "/health", 0, kFullHealth);
            if (health && *health > most) {
                Fail(at + "/health",
                     "a cost of the health budget (" + std::to_string(most + 1) + ") or more can never be bought");
                return;
            }
            Set(out, health);
        };
        cost("/powerUps/doubleJump", {"health"}, t.doubleJumpCost);
        cost("/powerUps/regeneration", {"health", "every", "amount"}, t.regenerationCost);
        cost("/powerUps/explosiveBullet", {"health"}, t.explosiveBulletCost);
        Set(t.regenerationEvery, c_.Number("/powerUps/regeneration/every", 0, kLongest, true));
        Set(t.regenerationAmount, c_.Whole("/powerUps/regeneration/amount", 0, kFullHealth));
    }

    Checker& c_;
    bool ok_ = true;
};

// Problems in the order of the files (the table, then the overlay) and of
// their lines, as a designer reads them.
void AddInFileOrder(const LoadProblems& found, const Source& table, const Source* overlay, LoadProblems& problems) {
    auto place = [&](const std::string& line) {
        for (int file = 0; file < 2; ++file) {
            const Source* s = file == 0 ? &table : overlay;
            if (!s || !line.starts_with(s->name + ":")) continue;
            size_t at = s->name.size() + 1;
            return std::pair<int, long>(file, std::strtol(line.c_str() + at, nullptr, 10));
        }
        return std::pair<int, long>(2, 0);
    };
    std::vector<std::string> lines = found.lines();
    // Stable, so that several problems on one line stay in the order they were found.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const std::string& a, const std::string& b) { return place(a) < place(b); });
    for (auto& line : lines) problems.Add(line);
}

std::optional<Tuning> FromSources(const Source& table, const Source* overlay, LoadProblems& problems) {
    // A list of its own, so that lines the caller already had are neither sorted in nor taken as a
    // failure of this table.
    LoadProblems found;
    if (overlay && overlay->lined.value.is_object()) {
        const json& o = overlay->lined.value;
        // An overlay may leave its format out, unlike the table. The check has to be made here,
        // because Merge skips the key and the merged table shows only the table's own.
        if (auto format = o.find("format"); format != o.end() && *format != kTuningFormat)
            found.Add(overlay->name + ":" + std::to_string(overlay->lined.LineOf("/format")) + ": format: must be " +
                      std::to_string(kTuningFormat) + ", the version of this format");
    }
    // A key the table does not have is left out of the merge, so the checks
    // still find every other problem in the same pass.
    MergedTable merged(table, overlay, found);
    Checker checker(merged, found);
    std::optional<Tuning> tuning = TableReader(checker).Read();
    AddInFileOrder(found, table, overlay, problems);
    // Asked apart from tuning, which can hold a value all the same: an unknown key or a wrong
    // format is noted without failing the reader.
    if (!found.empty()) return std::nullopt;
    return tuning;
}

// Floats as the game holds them, written through a double so the text is
// the same on every platform.
json Held(float v) {
    // 0.1 is held as 0.10000000149011612, and that is what goes into the hash. Two spellings that
    // round to the same float, such as 0.1 and 0.100000001, therefore give the same hash.
    return double(v);
}

const char* ShotName(ShotPattern s) {
    // No default, so compilers that check switches over enums can point out a new pattern. These
    // words go into the hash: changing one changes the hash of each table that uses it.
    switch (s) {
        case ShotPattern::Pellets: return "pellets";
        case ShotPattern::Burst: return "burst";
        case ShotPattern::Single: break;
    }
    return "single";
}

}  // namespace

std::filesystem::path DefaultTuningFile() {
    return std::filesystem::path(FindAssetsDir()) / "tuning.json";
}

std::optional<Tuning> LoadTuning(const std::filesystem::path& table, const std::filesystem::path& overlay,
                                 LoadProblems& problems) {
    Source base{ShownPath(table), {}};
    // The result is looked at only after the overlay was read too, so one run reports the faults
    // of both files.
    std::optional<LinedJson> read = ReadLinedJsonFile(table, base.name, problems);
    std::optional<Source> designer;
    if (!overlay.empty()) {
        designer = Source{ShownPath(overlay), {}};
        std::optional<LinedJson> o = ReadLinedJsonFile(overlay, designer->name, problems);
        // An overlay that was asked for but cannot be read fails the load; falling back to the
        // plain table would run the game on numbers the designer did not choose.
        if (o)
            designer->lined = std::move(*o);
        else
            designer.reset();
        if (!designer) return std::nullopt;
    }
    if (!read) return std::nullopt;
    base.lined = std::move(*read);
    return FromSources(base, designer ? &*designer : nullptr, problems);
}

std::optional<Tuning> TuningFromTexts(const std::string& table, const std::string& tableName,
                                      const std::string& overlay, const std::string& overlayName,
                                      LoadProblems& problems) {
    std::optional<LinedJson> read = ParseLinedJson(table, tableName, problems);
    std::optional<LinedJson> o;
    if (!overlayName.empty()) {
        o = ParseLinedJson(overlay, overlayName, problems);
        if (!o) return std::nullopt;
    }
    if (!read) return std::nullopt;
    Source base{tableName, std::move(*read)};
    std::optional<Source> designer;
    if (o) designer = Source{overlayName, std::move(*o)};
    return FromSources(base, designer ? &*designer : nullptr, problems);
}

std::string TuningHash(const Tuning& t) {
    // The canonical form: this json type sorts object keys and dump() adds no spaces, so layout,
    // key order and the split between table and overlay leave no trace. An absent "piercing" and a
    // false one hash alike. Adding or renaming a key here changes the hash of existing tables.
    json c;
    c["slowMotion"] = {{"timeScale", Held(t.slowMotionScale)},
                       {"budget", Held(t.slowMotionBudget)},
                       {"recharge", Held(t.slowMotionRecharge)},
                       {"explosionTimeScale", Held(t.explosionTimeScale)}};
    c["bullets"] = {{"playerForce", Held(t.playerBulletForce)},
                    {"enemyForce", Held(t.enemyBulletForce)},
                    {"enemyLife", t.enemyBulletLife},
                    {"explosion",
                     {{"enemyDamage", t.explosionEnemyDamage}, {"playerDamage", t.explosionPlayerDamage}}}};
    // Order counts in an array: the place in the list is the only trace of a weapon's id.
    // json::array() makes an empty list "[]", where a default json would be null.
    json weapons = json::array();
    for (const WeaponTuning& w : t.weapons)
        weapons.push_back({{"name", w.name},
                           {"fireDelay", Held(w.fireDelay)},
                           {"knockback", w.knockback},
                           {"magazine", w.magazine},
                           {"enemyDamage", w.enemyDamage},
                           {"playerDamage", w.playerDamage},
                           {"piercing", w.piercing},
                           {"shot", ShotName(w.shot)},
                           {"burstGap", w.burstGap},
                           {"explosiveKick", w.explosiveKick}});
    c["weapons"] = weapons;
    json enemies = json::array();
    for (const EnemyKindTuning& e : t.enemies) {
        json carried = json::array();
        for (const EnemyWeaponTuning& w : e.weapons)
            carried.push_back({{"weapon", w.weapon}, {"reload", Held(w.reload)}});
        enemies.push_back({{"tag", e.tag},
                           {"health", e.health},
                           {"weapons", carried},
                           {"shot", ShotName(e.shot)},
                           {"burstGap", e.burstGap},
                           {"walkSpeed", Held(e.walkSpeed)},
                           {"score", e.score},
                           {"coin", e.coin},
                           {"recoil", Held(e.recoil)},
                           {"jumpForce", Held(e.jumpForce)},
                           {"pauseFirst", e.pauseFirst},
                           {"pauseLast", e.pauseLast},
                           {"waitAfter", e.waitAfterSpawn}});
    }
    c["enemies"] = enemies;
    c["powerUps"] = {{"healthBudget", t.healthBudget},           {"doubleJump", t.doubleJumpCost},
                     {"regeneration", t.regenerationCost},       {"explosiveBullet", t.explosiveBulletCost},
                     {"regenerationEvery", t.regenerationEvery}, {"regenerationAmount", t.regenerationAmount}};
    c["coins"] = {{"revivePrice", t.revivePrice}};

    // 64-bit FNV-1a: xor with the byte, then multiply, wrapping round in unsigned arithmetic. The
    // bytes are taken as unsigned, because a negative char would spread its sign over the upper
    // bits of h.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char byte : c.dump()) {
        h ^= byte;
        h *= 0x100000001b3ull;
    }
    // Sixteen digits and the closing zero. The padding keeps the length at 16 for a small hash,
    // and the cast fits %llx where uint64_t is another type.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

}  // namespace world
