/*
 * Keeps the one table in force for the program and looks up weapons and enemy kinds in a table;
 * Current copies the default table in when nothing is installed.
 */
#include "world/Tuning.h"

#include <optional>
#include <stdexcept>

#include "world/TuningFile.h"

namespace world {

namespace {

std::optional<Tuning> installed;

const Tuning& DefaultTable() {
    // Read from disk once; when the read throws, the static stays unset and the next call tries
    // again.
    static const Tuning table = [] {
        LoadProblems problems;
        std::optional<Tuning> read = LoadTuning(DefaultTuningFile(), {}, problems);
        if (!read) {
            std::string why = "The tuning table cannot be used:";
            for (const auto& line : problems.lines()) why += "\n  " + line;
            throw std::runtime_error(why);
        }
        return *read;
    }();
    return table;
}

}  // namespace

const WeaponTuning& Tuning::Weapon(int32_t id) const {
    // Weapon 0 is the fallback, so the table must not be empty: front() needs an element.
    return id > 0 && size_t(id) < weapons.size() ? weapons[size_t(id)] : weapons.front();
}

const WeaponTuning* Tuning::WeaponNamed(std::string_view name) const {
    for (const WeaponTuning& w : weapons)
        if (w.name == name) return &w;
    return nullptr;
}

const EnemyKindTuning& Tuning::Enemy(std::string_view tag) const {
    for (const EnemyKindTuning& e : enemies)
        if (e.tag == tag) return e;
    throw std::out_of_range("no enemy kind tagged '" + std::string(tag) + "' in the tuning table");
}

const Tuning& Tuning::Current() {
    if (!installed) installed = DefaultTable();
    return *installed;
}

void Tuning::Install(Tuning tuning) {
    installed = std::move(tuning);
}

void Tuning::Reset() {
    installed.reset();
}

}  // namespace world
