/*
 * Writes a Markdown page that tells whether two pilots support the same conclusion about each
 * loadout. Each arena's rounds are compared with no loadout once per pilot, and the two results
 * are joined by loadout. Each joined pair gives one verdict on score and one on survival, and
 * disagreements are tallied for the closing line. The order of the two runs matters: the first
 * pilot has to find the difference, the second only has to lean the same way.
 */
#include "tools/balance/BalanceVerdicts.h"

#include <cstdio>

#include "tools/balance/BalanceComparison.h"

namespace tools {

namespace {

// A shift of -12.4 with p 0.0004 and unit " s" prints "-12 s (p <0.001)".
std::string Shift(double value, double p, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%+.0f%s (p %s%.3f)", value, unit, p < 0.001 ? "<" : "", p < 0.001 ? 0.001 : p);
    return text;
}

int Sign(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The first pilot's verdict, held against the second's leaning.
std::string Verdict(double first, double firstP, double second, double secondP) {
    // A shift of +30 at p 0.01 against +5 at p 0.6 is settled: the second pilot's own p isn't
    // asked for. Two zero shifts share a sign but have no direction, hence the last test.
    if (firstP < 0.05 && Sign(first) == Sign(second) && Sign(first) != 0)
        return first > 0 ? "settled: higher" : "settled: lower";
    // Either pilot's finding is enough here, and a zero shift counts as differing from any lean.
    // When only the second finds a difference and both lean the same way, the result falls through
    // to no difference shown.
    if (Sign(first) != Sign(second) && (firstP < 0.05 || secondP < 0.05)) return "**the pilots disagree**";
    return "no difference shown";
}

std::string PilotName(const BalancePlan& plan) {
    return plan.pilot.empty() ? std::string("basic") : plan.pilot;
}

}  // namespace

std::string BalanceVerdicts::Markdown(const Played& first, const Played& second) {
    const std::string a = PilotName(*first.plan), b = PilotName(*second.plan);
    std::string out = "# Balance verdicts\n\n";
    out += "The same rounds (the same seeds, loadouts and arenas) played by two pilots: " + a + " and " + b +
           ". Each loadout is compared with none by both; *p* is corrected for the loadouts compared, as in each "
           "pilot's own report ([" +
           a + "](" + a + "/report.md), [" + b + "](" + b + "/report.md)). A verdict is settled when the " + a +
           " pilot finds a difference at the 5% level and the " + b +
           " pilot leans the same way; where one finds a difference and the other leans the other way, the "
           "verdict rates the pilots, not the loadout. Survival is the mean time up, rounds counted up to their "
           "end.\n\n";
    // The first plan's arenas are used for both runs. Arena 0, all of them together, is added only
    // when there are several.
    std::vector<int> arenas = first.plan->arenas;
    if (arenas.size() > 1) arenas.insert(arenas.begin(), 0);
    int disagreements = 0;
    for (int arena : arenas) {
        auto ca = BalanceComparison::Of(*first.rounds, first.plan->loadouts, arena);
        auto cb = BalanceComparison::Of(*second.rounds, second.plan->loadouts, arena);
        out += arena == 0 ? std::string("## All arenas\n\n") : "## Arena " + std::to_string(arena) + "\n\n";
        out += "| Loadout | Score vs none, " + a + " | " + b + " | Verdict | Survival vs none, " + a + " | " + b +
               " | Verdict |\n|---|--:|--:|---|--:|--:|---|\n";
        for (const auto& x : ca) {
            // Matched by the loadout's address, not by its place in the list, so both plans have
            // to point at the same loadout objects. A loadout without a match gets no row.
            const BalanceComparison* y = nullptr;
            for (const auto& c : cb)
                if (c.loadout == x.loadout) y = &c;
            if (!y) continue;
            std::string score = Verdict(x.scoreShift, x.scoreP, y->scoreShift, y->scoreP);
            std::string survival = Verdict(x.survivalShift, x.survivalP, y->survivalShift, y->survivalP);
            // The disagreement verdict is the only one that starts with an asterisk, and the tally
            // relies on that. Score and survival count separately, and the all-arenas table counts
            // as well as each arena's own.
            disagreements += (score[0] == '*') + (survival[0] == '*');
            out += "| " + std::string(x.loadout->name) + " | " + Shift(x.scoreShift, x.scoreP, "") + " | " +
                   Shift(y->scoreShift, y->scoreP, "") + " | " + score + " | " +
                   Shift(x.survivalShift, x.survivalP, " s") + " | " + Shift(y->survivalShift, y->survivalP, " s") +
                   " | " + survival + " |\n";
        }
        out += "\n";
    }
    out += disagreements ? "The pilots disagree on " + std::to_string(disagreements) + " verdict" +
                               (disagreements == 1 ? "" : "s") + ".\n"
                         : std::string("The pilots disagree on no verdict.\n");
    return out;
}

}  // namespace tools
