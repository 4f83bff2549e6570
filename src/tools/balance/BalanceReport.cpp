#include "tools/balance/BalanceReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/balance/BalancePlot.h"
#include "tools/balance/BalanceStats.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKinds[] = {"A", "B", "C", "D"};

template <class... A>
std::string Format(const char* format, A... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string ArenaTitle(int arena) {
    return arena == 0 ? "All arenas" : "Arena " + std::to_string(arena);
}

const char* EndingText(BalanceRoundLine::Ending e) {
    switch (e) {
        case BalanceRoundLine::Ending::Hit: return "down by hits";
        case BalanceRoundLine::Ending::FellOut: return "fell out";
        case BalanceRoundLine::Ending::TimeUp: return "time up";
    }
    return "";
}

std::vector<double> Values(const std::vector<const BalanceRound*>& rounds, double (*of)(const BalanceRound&)) {
    std::vector<double> out;
    for (const auto* r : rounds) out.push_back(of(*r));
    return out;
}

double ScoreOf(const BalanceRound& r) {
    return r.line.score;
}
double TimeAliveOf(const BalanceRound& r) {
    return r.line.timeAlive;
}

}  // namespace

BalanceReport::BalanceReport(const BalancePlan& plan, const std::vector<BalanceRound>& rounds)
    : plan_(plan), rounds_(rounds) {}

std::vector<const BalanceRound*> BalanceReport::Played(const BalanceLoadout* loadout, int arena) const {
    std::vector<const BalanceRound*> out;
    for (const auto& r : rounds_)
        if (r.played() && r.loadout == loadout && (arena == 0 || r.arena == arena)) out.push_back(&r);
    return out;
}

std::string BalanceReport::Table(int arena) const {
    const BalanceLoadout* none = BalanceLoadout::Find("none");
    double noneMedian = BalanceStats::Of(Values(Played(none, arena), ScoreOf)).median;
    const BalanceLoadout* best = nullptr;
    double bestMedian = 0;
    for (const auto* l : plan_.loadouts) {
        auto played = Played(l, arena);
        double median = BalanceStats::Of(Values(played, ScoreOf)).median;
        if (!played.empty() && (!best || median > bestMedian)) {
            best = l;
            bestMedian = median;
        }
    }

    std::string out = "## " + ArenaTitle(arena) + "\n\n";
    out +=
        "| Loadout | Health | Rounds | Mean score | Median score | vs none | Mean survival | Kills A | Kills B "
        "| Kills C | Kills D | Coins/min | Down by hits | Fell out | Time up |\n";
    out += "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (const auto* l : plan_.loadouts) {
        auto played = Played(l, arena);
        size_t planned = 0;
        for (const auto& r : rounds_) planned += r.loadout == l && (arena == 0 || r.arena == arena);
        std::string rounds = played.size() == planned ? std::to_string(planned)
                                                      : Format("%zu of %zu", played.size(), planned);
        out += "| " + std::string(l->name) + " | " + std::to_string(100 - l->HealthCost()) + " | " + rounds + " | ";
        if (played.empty()) {
            out += "| | | | | | | | | | | |\n";
            continue;
        }
        BalanceStats score = BalanceStats::Of(Values(played, ScoreOf));
        BalanceStats alive = BalanceStats::Of(Values(played, TimeAliveOf));
        std::string median = Format("%.0f", score.median);
        if (l == best) median = "**" + median + "**";
        std::string versus;
        if (l == none)
            versus = "base";
        else if (noneMedian > 0)
            versus = Format("%+.0f%%", (score.median / noneMedian - 1) * 100);
        double kills[4] = {}, coins = 0, seconds = 0;
        int endings[3] = {};
        for (const auto* r : played) {
            for (int k = 0; k < 4; ++k) kills[k] += r->line.kills[k];
            coins += r->line.coinsGained;
            seconds += r->line.gameTime;
            endings[int(r->line.ending)]++;
        }
        double n = double(played.size());
        out += Format("%.0f | %s | %s | %.1f s | %.1f | %.1f | %.1f | %.1f | %.1f | %d | %d | %d |\n", score.mean,
                      median.c_str(), versus.c_str(), alive.mean, kills[0] / n, kills[1] / n, kills[2] / n,
                      kills[3] / n, seconds > 0 ? coins / seconds * 60 : 0.0, endings[0], endings[1], endings[2]);
    }
    return out + "\n";
}

std::string BalanceReport::FailedRounds() const {
    std::string out;
    for (const auto& r : rounds_) {
        if (r.played()) continue;
        if (out.empty()) out = "## Rounds that did not play out\n\n";
        out += "- " + std::string(r.loadout->name) + ", arena " + std::to_string(r.arena) + ", round " +
               std::to_string(r.index + 1) + ": " + r.OutcomeText() + ". `" + r.CommandLine(plan_.program) + "`\n";
        if (!r.problem.empty()) {
            out += "\n  ```\n";
            size_t at = 0;
            while (at <= r.problem.size()) {
                size_t end = r.problem.find('\n', at);
                if (end == std::string::npos) end = r.problem.size();
                out += "  " + r.problem.substr(at, end - at) + "\n";
                at = end + 1;
            }
            out += "  ```\n";
        }
    }
    return out.empty() ? out : out + "\n";
}

std::string BalanceReport::EveryRound() const {
    std::string out = "## Every round\n\nEach command plays its round again, the same way, in a fresh data folder.\n\n";
    out += "| Loadout | Arena | Round | Seed | Outcome | Score | Time alive | Ending | Command |\n";
    out += "|---|--:|--:|--:|---|--:|--:|---|---|\n";
    for (const auto& r : rounds_) {
        out += "| " + std::string(r.loadout->name) + " | " + std::to_string(r.arena) + " | " +
               std::to_string(r.index + 1) + " | " + std::to_string(r.seed) + " | " + r.OutcomeText() + " | ";
        if (r.played())
            out += Format("%d | %.1f s | %s", r.line.score, r.line.timeAlive, EndingText(r.line.ending));
        else
            out += " | | ";
        out += " | `" + r.CommandLine(plan_.program) + "` |\n";
    }
    return out;
}

std::string BalanceReport::Markdown() const {
    size_t played = 0;
    for (const auto& r : rounds_) played += r.played();
    std::string out = "# Balance report\n\n";
    out += Format("%d round%s of each loadout in each arena: %zu loadouts, %zu arenas, %zu rounds, base seed %llu. ",
                  plan_.roundsEach, plan_.roundsEach == 1 ? "" : "s", plan_.loadouts.size(), plan_.arenas.size(),
                  rounds_.size(), static_cast<unsigned long long>(plan_.baseSeed));
    if (!plan_.tuningHash.empty())
        out += "Tuning table " + plan_.tuningHash + " (" +
               (plan_.tuning.empty() ? std::string("the default") : "the default with `" + plan_.tuning + "`") + "). ";
    out += played == rounds_.size()
               ? std::string("Every round played out.\n\n")
               : Format("%zu played out; %zu did not (listed below).\n\n", played, rounds_.size() - played);
    out +=
        "The autopilot plays each round headless, from the arena's start to the results screen or to the end of "
        "its time. Round *i* of an arena starts from the same seed for every loadout. Health is the starting "
        "health the loadout leaves; *vs none* compares the median score with that of the loadout without "
        "power-ups; the best median of a table is in bold. Survival is the time the player was up; kills are per "
        "round; coins per minute of game time in the arena. The last three columns count how rounds ended.\n\n";
    if (plan_.arenas.size() > 1) out += Table(0);
    for (int arena : plan_.arenas) out += Table(arena);
    out += "## Plots\n\n";
    out += "![Score by loadout and arena](scores.svg)\n\n";
    out += "![Survival time by loadout and arena](survival.svg)\n\n";
    out += "![Kills by enemy kind](kills.svg)\n\n";
    out += FailedRounds();
    out += EveryRound();
    return out;
}

std::string BalanceReport::Csv() const {
    std::string out =
        "loadout,arena,round,seed,outcome,score,kills_a,kills_b,kills_c,kills_d,coins,time_alive,"
        "game_time,downs,ending\n";
    for (const auto& r : rounds_) {
        out += std::string(r.loadout->name) + "," + std::to_string(r.arena) + "," + std::to_string(r.index + 1) + "," +
               std::to_string(r.seed) + ",\"" + r.OutcomeText() + "\",";
        if (r.played())
            out += Format("%d,%d,%d,%d,%d,%d,%.1f,%.1f,%d,%s\n", r.line.score, r.line.kills[0], r.line.kills[1],
                          r.line.kills[2], r.line.kills[3], r.line.coinsGained, r.line.timeAlive, r.line.gameTime,
                          r.line.downs, EndingText(r.line.ending));
        else
            out += ",,,,,,,,,\n";
    }
    return out;
}

std::string BalanceReport::ScoreSvg() const {
    std::vector<BalancePlot::Panel> panels;
    for (int arena : plan_.arenas) {
        BalancePlot::Panel p{ArenaTitle(arena), {}};
        for (const auto* l : plan_.loadouts)
            p.rows.push_back({std::string(l->name), Values(Played(l, arena), ScoreOf)});
        panels.push_back(std::move(p));
    }
    return BalancePlot::Boxes("Score per round", "score", panels);
}

std::string BalanceReport::SurvivalSvg() const {
    std::vector<BalancePlot::Panel> panels;
    for (int arena : plan_.arenas) {
        BalancePlot::Panel p{ArenaTitle(arena), {}};
        for (const auto* l : plan_.loadouts)
            p.rows.push_back({std::string(l->name), Values(Played(l, arena), TimeAliveOf)});
        panels.push_back(std::move(p));
    }
    return BalancePlot::Boxes("Survival time per round", "seconds up", panels);
}

std::string BalanceReport::KillsSvg() const {
    std::vector<BalancePlot::Panel> panels;
    for (int arena : plan_.arenas) {
        BalancePlot::Panel p{ArenaTitle(arena), {}};
        for (const auto* l : plan_.loadouts) {
            auto played = Played(l, arena);
            BalancePlot::Row row{std::string(l->name), {}};
            if (!played.empty()) {
                row.values.assign(4, 0.0);
                for (const auto* r : played)
                    for (int k = 0; k < 4; ++k) row.values[k] += r->line.kills[k] / double(played.size());
            }
            p.rows.push_back(std::move(row));
        }
        panels.push_back(std::move(p));
    }
    std::vector<std::string> series;
    for (const char* k : kKinds) series.push_back(std::string("kind ") + k);
    return BalancePlot::StackedBars("Kills per round by enemy kind", "kills", series, panels);
}

bool BalanceReport::Write(const std::string& folder, std::string& error) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the report folder '" + folder + "': " + ec.message();
        return false;
    }
    const std::pair<const char*, std::string> files[] = {
        {"report.md", Markdown()},       {"rounds.csv", Csv()},     {"scores.svg", ScoreSvg()},
        {"survival.svg", SurvivalSvg()}, {"kills.svg", KillsSvg()},
    };
    for (const auto& [name, text] : files) {
        fs::path path = fs::path(folder) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            error = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    return true;
}

}  // namespace app
