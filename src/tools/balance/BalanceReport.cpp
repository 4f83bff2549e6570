/*
 * Turns a plan and its rounds into a Markdown report, a CSV list, four SVG plots and a JSON
 * summary. Played picks the rounds that count for one loadout in one arena, and the tables, plots
 * and summary are built from its lists, while the lists of rounds go through all of them. Arena 0
 * stands for all arenas together throughout. Write builds every text first and then puts the files
 * into one folder, under the names the Markdown refers to.
 */
#include "tools/balance/BalanceReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "tools/RoundReport.h"
#include "tools/balance/BalanceComparison.h"
#include "tools/balance/BalancePlot.h"
#include "tools/balance/BalanceSignificance.h"
#include "tools/balance/BalanceStats.h"
#include "tools/balance/BalanceSurvival.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// In the order of the four kill counts of a round, since StackedBars matches series to values by
// position.
constexpr const char* kKinds[] = {"A", "B", "C", "D"};

// Cuts its result at 255 bytes, so long prose and text of unknown length are better added to the
// string directly.
template <class... A>
std::string Format(const char* format, A... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string ArenaTitle(int arena) {
    return arena == 0 ? "All arenas" : "Arena " + std::to_string(arena);
}

// Tables elsewhere count endings in arrays of four indexed by this enum, so a further ending needs
// those arrays widened as well as a text here.
const char* EndingText(BalanceRoundLine::Ending e) {
    switch (e) {
        case BalanceRoundLine::Ending::Hit: return "down by hits";
        case BalanceRoundLine::Ending::Blast: return "down by a blast";
        case BalanceRoundLine::Ending::FellOut: return "fell out";
        case BalanceRoundLine::Ending::TimeUp: return "time up";
    }
    return "";
}

// Reads one figure from each round and keeps the rounds' order. Played rounds go in, so `line`
// holds real results.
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

// A round that ran to its end survived at least as long as it was up.
std::vector<SurvivalTime> SurvivalTimes(const std::vector<const BalanceRound*>& rounds) {
    // The flag is true when the player really went down and false when time ran out first.
    // Treating the latter as deaths would make strong loadouts look worse than they are.
    std::vector<SurvivalTime> out;
    for (const auto* r : rounds) out.push_back({r->line.timeAlive, r->line.ending != BalanceRoundLine::Ending::TimeUp});
    return out;
}

std::vector<double> SurvivalSeconds(const std::vector<SurvivalTime>& times) {
    std::vector<double> out;
    for (const auto& t : times) out.push_back(t.seconds);
    return out;
}

// Marked when it holds at the 5% level after the correction.
std::string PText(double p) {
    // The mark is decided on the exact value and not on the printed one: 0.0496 reads "0.050 ✱",
    // while 0.0504 reads "0.050" without the mark.
    std::string text = p < 0.001 ? std::string("<0.001") : Format("%.3f", p);
    return p < 0.05 ? text + " ✱" : text;
}

std::string SurvivalText(const SurvivalMedian& m, const std::vector<SurvivalTime>& times) {
    double longest = 0;
    for (const auto& t : times) longest = std::max(longest, t.seconds);
    auto end = [&](const std::optional<double>& v) { return v ? Format("%.0f", *v) : Format("≥%.0f", longest); };
    return (m.median ? Format("%.1f s", *m.median) : Format("≥%.0f s", longest)) + " (" + end(m.low) + "–" +
           end(m.high) + ")";
}

// How many rounds a designer needs before a difference of a given size shows,
// from the spread of the base loadout's rounds.
std::string RoundsNeededText(const std::vector<double>& noneValues, const char* what) {
    BalanceStats s = BalanceStats::Of(noneValues);
    // Gives no sentence when there is nothing to reckon with: fewer than two rounds, or a median
    // or spread that is not above zero. The negated tests also turn away NaN.
    if (s.count < 2 || !(s.median > 0) || !(s.standardDeviation > 0)) return "";
    std::string out = Format("Rounds of each loadout needed to find a difference in median %s of ", what);
    const double shares[] = {0.1, 0.2, 0.4};
    for (size_t i = 0; i < 3; ++i) {
        // The share is turned into an absolute difference first. With a median of 200 the three
        // differences are 20, 40 and 80.
        int n = BalanceSignificance::RoundsNeeded(shares[i] * s.median, s.standardDeviation);
        out += Format("%s%.0f%%: about %d", i == 0 ? "" : (i == 2 ? " and " : ", "), shares[i] * 100, n);
    }
    return out + Format(" (80%% of the time at the 5%% level; none's spread, %.1f, against its median, %.1f).\n\n",
                        s.standardDeviation, s.median);
}

}  // namespace

BalanceReport::BalanceReport(const BalancePlan& plan, const std::vector<BalanceRound>& rounds)
    : plan_(plan), rounds_(rounds) {}

// Loadouts are compared by address, so the rounds, the plan and BalanceLoadout::Find must all
// point to the same objects. The result points into rounds_ and is good only as long as that list
// stays unchanged.
std::vector<const BalanceRound*> BalanceReport::Played(const BalanceLoadout* loadout, int arena) const {
    std::vector<const BalanceRound*> out;
    for (const auto& r : rounds_)
        if (r.played() && r.loadout == loadout && (arena == 0 || r.arena == arena)) out.push_back(&r);
    return out;
}

// Builds one arena's section: first the figures of the loadout "none" that the others are measured
// against, then the p values, then the best median, and last a line for each loadout in plan
// order. The best has to be known before the first line is written, hence the separate loop.
std::string BalanceReport::Table(int arena) const {
    const BalanceLoadout* none = BalanceLoadout::Find("none");
    auto nonePlayed = Played(none, arena);
    std::vector<double> noneScores = Values(nonePlayed, ScoreOf);
    std::vector<SurvivalTime> noneTimes = SurvivalTimes(nonePlayed);
    double noneMedian = BalanceStats::Of(noneScores).median;
    std::optional<double> noneSurvival = SurvivalCurve::KaplanMeier(noneTimes).Median();

    // Every loadout against none, in both columns.
    std::vector<BalanceComparison> compared = BalanceComparison::Of(rounds_, plan_.loadouts, arena);
    // Takes a pointer to the field wanted, so one function serves both p columns. A loadout that
    // was not compared gets an empty cell.
    auto pOf = [&](const BalanceLoadout* l, double BalanceComparison::*p) -> std::string {
        for (const auto& c : compared)
            if (c.loadout == l) return PText(c.*p);
        return "";
    };

    const BalanceLoadout* best = nullptr;
    double bestMedian = 0;
    for (const auto* l : plan_.loadouts) {
        auto played = Played(l, arena);
        double median = BalanceStats::Of(Values(played, ScoreOf)).median;
        // The first loadout with rounds is taken whatever its median, so a table of zeros still
        // has a best one. After that only a strictly higher median wins, so on a tie the earlier
        // loadout in the plan is bold.
        if (!played.empty() && (!best || median > bestMedian)) {
            best = l;
            bestMedian = median;
        }
    }

    std::string out = "## " + ArenaTitle(arena) + "\n\n";
    out +=
        "| Loadout | Health | Rounds | Median score (95% CI) | vs none | p | Median survival (95% CI) | vs none | p "
        "| Kills A | Kills B | Kills C | Kills D | Coins/min | Down by hits | Blasts | Fell out | Time up |\n";
    out += "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (size_t index = 0; index < plan_.loadouts.size(); ++index) {
        const BalanceLoadout* l = plan_.loadouts[index];
        auto played = Played(l, arena);
        size_t planned = 0;
        // Counts the rounds given, played or not, by adding up true as 1. If 58 of 60 played out
        // the cell reads "58 of 60", and just "60" if all did.
        for (const auto& r : rounds_) planned += r.loadout == l && (arena == 0 || r.arena == arena);
        std::string rounds = played.size() == planned ? std::to_string(planned)
                                                      : Format("%zu of %zu", played.size(), planned);
        out += "| " + std::string(l->name) + " | " + std::to_string(100 - l->HealthCost()) + " | " + rounds + " | ";
        if (played.empty()) {
            // Fifteen empty cells after the three already written keep the line at the header's
            // eighteen columns. Leaving here also keeps the averages below from dividing by zero
            // rounds.
            out += "| | | | | | | | | | | | | | |\n";
            continue;
        }
        // Scores draw with this seed and survival with the next one, so the two intervals do not
        // share their draws. SummaryJson must use the same pair to give the same intervals.
        uint64_t seed = BootstrapSeed(arena, index);
        std::vector<double> scores = Values(played, ScoreOf);
        BalanceStats score = BalanceStats::Of(scores);
        auto [low, high] = BalanceStats::MedianInterval(scores, seed);
        std::string median = Format("%.0f", score.median);
        if (l == best) median = "**" + median + "**";
        median += Format(" (%.0f–%.0f)", low, high);
        std::vector<SurvivalTime> times = SurvivalTimes(played);
        SurvivalMedian survival = SurvivalMedian::Of(times, seed + 1);
        std::string scoreVersus, survivalVersus;
        if (l == none) {
            scoreVersus = survivalVersus = "base";
        } else {
            // The change of the median in percent: 230 against a base of 200 gives "+15%". Without
            // a base above zero the cell stays empty.
            if (noneMedian > 0) scoreVersus = Format("%+.0f%%", (score.median / noneMedian - 1) * 100);
            // Needs both medians. If more than half of either loadout's rounds were still up at
            // their end, there is no number to divide and the cell stays empty.
            if (survival.median && noneSurvival && *noneSurvival > 0)
                survivalVersus = Format("%+.0f%%", (*survival.median / *noneSurvival - 1) * 100);
        }
        double kills[4] = {}, coins = 0, seconds = 0;
        int endings[4] = {};
        for (const auto* r : played) {
            for (int k = 0; k < 4; ++k) kills[k] += r->line.kills[k];
            coins += r->line.coinsGained;
            // Time and coins are summed over the rounds before dividing, so long rounds weigh
            // more. 30 coins in 60 s and 10 in 180 s make 40 / 240 * 60 = 10 a minute, not the
            // 16.7 that averaging the two rates would give.
            seconds += r->line.gameTime;
            endings[int(r->line.ending)]++;
        }
        double n = double(played.size());
        out += median + " | " + scoreVersus + " | " + pOf(l, &BalanceComparison::scoreP) + " | " +
               SurvivalText(survival, times) + " | " + survivalVersus + " | " + pOf(l, &BalanceComparison::survivalP) +
               " | ";
        using Ending = BalanceRoundLine::Ending;
        // The order of the values must follow the header above: four kill averages, coins per
        // minute, then the counts of hits, blasts, falls and time-ups. Coins per minute is 0 when
        // no game time was recorded.
        out += Format("%.1f | %.1f | %.1f | %.1f | %.1f | %d | %d | %d | %d |\n", kills[0] / n, kills[1] / n,
                      kills[2] / n, kills[3] / n, seconds > 0 ? coins / seconds * 60 : 0.0, endings[int(Ending::Hit)],
                      endings[int(Ending::Blast)], endings[int(Ending::FellOut)], endings[int(Ending::TimeUp)]);
    }
    // Both sentences rest on the rounds of "none" in this arena and may be empty, in which case
    // only the blank line remains.
    out += "\n" + RoundsNeededText(noneScores, "score") + RoundsNeededText(SurvivalSeconds(noneTimes), "survival");
    return out + "\n";
}

// Each loadout moves the seed by 2, which leaves the odd step free for survival, and each arena
// moves it by 1009. Up to 504 loadouts can therefore be told apart before one arena's seeds run
// into the next one's. Using the position in the plan means that reordering the loadouts changes
// the intervals slightly.
uint64_t BalanceReport::BootstrapSeed(int arena, size_t loadoutIndex) const {
    // The report's own draws, apart from the rounds' seeds but fixed by them.
    return plan_.baseSeed * 1000003u + uint64_t(arena) * 1009u + loadoutIndex * 2u + 0x5eed;
}

// Returns nothing at all when every round played out, so the heading appears only with a first
// entry. Rounds are numbered from 0 inside and printed from 1.
std::string BalanceReport::FailedRounds() const {
    std::string out;
    for (const auto& r : rounds_) {
        if (r.played()) continue;
        if (out.empty()) out = "## Rounds that did not play out\n\n";
        out += "- " + std::string(r.loadout->name) + ", arena " + std::to_string(r.arena) + ", round " +
               std::to_string(r.index + 1) + ": " + r.OutcomeText() + ". `" + r.CommandLine(plan_.program) + "`\n";
        // Each line is indented by two spaces so that the code block stays part of its list item.
        if (!r.problem.empty()) {
            out += "\n  ```\n";
            size_t at = 0;
            // The comparison includes the end, so that text after the last line break is written
            // too. "a\nb" gives two lines; "a\n" gives "a" and an empty one, for which substr at
            // exactly the size is still allowed.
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

// Lists the rounds in the order given, including those that did not play, whose score, time and
// ending cells stay empty.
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

// Puts the sections in reading order: the setting, how to read the tables, the tables, the plots,
// the failed rounds and the full list.
std::string BalanceReport::Markdown() const {
    size_t played = 0;
    for (const auto& r : rounds_) played += r.played();
    std::string out = "# Balance report\n\n";
    out += Format("%d round%s of each loadout in each arena: %zu loadouts, %zu arenas, %zu rounds, base seed %llu. ",
                  plan_.roundsEach, plan_.roundsEach == 1 ? "" : "s", plan_.loadouts.size(), plan_.arenas.size(),
                  rounds_.size(), static_cast<unsigned long long>(plan_.baseSeed));
    // The tuning sentence is left out when no hash is known. An empty tuning text means that the
    // default table was used as it is.
    if (!plan_.tuningHash.empty())
        out += "Tuning table " + plan_.tuningHash + " (" +
               (plan_.tuning.empty() ? std::string("the default") : "the default with `" + plan_.tuning + "`") + "). ";
    out += played == rounds_.size()
               ? std::string("Every round played out.\n\n")
               : Format("%zu played out; %zu did not (listed below).\n\n", played, rounds_.size() - played);
    // An empty pilot and a round length of 0 stand for the defaults, and a negative fill rate
    // means no adverts at all; a rate of 0.25 is shown as 25%. The text made by the inner Format
    // lives until the outer call has returned, so passing its c_str() is valid.
    out += Format(
        "The autopilot's %s pilot plays each round headless, from the arena's start to the results screen or to the "
        "end of its time, %d s of game time. %s",
        plan_.pilot.empty() ? "basic" : plan_.pilot.c_str(),
        plan_.roundSeconds ? plan_.roundSeconds : tools::kDefaultRoundSeconds,
        plan_.adFillRate >= 0
            ? Format("Adverts come from the simulated network, %.0f%% of loads filling, so a round can be revived "
                     "by a video. ",
                     plan_.adFillRate * 100)
                  .c_str()
            : "No advert fills, so no round is revived by a video. ");
    // Added without Format, so the percent signs are single here.
    out +=
        "Round *i* of an arena starts from the same seed for every loadout. Health is the starting "
        "health the loadout leaves; *vs none* compares a median with that of the loadout without power-ups; the "
        "best median score of a table is in bold. Each median has its bootstrap 95% interval in brackets.\n\n"
        "Survival is the time the player was up. A round still going at its end is counted as survived at least "
        "that long (censored), so the median survival is Kaplan-Meier's, and *≥ t* means more than half the "
        "rounds were still up at their end. *p* says how likely a difference at least as large would be by luck "
        "alone: the rank-sum test for scores, the log-rank test for survival, each corrected by Holm's method "
        "for the number of loadouts compared with none in its column; ✱ marks p < 0.05 after that correction. "
        "Kills are per round; coins per minute of game time in the arena. The last four columns count how "
        "rounds ended: down by hits, down with an explosion beside the player (its own explosive shots, or a "
        "duck bomb), fallen out of the arena, or still up when the time was up.\n\n";
    // With a single arena the combined table would only repeat that arena's own.
    if (plan_.arenas.size() > 1) out += Table(0);
    for (int arena : plan_.arenas) out += Table(arena);
    out += "## Plots\n\n";
    // The links are relative, so these names must match the ones in Write and the files must stay
    // together.
    out += "![Score by loadout and arena](scores.svg)\n\n";
    out += "![Survival time by loadout and arena](survival.svg)\n\n";
    out += "![Rounds still up against time, by loadout and arena](survival-curves.svg)\n\n";
    out += "![Kills by enemy kind](kills.svg)\n\n";
    out += FailedRounds();
    out += EveryRound();
    return out;
}

// One line per round in the order given, with no averages, for use in other tools. The outcome is
// quoted so that a comma in it does not start a new field.
std::string BalanceReport::Csv() const {
    std::string out =
        "loadout,arena,round,seed,outcome,score,kills_a,kills_b,kills_c,kills_d,coins,time_alive,"
        "game_time,downs,ending\n";
    for (const auto& r : rounds_) {
        out += std::string(r.loadout->name) + "," + std::to_string(r.arena) + "," + std::to_string(r.index + 1) + "," +
               std::to_string(r.seed) + ",\"" + r.OutcomeText() + "\",";
        // Both branches fill the same ten fields after the outcome, so every line has the header's
        // fifteen. An unplayed round leaves them empty, which keeps it apart from a score of 0.
        if (r.played())
            out += Format("%d,%d,%d,%d,%d,%d,%.1f,%.1f,%d,%s\n", r.line.score, r.line.kills[0], r.line.kills[1],
                          r.line.kills[2], r.line.kills[3], r.line.coinsGained, r.line.timeAlive, r.line.gameTime,
                          r.line.downs, EndingText(r.line.ending));
        else
            out += ",,,,,,,,,\n";
    }
    return out;
}

// One panel per arena and no combined one. A loadout with no played round still gets its row, with
// an empty list that the plot labels as such, so row colours stay the same in all panels.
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

// Shows the time up as measured, with rounds cut off by the clock drawn like the others; the
// curves are where the two kinds are told apart.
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

std::string BalanceReport::SurvivalCurvesSvg() const {
    std::vector<BalancePlot::CurvePanel> panels;
    for (int arena : plan_.arenas) {
        BalancePlot::CurvePanel p{ArenaTitle(arena), {}};
        for (const auto* l : plan_.loadouts) {
            std::vector<SurvivalTime> times = SurvivalTimes(Played(l, arena));
            BalancePlot::Curve c{std::string(l->name), SurvivalCurve::KaplanMeier(times), {}};
            // SurvivalCurves takes an empty step list to mean that there is no line to draw, so a
            // loadout without rounds appears in the legend only.
            if (times.empty()) c.curve.steps.clear();
            // Rounds still up at their end are marked on the curve, since they lower the number
            // being watched without being a step down.
            for (const auto& t : times)
                if (!t.ended) c.censored.push_back(t.seconds);
            p.curves.push_back(std::move(c));
        }
        panels.push_back(std::move(p));
    }
    return BalancePlot::SurvivalCurves("Rounds still up (Kaplan-Meier)", panels);
}

std::string BalanceReport::KillsSvg() const {
    std::vector<BalancePlot::Panel> panels;
    for (int arena : plan_.arenas) {
        BalancePlot::Panel p{ArenaTitle(arena), {}};
        for (const auto* l : plan_.loadouts) {
            auto played = Played(l, arena);
            BalancePlot::Row row{std::string(l->name), {}};
            // The values are left empty, not set to four zeros, when nothing was played. Otherwise
            // the plot would show a total of 0.0 in place of its note that no round was played.
            if (!played.empty()) {
                row.values.assign(4, 0.0);
                // Dividing each count before adding gives the average per round directly: 3 and 5
                // kills in two rounds make 1.5 + 2.5 = 4.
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

// Gives the main figures of the tables unrounded, for programs to read. The ordered JSON type
// keeps the keys in the order they are added, so two summaries can be compared line by line.
std::string BalanceReport::SummaryJson() const {
    using json = nlohmann::ordered_json;
    // A median or bound that was not reached becomes null, so a reader has to allow for it.
    auto orNull = [](std::optional<double> v) { return v ? json(*v) : json(nullptr); };
    json arenas = json::array();
    std::vector<int> which = plan_.arenas;
    // Puts the combined entry first under arena 0, on the same condition as in Markdown.
    if (which.size() > 1) which.insert(which.begin(), 0);
    for (int arena : which) {
        json loadouts = json::array();
        for (size_t index = 0; index < plan_.loadouts.size(); ++index) {
            const BalanceLoadout* l = plan_.loadouts[index];
            auto played = Played(l, arena);
            // These two keys are present for every loadout. The others are added only when rounds
            // were played, so check `played` before reading them.
            json row = {{"loadout", std::string(l->name)}, {"played", played.size()}};
            if (!played.empty()) {
                // The same seeds and the same rounds as in Table, so that the summary and the
                // report agree on the intervals.
                uint64_t seed = BootstrapSeed(arena, index);
                std::vector<double> scores = Values(played, ScoreOf);
                auto [low, high] = BalanceStats::MedianInterval(scores, seed);
                SurvivalMedian survival = SurvivalMedian::Of(SurvivalTimes(played), seed + 1);
                int endings[4] = {};
                uint64_t frames = 0;
                double gameTime = 0;
                for (const auto* r : played) {
                    endings[int(r->line.ending)]++;
                    frames += r->line.frames;
                    gameTime += r->line.gameTime;
                }
                using Ending = BalanceRoundLine::Ending;
                row["medianScore"] = BalanceStats::Of(scores).median;
                row["medianScoreInterval"] = {low, high};
                row["medianSurvival"] = orNull(survival.median);
                // The braces make a JSON array of two, lower bound first, and either may be null.
                row["medianSurvivalInterval"] = {orNull(survival.low), orNull(survival.high)};
                row["downByHits"] = endings[int(Ending::Hit)];
                row["downByBlasts"] = endings[int(Ending::Blast)];
                row["fellOut"] = endings[int(Ending::FellOut)];
                row["timeUp"] = endings[int(Ending::TimeUp)];
                row["frames"] = frames;
                row["gameSeconds"] = gameTime;
            }
            loadouts.push_back(row);
        }
        arenas.push_back({{"arena", arena}, {"loadouts", loadouts}});
    }
    json out = {{"pilot", plan_.pilot.empty() ? std::string("basic") : plan_.pilot},
                {"roundSeconds", plan_.roundSeconds ? plan_.roundSeconds : tools::kDefaultRoundSeconds},
                {"baseSeed", plan_.baseSeed},
                {"rounds", rounds_.size()},
                {"arenas", arenas}};
    return out.dump(2) + "\n";
}

// Makes the folder and its parents when missing; one that exists is no error, and files with these
// names in it are replaced. Stops at the first file that fails, so those before it stay written
// and those after it are not.
bool BalanceReport::Write(const std::string& folder, std::string& error) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the report folder '" + folder + "': " + ec.message();
        return false;
    }
    // All texts are finished before the first file is opened.
    const std::pair<const char*, std::string> files[] = {
        {"report.md", Markdown()},
        {"rounds.csv", Csv()},
        {"scores.svg", ScoreSvg()},
        {"survival.svg", SurvivalSvg()},
        {"survival-curves.svg", SurvivalCurvesSvg()},
        {"kills.svg", KillsSvg()},
        {"summary.json", SummaryJson()},
    };
    for (const auto& [name, text] : files) {
        fs::path path = fs::path(folder) / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a full disk shows up in the check below. Left
        // to the destructor, such a failure would pass unnoticed.
        out.close();
        if (!out) {
            error = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    return true;
}

}  // namespace tools
