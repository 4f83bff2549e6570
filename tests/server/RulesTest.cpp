// The checks the server makes without any replay: start stores, simulation
// identity, recording bombs, display names, weeks and settings.
#include <gtest/gtest.h>

#include "server/ServerOptions.h"
#include "server/Week.h"
#include "server/api/DisplayName.h"
#include "server/rules/GameIdentity.h"
#include "server/rules/RecordingCheck.h"
#include "server/rules/StartStoreRules.h"

namespace server {

namespace {
using nlohmann::json;

// A store as the game leaves it after a first run and a few purchases.
json PlayedStore() {
    // These entries agree with one another: shop is 20, the sum the rules work out for the
    // power-ups held, and SkinID 2 is backed by Skin2. The refusal cases are laid over this store,
    // so it has to pass by itself, or they would meet some other refusal first.
    return {{"Coin", 75},
            {"CurrentBullet", "bullet"},
            {"CurrentGun", "glock"},
            {"DeathCount", 1},
            {"Debuging", 1},
            {"HighScore", 10500},
            {"NewPlayer", 1},
            {"SkinCount", 4},
            {"WeaponCount", 8},
            {"WeaponID", 0},
            {"regen", 0},
            {"shop", 20},
            {"doubleJump", 1},
            {"Weapon3", 1},
            {"Skin2", 1},
            {"SkinID", 2}};
}
}  // namespace

// An empty string means accepted; anything else is the reason for a refusal.
TEST(StartStoreRules, StoresTheGameMakesPass) {
    EXPECT_EQ(StartStoreRefusal(json::object()), "") << "a first launch";
    EXPECT_EQ(StartStoreRefusal(PlayedStore()), "");
    json held = PlayedStore();
    // Slot 3 passes because PlayedStore holds Weapon3 as 1. Slot 5, which has no Weapon5 entry, is
    // refused in the next test.
    held["WeaponID"] = 3;
    EXPECT_EQ(StartStoreRefusal(held), "") << "a bought weapon in hand";
    // Before the first run's start-up the menu clears regeneration and the sum.
    EXPECT_EQ(StartStoreRefusal({{"regen", 1}, {"CurrentBullet", "explosionBullet"}, {"shop", 999}}), "");
}

// Each case starts from a store that passes and changes only what it names, so the refusal can be
// traced to that change.
TEST(StartStoreRules, StoresTheGameCannotMakeAreRefused) {
    struct Case {
        const char* what;
        json change;
        // A fragment of the expected reason, so the rest of the sentence may be reworded without
        // breaking the case.
        const char* words;
    };
    // The over-budget case relies on doubleJump from PlayedStore as well as its own regeneration
    // and bullet. The coin count 5000000000 lies above 2147483647, the largest signed 32-bit
    // value. Weapon8 is refused as a key although WeaponCount is 8.
    const Case cases[] = {
        {"over the health budget", {{"regen", 1}, {"CurrentBullet", "explosionBullet"}, {"shop", 100}}, "budget"},
        {"a budget that disagrees", {{"shop", 0}}, "power-ups cost 20"},
        {"a flag past 1", {{"doubleJump", 2}}, "not 0 or 1"},
        {"an unknown key", {{"Invincible", 1}}, "unknown key"},
        {"a weapon past the shop's", {{"Weapon8", 1}}, "unknown key"},
        {"a number as text", {{"Coin", "lots"}}, "not a 32-bit"},
        {"a number past 32 bits", {{"Coin", 5000000000LL}}, "not a 32-bit"},
        {"a text as a number", {{"CurrentGun", 3}}, "not a text"},
        {"negative coins", {{"Coin", -5}}, "below 0"},
        {"a bullet the shop lacks", {{"CurrentBullet", "laser"}}, "not one the shop sells"},
        {"a weapon never bought", {{"WeaponID", 5}}, "never bought"},
        {"a skin never bought", {{"SkinID", 3}}, "never bought"},
        {"a half-bought weapon", {{"Weapon2", 7}}, "neither bought"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        json store = PlayedStore();
        // Keys already in the store are overwritten and new ones added; the rest stay as they
        // were.
        store.update(c.change);
        std::string why = StartStoreRefusal(store);
        EXPECT_NE(why.find(c.words), std::string::npos) << c.what << ": \"" << why << "\"";
    }
}

// A verifier with a simulation number compares simulation and tuning, while one without them
// compares the version alone.
TEST(GameIdentity, RecordingsOfAnotherSimulationOrTuningAreRefused) {
    GameIdentity numbered{"0.2.0", 3, "ab12"};
    GameIdentity released{"0.1.0", std::nullopt, std::nullopt};
    struct Case {
        const char* what;
        GameIdentity verifier;
        json header;
        const char* words;  // empty: accepted
    };
    // The first case is accepted although version 0.1.9 differs from the verifier's 0.2.0, because
    // the numbers match. The fourth has the right version but no simulation, and is refused. For
    // the released verifier even a matching version is not enough once the header also names a
    // simulation, since it has nothing to compare that with.
    const Case cases[] = {
        {"same simulation and tuning", numbered, {{"version", "0.1.9"}, {"simulation", 3}, {"tuning", "ab12"}}, ""},
        {"another simulation", numbered, {{"simulation", 2}, {"tuning", "ab12"}}, "another simulation"},
        {"another tuning", numbered, {{"simulation", 3}, {"tuning", "ffff"}}, "another tuning"},
        {"no numbers for a numbered verifier", numbered, {{"version", "0.2.0"}}, "names no simulation"},
        {"same release", released, {{"version", "0.1.0"}}, ""},
        {"another release", released, {{"version", "0.0.9"}}, "version 0.0.9"},
        {"no release", released, json::object(), "names no game version"},
        {"numbers the verifier lacks", released, {{"version", "0.1.0"}, {"simulation", 3}}, "does not tell"},
    };
    for (const Case& c : cases) {
        std::string why = IdentityRefusal(c.header, c.verifier);
        // Acceptance needs its own branch: searching for an empty string succeeds in any text, so
        // the check below would pass whatever the refusal said.
        if (*c.words == 0)
            EXPECT_EQ(why, "") << c.what;
        else
            EXPECT_NE(why.find(c.words), std::string::npos) << c.what << ": \"" << why << "\"";
    }
    auto fromSwitch = GameIdentity::FromSimulationId(R"({"version":"0.2.0","simulation":3,"tuning":"ab12"})");
    // Stops the test here if parsing failed, since the next line dereferences the result.
    ASSERT_TRUE(fromSwitch);
    EXPECT_EQ(*fromSwitch->simulation, 3);
    EXPECT_EQ(GameIdentity::FromVersionLine("slowmo-arena 0.1.0\n")->version, "0.1.0");
    // Text that is not a version line, such as a complaint about an option, yields no identity at
    // all.
    EXPECT_FALSE(GameIdentity::FromVersionLine("Unknown option: --simulation-id"));
}

TEST(RecordingCheck, CountsFramesAndRefusesBombsBeforeAnyReplay) {
    // The header and the blank line count for nothing, the plain frame counts 1 and the repeat 99,
    // so the total is 100. That is exactly the limit passed in, which is still allowed.
    RecordingFacts good = InspectRecording("{\"format\":1,\"seed\":1}\n{\"f\":1}\n\n{\"repeat\":99}\n", 100);
    EXPECT_EQ(good.refusal, "");
    EXPECT_EQ(good.frames, 100u);
    struct Case {
        std::string text;
        const char* words;
    };
    // A repeat of 101 is one past the limit. 18446744073709551615 is the largest unsigned 64-bit
    // value and would turn into -1 if read as signed, yet it has to be refused as too many frames.
    // The NUL case gives its length, 31, because a string built from the bare literal would end at
    // the NUL and lose what the case is about.
    const Case cases[] = {
        {"", "empty"},
        {"{\"format\":2,\"seed\":1}\n", "format 1"},
        {"[1]\n", "not a JSON object"},
        {"{\"format\":1,\"seed\":1}\n{\"repeat\":101}\n", "more than 100 frames"},
        {"{\"format\":1,\"seed\":1}\n{\"repeat\":18446744073709551615}\n", "more than 100 frames"},
        {"{\"format\":1,\"seed\":1}\n{\"repeat\":0}\n", "whole number from 1"},
        {std::string("{\"format\":1,\"seed\":1}\n{\"f\":1}\0\n", 31), "NUL"},
        {"{\"format\":1,\"seed\":1}\n" + std::string(9, '[') + std::string(9, ']') + "\n", "deeper"},
        {"{\"format\":1,\"seed\":1}\n{\"f\":\"" + std::string(70000, 'x') + "\"}\n", "longer"},
        {"{\"format\":1,\"store\":[]}\n", "store that is not an object"},
    };
    for (const Case& c : cases) {
        std::string why = InspectRecording(c.text, 100).refusal;
        // Only the first 40 characters go into the message, as one case holds a line of over
        // 70000.
        EXPECT_NE(why.find(c.words), std::string::npos) << c.text.substr(0, 40) << ": \"" << why << "\"";
    }
}

TEST(DisplayName, OnlyWellFormedVisibleTextOfTwentyCharacters) {
    // The limit counts characters, not bytes: 20 pass and 21 do not. The byte order mark is
    // written as a literal of its own because the b of "bom" is a hex digit and would be read as
    // part of the escape before it.
    const std::pair<std::string, bool> cases[] = {
        {"Ada", true},
        {std::string(20, 'x'), true},
        {"\xe5\xa4\xa7\xe5\x90\x8d", true},  // two CJK characters
        {"\xf0\x9f\x98\x80 grin", true},     // four bytes, one character
        {"", false},
        {std::string(21, 'x'), false},
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong '/'
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"del\x7f", false},
        {"\xc2\x85next line", false},  // a C1 control
        {"\xef\xbb\xbf"
         "bom",
         false},
        {"\xe3\x80\x80wide space", false},  // starts with an ideographic space
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(DisplayNameRefusal(name).empty(), shown) << name;
}

// Week numbers are only compared with each other, so the test does not fix where counting starts.
TEST(Week, WeeksTurnOnMondayAtMidnightUtc) {
    const int64_t sunday = 1799020799;  // 2027-01-03 23:59:59 UTC, a Sunday
    EXPECT_EQ(WeekOf(sunday + 1), WeekOf(sunday) + 1);
    // Seven days are 604800 seconds, so this is 2026-12-28 00:00:00 UTC, the first second of the
    // week that the given Sunday ends. One second earlier belongs to the week before.
    EXPECT_EQ(WeekOf(sunday - 7 * 86400 + 1), WeekOf(sunday)) << "the Monday before, at midnight";
    EXPECT_EQ(WeekOf(sunday - 7 * 86400), WeekOf(sunday) - 1) << "the Sunday before";
}

TEST(ServerOptions, FlagsWinOverTheEnvironmentAndBadValuesSayWhy) {
    // Static, so the lambda can use it without a capture, and the pointers it hands out stay
    // valid.
    static const std::map<std::string, std::string> env = {{"SLOWMO_SERVER_PORT", "9000"},
                                                           {"SLOWMO_SERVER_DATA_DIR", "/srv/board"}};
    auto lookup = [](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    // The flag and its value are joined by an equals sign here; the bad cases below pass them as
    // separate arguments. Both forms have to work.
    const char* withFlag[] = {"server", "--port=9100"};
    OptionsResult r = ParseServerOptions(2, withFlag, lookup);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.port, 9100);
    EXPECT_EQ(r.options.dataDir, "/srv/board");
    const std::pair<std::vector<const char*>, const char*> bad[] = {
        {{"server", "--port", "70000"}, "--port needs a whole number from 0 to 65535"},
        {{"server", "--workers"}, "--workers needs a value"},
        {{"server", "--colour", "red"}, "Unknown option: --colour"},
    };
    // These messages are compared whole, unlike the fragments used for the other rules.
    for (const auto& [args, words] : bad)
        EXPECT_EQ(ParseServerOptions(int(args.size()), args.data(), lookup).error, words);
    const char* bare[] = {"server"};
    // With no lookup and no flag nothing supplies the data folder, so the error has to name the
    // option that would.
    EXPECT_NE(ParseServerOptions(1, bare, nullptr).error.find("--data-dir"), std::string::npos);
}

}  // namespace server
