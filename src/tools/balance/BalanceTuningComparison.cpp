/*
 * Builds one Markdown page that sets two runs of the same rounds side by side, a table per arena.
 * For each arena it first samples both runs for every loadout and gathers the raw p-values, then
 * corrects them together, and only then writes the rows. The correction needs the full set, so the
 * rows can't be written while sampling. Arenas and loadouts are taken from the first run's plan.
 */
#include "tools/balance/BalanceTuningComparison.h"

#include <cstdio>

#include "tools/balance/BalanceComparison.h"
#include "tools/balance/BalanceSignificance.h"
#include "tools/balance/BalanceStats.h"

namespace tools {

namespace {

// A format with one placeholder ignores b. Text past 63 characters is cut off, so formats must
// stay short.
std::string Text(const char* format, double a, double b = 0) {
    char out[64];
    std::snprintf(out, sizeof out, format, a, b);
    return out;
}

// The star is decided on the unrounded p: 0.0496 prints as "0.050 ✱".
std::string PText(double p) {
    std::string text = p < 0.001 ? std::string("<0.001") : Text("%.3f", p);
    return p < 0.05 ? text + " ✱" : text;
}

// From 40 to 50 gives "+25%". A start of zero or less has no meaningful ratio, so its cell stays
// blank.
std::string Change(double from, double to) {
    return from > 0 ? Text("%+.0f%%", (to / from - 1) * 100) : std::string();
}

std::string TableName(const BalanceTuningComparison::Played& p) {
    return "`" + p.name + "` (" + (p.plan->tuningHash.empty() ? std::string("?") : p.plan->tuningHash) + ")";
}

}  // namespace

std::string BalanceTuningComparison::Markdown(const Played& first, const Played& second) {
    std::string out = "# Tunings compared\n\n";
    out += "The same rounds (the same seeds, loadouts, arenas and pilot) played with two tuning tables: " +
           TableName(first) + " and " + TableName(second) + "; each has its own report ([" + first.name + "](" +
           first.name + "/report.md), [" + second.name + "](" + second.name +
           "/report.md)). For each loadout, *change* is how far the second table moved the median score or the "
           "mean time up (rounds counted up to their end) from the first; *p* is the rank-sum test (scores) or the "
           "log-rank test (survival) between the two, corrected by Holm's method over the loadouts of the arena; ✱ "
           "marks p < 0.05.\n\n";
    std::vector<int> arenas = first.plan->arenas;
    // Arena 0 stands for all arenas together. With a single arena that table would only repeat the
    // arena's own, so it is left out.
    if (arenas.size() > 1) arenas.insert(arenas.begin(), 0);
    for (int arena : arenas) {
        struct Row {
            const BalanceLoadout* loadout;
            BalanceSample a, b;
        };
        std::vector<Row> rows;
        std::vector<double> scoreP, survivalP;
        for (const BalanceLoadout* l : first.plan->loadouts) {
            Row r{l, BalanceSample::Of(*first.rounds, l, arena), BalanceSample::Of(*second.rounds, l, arena)};
            // Skipping before anything is pushed keeps rows, scoreP and survivalP the same length,
            // and keeps the loadout out of the number of tests Holm corrects for.
            if (r.a.scores.empty() || r.b.scores.empty()) continue;
            scoreP.push_back(BalanceSignificance::RankSumP(r.a.scores, r.b.scores));
            survivalP.push_back(BalanceSignificance::LogRankP(r.a.times, r.b.times));
            rows.push_back(std::move(r));
        }
        // The row loop reads these by index, so the corrected values have to come back in the
        // order they went in.
        scoreP = BalanceSignificance::Holm(scoreP);
        survivalP = BalanceSignificance::Holm(survivalP);
        out += arena == 0 ? std::string("## All arenas\n\n") : "## Arena " + std::to_string(arena) + "\n\n";
        out += "| Loadout | Median score, " + first.name + " | " + second.name + " | change | p | Mean time up, " +
               first.name + " | " + second.name + " | change | p |\n|---|--:|--:|--:|--:|--:|--:|--:|--:|\n";
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // Scores are shown as medians and time up as means of alive, while the survival p
            // comes from times, which the log-rank test reads.
            double sa = BalanceStats::Of(r.a.scores).median, sb = BalanceStats::Of(r.b.scores).median;
            double ta = BalanceStats::Of(r.a.alive).mean, tb = BalanceStats::Of(r.b.alive).mean;
            out += "| " + std::string(r.loadout->name) + " | " + Text("%.0f", sa) + " | " + Text("%.0f", sb) + " | " +
                   Change(sa, sb) + " | " + PText(scoreP[i]) + " | " + Text("%.1f s", ta) + " | " + Text("%.1f s", tb) +
                   " | " + Change(ta, tb) + " | " + PText(survivalP[i]) + " |\n";
        }
        out += "\n";
    }
    return out;
}

}  // namespace tools
