/*
 * Checks the parsed options for combinations that a balance run, or an option tied to one, cannot
 * honour. The tests run in order and the first that applies gives the message, so a later test may
 * count on what earlier ones have let through. It only reads the options and can be called once
 * all are known.
 */
#include "app/Balance.h"

#include "world/WorldContract.h"

namespace app {

std::string BalanceConflicts(const Options& o) {
    if (!o.balanceMerge.empty()) {
        if (o.balance || o.scene || o.seed || !o.loadout.empty() || o.roundSeconds || !o.balancePlan.empty())
            return "--balance-merge takes its rounds from the plan: give it no other option but --balance-out";
        // --pilot switches the autopilot on as well, so this refuses it too.
        if (o.frames || !o.dataDir.empty() || !o.screenshot.empty() || !o.replay.empty() || o.autopilot)
            return "--balance-merge plays nothing: give it no other option but --balance-out";
        return "";
    }
    if (o.roundSeconds && (o.frames || !o.replay.empty()))
        return "--round-seconds sets how long an autopilot round lasts: leave out --frames and --replay";
    // --balance is enough by itself because its rounds run headless.
    if (o.adFillRate && !o.balance && !o.headless)
        return "--ad-fill-rate sets a headless run's adverts: give --headless or --balance";
    if (o.roundSeconds && !o.balance && !o.headless)
        return "--round-seconds sets how long a headless round lasts: give --headless or --balance";
    if (!o.secondPilot.empty() && !o.balance) return "--pilot takes two pilots only for --balance";
    if (!o.versusTuning.empty() && !o.balance) return "--versus-tuning needs --balance";
    // Past this block --balance is known to be given, so the tests below need not ask again.
    if (!o.balance) {
        if (!o.balancePlan.empty()) return "--balance-plan needs --balance N";
        return o.balanceOut.empty() ? "" : "--balance-out needs --balance or --balance-merge";
    }
    if (!o.secondPilot.empty() && !o.balancePlan.empty()) return "--balance-plan takes one pilot";
    if (!o.versusTuning.empty() && !o.secondPilot.empty())
        return "--versus-tuning compares two tables with one pilot: give --pilot one pilot";
    if (!o.versusTuning.empty() && !o.balancePlan.empty()) return "--balance-plan takes one tuning table";
    if (!o.balancePlan.empty() && !o.balanceOut.empty())
        return "--balance-plan writes no report: give --balance-out to --balance-merge";
    if (o.frames) return "--balance plays whole rounds: it takes no --frames";
    if (!o.dataDir.empty()) return "--balance gives every round a data folder of its own: it takes no --data-dir";
    if (!o.screenshot.empty()) return "--balance takes no --screenshot";
    // The upper end depends on the number of scenes, which RunBalance checks.
    if (o.scene && *o.scene < world::contract::kFirstArena) return "--balance plays arenas: --scene must be 1 or more";
    return "";
}

}  // namespace app
