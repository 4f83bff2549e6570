// The tuning table as a designer meets it: an overlay changes only the keys
// it gives, every problem of either file is named by file, line and key path
// in one pass, and the hash follows what the table means, not how it is
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TunedTable.h"
#include "world/TuningFile.h"

namespace {

using testsupport::DefaultTuningText;
using testsupport::TunedTable;

// Changes the first occurrence only, so `from` must be specific enough to hit the intended key. A
// text that is not found fails the test but comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws when given npos as its position, which would hide the failure
    // reported above.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(TuningOverlay, ChangesOnlyTheKeysItGives) {
    world::LoadProblems problems;
    // An overlay with no keys gives the default table, the base for the comparisons.
    auto base = TunedTable("{}", problems);
    auto tuned = TunedTable(R"({"format": 1, "weapons": {"shotgun": {"enemyDamage": 12}},
                                "enemies": {"EnemieC": {"spawn": {"pauseLast": 30}}}})",
                            problems);
    ASSERT_TRUE(base && tuned) << (problems.empty() ? "" : problems.lines().front());

    EXPECT_EQ(tuned->weapons[4].enemyDamage, 12);
    EXPECT_EQ(tuned->enemies[2].pauseLast, 30);
    // Everything else is as before: putting the two changed values back gives
    // the default table's hash.
    world::Tuning back = *tuned;
    // `back` still carries the tuned table's stored hash, so the check below works only because
    // TuningHash computes from the values and not from that field.
    back.weapons[4].enemyDamage = base->weapons[4].enemyDamage;
    back.enemies[2].pauseLast = base->enemies[2].pauseLast;
    EXPECT_EQ(world::TuningHash(back), base->hash);
    // Without this, a hash that never changed would pass the check above.
    EXPECT_NE(tuned->hash, base->hash);
}

TEST(TuningOverlay, AddsAWeaponInTheTableAlone) {
    world::LoadProblems problems;
    auto tuned = TunedTable(R"({"weapons": {"laser": {"id": 8, "fireDelay": 0.1, "knockback": 0, "magazine": 50,
                                              "enemyDamage": 4, "playerDamage": 1}},
                                "enemies": {"EnemieC": {"weapons": [{"weapon": "laser", "reload": 0.3}]}}})",
                            problems);
    ASSERT_TRUE(tuned) << (problems.empty() ? "" : problems.lines().front());
    // Eight default weapons, ids 0 to 7, plus the laser make nine. Fatal, as the checks below rely
    // on the laser being there.
    ASSERT_EQ(tuned->weapons.size(), 9u);
    EXPECT_EQ(tuned->Weapon(8).name, "laser");
    EXPECT_EQ(tuned->WeaponNamed("laser")->enemyDamage, 4);
    // The overlay's list is not appended after the default one: its laser comes first.
    EXPECT_EQ(tuned->enemies[2].weapons.front().weapon, "laser");
    // An id the table lacks fires as weapon 0.
    EXPECT_EQ(tuned->Weapon(9).name, "glock");
    // Both sides of the range are tried: 9 is one past the laser's id, and -1 is below the first.
    EXPECT_EQ(tuned->Weapon(-1).name, "glock");
}

TEST(TuningHash, FollowsTheMeaningNotTheWriting) {
    world::LoadProblems problems;
    auto base = TunedTable("{}", problems);
    ASSERT_TRUE(base);
    // Sixteen lowercase hex digits, which is 64 bits; the next check rejects other characters,
    // capitals included.
    EXPECT_EQ(base->hash.size(), 16u);
    EXPECT_EQ(base->hash.find_first_not_of("0123456789abcdef"), std::string::npos) << base->hash;
    // Each overlay is paired with whether its hash must equal the default's. Floats near 3.5 are
    // about 0.00000024 apart, so 3.5000001 rounds back to 3.5, while 3.5001 is hundreds of steps
    // away and must change the hash.
    const std::pair<const char*, bool> overlays[] = {
        {R"({"slowMotion": {"recharge": 25.0}})", true},                             // 25 and 25.0 are one number
        {R"({"weapons": {"glock": {"piercing": false, "shot": "single"}}})", true},  // the defaults, given
        {R"({"slowMotion": {"budget": 3.5000001}})", true},  // the same float: the game cannot tell them apart
        {R"({"slowMotion": {"budget": 3.5001}})", false},
        {R"({"weapons": {"sniper": {"piercing": false}}})", false},
        {R"({"coins": {"revivePrice": 501}})", false},
    };
    for (auto [overlay, same] : overlays) {
        auto tuned = TunedTable(overlay, problems);
        ASSERT_TRUE(tuned) << overlay;
        // Compared as a bool, so one loop covers both the overlays that must keep the hash and
        // those that must change it.
        EXPECT_EQ(tuned->hash == base->hash, same) << overlay;
    }
    // Spacing and key order are not part of it.
    std::string reordered = Replaced(DefaultTuningText(), R"("budget": 3.5,)", "");
    // The budget was cut out above and goes back in after recharge with extra spaces. Each key is
    // still given once; a repeated key would be reported as a problem.
    reordered = Replaced(reordered, R"("recharge": 25,)", R"("recharge": 25, "budget":   3.5,)");
    // Called directly because TunedTable always takes the default text from its file, and here
    // that text is the one edited.
    auto same = world::TuningFromTexts(reordered, "tuning.json", "", "", problems);
    ASSERT_TRUE(same) << (problems.empty() ? "" : problems.lines().front());
    EXPECT_EQ(same->hash, base->hash);
}

// Each bad overlay gives exactly these lines; the line numbers count the
// overlay's own lines.
TEST(TuningProblems, NamedByFileLineAndPath) {
    // One faulty overlay and the full list of lines it must produce, in order.
    struct Case {
        const char* overlay;
        std::vector<std::string> problems;
    };
    // A problem is placed where the faulty value stands, which may not be the file that caused it.
    // Raising EnemieD's pauseFirst to 14 in the overlay is reported at pauseLast in tuning.json,
    // and giving deagle the id 3 is reported in both files. For malformed JSON a column follows
    // the line: in the overlay with the trailing comma, the unexpected brace is character 29. The
    // tuning.json line numbers depend on that file's layout, so moving its lines means updating
    // them here.
    const Case cases[] = {
        {"{\n \"weapons\": {\"shotgun\": {\"enemydamage\": 12}}\n}",
         {"changes.json:2: weapons.shotgun.enemydamage: no such key in the table (did you mean 'enemyDamage'?)"}},
        {"{\"slowMotion\": {\"timeScale\": 0}}",
         {"changes.json:1: slowMotion.timeScale: must be above 0 and at most 1, not 0"}},
        {"{\"weapons\": {\"uzi\": {\"magazine\": \"lots\"}}}",
         {"changes.json:1: weapons.uzi.magazine: must be a whole number from 0 to 1000000, not \"lots\""}},
        {"{\"weapons\": {\"uzi\": {\"knockback\": 2.5}}}",
         {"changes.json:1: weapons.uzi.knockback: must be a whole number from 0 to 1000000, not 2.5"}},
        {"{\"weapons\": {\"glock\": {\"magazine\": 12}}}",
         {"changes.json:1: weapons.glock.magazine: weapon 0 is the one held when the others run dry: its magazine "
          "must be 0 (unlimited)"}},
        {"{\"weapons\": {\"burst\": {\"burstGap\": null}}}", {"changes.json:1: weapons.burst.burstGap: is missing"}},
        {"{\"weapons\": {\"uzi\": {\"burstGap\": 0.1}}}",
         {"changes.json:1: weapons.uzi.burstGap: only a \"burst\" shot has a gap between its bullets"}},
        {"{\"weapons\": {\"deagle\": {\"shot\": \"spray\"}}}",
         {"changes.json:1: weapons.deagle.shot: must be \"single\", \"pellets\" or \"burst\", not \"spray\""}},
        {"{\"weapons\": {\"deagle\": {\"id\": 3}}}",
         {"tuning.json:19: weapons.uzi.id: weapon id 3 is given to both 'deagle' and 'uzi'",
          "changes.json:1: weapons.deagle.id: weapon id 3 is given to both 'deagle' and 'uzi'"}},
        {"{\"weapons\": {\"laser\": {\"id\": 9, \"fireDelay\": 1, \"knockback\": 0, \"magazine\": 1,\n"
         "  \"enemyDamage\": 1, \"playerDamage\": 1}}}",
         {"changes.json:1: weapons.laser.id: weapon ids must run from 0 without a gap: there is no weapon 8"}},
        {"{\"enemies\": {\n  \"EnemieB\": {\"weapons\": [\n    {\"weapon\": \"shotgn\", \"reload\": 1}]}}}",
         {"changes.json:3: enemies.EnemieB.weapons[0].weapon: must name a weapon of the table, not \"shotgn\" "
          "(did you mean 'shotgun'?)"}},
        {"{\"enemies\": {\"EnemieE\": {}}}",
         {"changes.json:1: enemies.EnemieE: the game has no enemy kind tagged 'EnemieE' (did you mean 'Enemie'?)"}},
        {"{\"enemies\": {\"EnemieD\": {\"spawn\": {\"pauseFirst\": 14}}}}",
         {"tuning.json:59: enemies.EnemieD.spawn.pauseLast: must be at least pauseFirst (14)"}},
        {"{\"powerUps\": {\"regeneration\": {\"health\": 100}}}",
         {"changes.json:1: powerUps.regeneration.health: a cost of the health budget (100) or more can never be "
          "bought"}},
        {"{\"format\": 2}", {"changes.json:1: format: must be 1, the version of this format"}},
        {"{\"coins\": 500}", {"changes.json:1: coins: must be an object, not 500"}},
        {"[1]", {"changes.json:1: the table: must be an object of the keys it changes, not [1]"}},
        {"{\"coins\": {\"revivePrice\": 1,\n \"revivePrice\": 2}}",
         {"changes.json:2: key 'revivePrice' is given twice in one object"}},
        {"{\"coins\": {\"revivePrice\": 1,}}",
         {"changes.json:1:29: malformed JSON: syntax error while parsing object key - unexpected '}'; expected "
          "string literal"}},
        // Several at once, in the order of their lines.
        {"{\"bullets\": {\"enemyLife\": -1},\n \"coinz\": {},\n \"slowMotion\": {\"budget\": 1e9}}",
         {"changes.json:1: bullets.enemyLife: must be above 0 and at most 3600, not -1",
          "changes.json:2: coinz: no such key in the table (did you mean 'coins'?)",
          "changes.json:3: slowMotion.budget: must be above 0 and at most 3600, not 1000000000.0"}},
    };
    for (const Case& c : cases) {
        // Every case fails on the same source lines, so the trace adds the overlay that was being
        // tried.
        SCOPED_TRACE(c.overlay);
        // A fresh list for each case, since the whole list is compared below.
        world::LoadProblems problems;
        // One problem is enough to give no table at all, even when the rest of the overlay is
        // valid.
        EXPECT_FALSE(TunedTable(c.overlay, problems));
        // Comparing whole vectors also catches an extra line, a missing one or a changed order.
        EXPECT_EQ(problems.lines(), c.problems);
    }
}

// A fault in the default table itself is named by its own file and line, and
// a value it lacks by the object that should hold it.
TEST(TuningProblems, InTheDefaultTable) {
    // The inner pair is the text to find in the default table and its replacement; the last string
    // is the one problem expected. The replacements add no line breaks, so the line numbers are
    // those of the unedited tuning.json and must follow it when its lines move.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{R"("recharge": 25,)", R"("recharge": -25,)"},
         "tuning.json:6: slowMotion.recharge: must be above 0 and at most 3600, not -25"},
        {{R"("coins": {"revivePrice": 500})", R"("coins": {})"}, "tuning.json:68: coins.revivePrice: is missing"},
        {{R"("health": 30,)", R"("health": 0,)"},
         "tuning.json:55: enemies.EnemieD.health: must be a whole number from 1 to 1000000, not 0"},
    };
    for (auto [edit, problem] : cases) {
        world::LoadProblems problems;
        // If the default table no longer holds the text to find, Replaced reports that text, which
        // tells an outdated case from a loader that missed the fault.
        std::string text = Replaced(DefaultTuningText(), edit.first, edit.second);
        EXPECT_FALSE(world::TuningFromTexts(text, "tuning.json", "", "", problems));
        // Exactly one line is expected, so a single bad value must not set off further complaints.
        EXPECT_EQ(problems.lines(), std::vector<std::string>{problem});
    }
}
