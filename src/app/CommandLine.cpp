/*
 * Reads the program's arguments into Options and holds the help text. One pass over the arguments
 * checks each value by itself and stores it; once all are read, a second group of checks looks at
 * combinations, ending with BalanceConflicts. The first problem ends the parsing and is returned
 * as a message for the player. Code that runs later relies on these checks, for instance on a
 * loadout's name being a known one.
 */
#include "app/CommandLine.h"

#include <string_view>
#include "engine/core/portable/Charconv.h"

#include "app/Balance.h"
#include "engine/core/ShortText.h"
#include "engine/core/portable/Charconv.h"
#include "tools/balance/BalanceLoadout.h"
#include "tools/pilots/Pilot.h"

namespace app {

namespace {

// Succeeds only when the whole text is one number that fits T. "12x" stops before the end, an
// empty text has no number, and a value too large for the type gives an error code; all three
// return false. Leading spaces and a plus sign are refused too, as from_chars takes neither.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// What the player typed, cut so that a huge argument makes no huge line, and
// without control characters that the terminal would act on.
std::string Echoed(std::string_view arg) {
    std::string shown = engine::ShortText(arg, 80);
    // Without the cast, bytes above 0x7f would be negative where char is signed, and letters
    // outside ASCII would turn into question marks.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return shown;
}

}  // namespace

// Starts at argument 1, since argument 0 is the program's name. When an option is given twice the
// later value replaces the earlier. On a failure the result carries the message along with the
// options read up to then, so the error must be looked at before the options are used.
ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult r;
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        // The views point into argv and copy nothing, which is why values are turned into strings
        // when they are stored.
        std::string_view arg = argv[i];
        // Options with a value take it from the next argument or after '='.
        std::string_view value;
        bool hasValue = false;
        // Only the first '=' splits, so "--tuning=a=b.json" gives the value "a=b.json". Arguments
        // that do not begin with two dashes are left whole.
        if (auto eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Fetches the option's value, and moves `i` past it when it was an argument of its own, so
        // each option may call this once only. It must come first in a condition, before `value`
        // is looked at. True does not mean there is text: "--tuning=" gives an empty value, hence
        // the tests for empty. The next argument is taken whatever it looks like, so the -1 of
        // "--scene -1" reaches the range check.
        auto next = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        // A switch is on by being named: "--autopilot=false" would turn it on.
        bool isSwitch = arg == "--headless" || arg == "--autopilot" || arg == "--help" || arg == "--version";
        if (isSwitch && hasValue) return fail(std::string(arg) + " is a switch and takes no value");
        if (arg == "--headless") {
            r.options.headless = true;
        } else if (arg == "--autopilot") {
            r.options.autopilot = true;
        } else if (arg == "--help" || arg == "-h") {
            r.options.help = true;
        } else if (arg == "--version") {
            r.options.version = true;
        } else if (arg == "--simulation-id") {
            r.options.simulationId = true;
        } else if (arg == "--tuning") {
            if (!next() || value.empty()) return fail("--tuning needs a file name");
            r.options.tuning = std::string(value);
        } else if (arg == "--frames") {
            int n = 0;
            if (!next() || !ParseNumber(value, n) || n < 1) return fail("--frames needs a whole number of at least 1");
            r.options.frames = n;
        } else if (arg == "--seed") {
            // The type is unsigned, so "-1" fails to parse and needs no range check of its own.
            uint64_t n = 0;
            if (!next() || !ParseNumber(value, n)) return fail("--seed needs a whole number of at least 0");
            r.options.seed = n;
        } else if (arg == "--scene") {
            // 0 is allowed, as scenes count from 0. The upper end is not checked here; for a
            // balance run RunBalance does it.
            int n = 0;
            if (!next() || !ParseNumber(value, n) || n < 0) return fail("--scene needs a scene number");
            r.options.scene = n;
        } else if (arg == "--data-dir") {
            if (!next() || value.empty()) return fail("--data-dir needs a folder");
            r.options.dataDir = std::string(value);
        } else if (arg == "--loadout") {
            // Looking the name up here lets RunBalance use the result of its own lookup without
            // testing it.
            if (!next() || !tools::BalanceLoadout::Find(value))
                return fail("--loadout needs one of " + tools::BalanceLoadout::Names());
            r.options.loadout = std::string(value);
        } else if (arg == "--balance") {
            int n = 0;
            if (!next() || !ParseNumber(value, n) || n < 1) return fail("--balance needs a whole number of at least 1");
            r.options.balance = n;
        } else if (arg == "--balance-out") {
            if (!next() || value.empty()) return fail("--balance-out needs a folder");
            r.options.balanceOut = std::string(value);
        } else if (arg == "--pilot") {
            // A balance run may name two, to see whether its verdicts hold for both.
            std::string_view second;
            // "search,rules" becomes value "search" and second "rules". The second name has to be
            // cut out first, because the line after shortens `value`. Naming one pilot twice is
            // refused, since it would compare the pilot with itself.
            if (next() && value.find(',') != std::string_view::npos) {
                second = value.substr(value.find(',') + 1);
                value = value.substr(0, value.find(','));
                if (!tools::Pilot::Find(second) || second == value)
                    return fail("--pilot takes one pilot, or two different ones for --balance, of " +
                                tools::Pilot::Names());
            }
            // Checks the first or only name. When the value was missing, `value` is still empty
            // and this is where it is tested.
            if (!tools::Pilot::Find(value)) return fail("--pilot needs one of " + tools::Pilot::Names());
            r.options.pilot = std::string(value);
            // Set even when there is no second name, so a later --pilot with one name clears the
            // second of an earlier one.
            r.options.secondPilot = std::string(second);
            // Naming a pilot implies --autopilot. Checks elsewhere that refuse the autopilot
            // therefore refuse --pilot as well.
            r.options.autopilot = true;
        } else if (arg == "--round-seconds") {
            int n = 0;
            // The lower limit also keeps 0 free, which the balance plan uses for "not given".
            if (!next() || !ParseNumber(value, n) || n < 10 || n > 3600)
                return fail("--round-seconds needs a whole number of seconds from 10 to 3600");
            r.options.roundSeconds = n;
        } else if (arg == "--ad-fill-rate") {
            double rate = -1;
            // Written as "not within the range" because from_chars also reads "nan". Every
            // comparison with it is false, so a test for below 0 or above 1 would let it through.
            if (!next() || !ParseNumber(value, rate) || !(rate >= 0 && rate <= 1))
                return fail("--ad-fill-rate needs a share of adverts that fill, from 0 to 1");
            r.options.adFillRate = rate;
        } else if (arg == "--versus-tuning") {
            if (!next() || value.empty()) return fail("--versus-tuning needs a tuning file");
            r.options.versusTuning = std::string(value);
        } else if (arg == "--balance-plan") {
            if (!next() || value.empty()) return fail("--balance-plan needs a folder");
            r.options.balancePlan = std::string(value);
        } else if (arg == "--balance-merge") {
            if (!next() || value.empty()) return fail("--balance-merge needs a folder");
            r.options.balanceMerge = std::string(value);
        } else if (arg == "--size") {
            std::string_view w, h;
            // A missing value leaves both parts empty, and the number check below refuses it with
            // the same message as a malformed one. So does "1280", which has no 'x' and thus no
            // height, and "1280x720x2", whose height would read "720x2".
            if (next()) {
                auto x = value.find('x');
                w = value.substr(0, x);
                h = x == std::string_view::npos ? std::string_view() : value.substr(x + 1);
            }
            int width = 0, height = 0;
            if (!ParseNumber(w, width) || !ParseNumber(h, height) || width < 64 || height < 64 || width > 16384 ||
                height > 16384)
                return fail("--size needs a width and a height such as 1280x720, each 64 to 16384");
            r.options.windowWidth = width;
            r.options.windowHeight = height;
        } else if (arg == "--screenshot") {
            if (!next() || value.empty()) return fail("--screenshot needs a file name");
            r.options.screenshot = std::string(value);
        } else if (arg == "--replay") {
            if (!next() || value.empty()) return fail("--replay needs a file name");
            r.options.replay = std::string(value);
        } else if (arg == "--dump-state") {
            if (!next() || value.empty()) return fail("--dump-state needs a file name");
            r.options.dumpState = std::string(value);
        } else if (arg == "--profile") {
            if (!next() || value.empty()) return fail("--profile needs a file name");
            r.options.profile = std::string(value);
        } else {
            // Shows the argument as it was typed, with any "=value" that was cut from `arg`. No
            // value has been fetched on this path, so `i` still points at it.
            return fail("unknown option '" + Echoed(argv[i]) + "'");
        }
    }
    // A replay brings its own seed, start scene and input.
    if (!r.options.replay.empty()) {
        // These checks wait until the loop is over so that the order of the options does not
        // matter: "--seed 5 --replay f" and "--replay f --seed 5" are refused alike.
        if (r.options.seed) return fail("--replay takes the seed from the file; leave out --seed");
        if (r.options.scene) return fail("--replay takes the start scene from the file; leave out --scene");
        if (r.options.autopilot) return fail("--replay is the only input; leave out --autopilot");
        if (!r.options.loadout.empty()) return fail("--replay takes the progress from the file; leave out --loadout");
        if (r.options.balance) return fail("--replay plays one run; leave out --balance");
    }
    // Only the first pilot needs the test, since a second one is accepted only with --balance,
    // whose rounds are headless.
    if (r.options.pilot == "search" && !r.options.headless && !r.options.balance)
        return fail("--pilot search copies the running game, which only a headless run can: add --headless");
    // Comes last, when every option has its final value; an empty answer means that nothing
    // conflicts.
    if (auto why = BalanceConflicts(r.options); !why.empty()) return fail(why);
    return r;
}

// The text is written by hand and not built from the parser, so a new option, limit or default has
// to be changed here too. Descriptions start after 23 characters on each line, which keeps the
// column straight in a terminal.
std::string Usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "  --headless           no window and no sound device; without --frames or --replay,\n"
           "                       one autopilot round of two minutes of game time, then a summary\n"
           "  --autopilot          the game plays itself through the on-screen controls\n"
           "  --pilot NAME         which pilot the autopilot uses: basic (the default), rules, or\n"
           "                       search (headless only: it tries plans on copies of the game);\n"
           "                       --balance takes two, such as search,rules, and says where\n"
           "                       their verdicts disagree\n"
           "  --frames N           stop after N frames\n"
           "  --seed N             seed of the random numbers (default: from the clock, printed)\n"
           "  --data-dir DIR       folder of progress.db (default: the per-user data folder)\n"
           "  --scene N            start in arena N, after the menu's start-up\n"
           "  --loadout NAME       choose the power-ups before the run: none, doubleJump, regen,\n"
           "                       explosionBullet, doubleJump+regen or doubleJump+explosionBullet\n"
           "  --balance N          play N headless autopilot rounds of every loadout in every arena\n"
           "                       (only --scene N, only --loadout NAME when given), each in a\n"
           "                       process of its own, seeds derived from --seed, and write a report\n"
           "  --balance-out DIR    folder of the balance report (default: ./balance-report)\n"
           "  --balance-plan DIR   with --balance: write the rounds as one shell command each into\n"
           "                       DIR/commands.txt for a job runner, instead of playing them\n"
           "  --balance-merge DIR  read what the planned rounds printed (DIR/output/) and write\n"
           "                       the report (into --balance-out, default DIR/report)\n"
           "  --versus-tuning FILE with --balance: play the same rounds again with FILE on the\n"
           "                       default table, and compare the two in tunings.md\n"
           "  --round-seconds N    game time of a headless autopilot round (default 120)\n"
           "  --ad-fill-rate R     headless runs and balance rounds get adverts from the simulated\n"
           "                       network on the frames, R of its loads filling (0 to 1), so that\n"
           "                       revive videos play; without it headless adverts never fill\n"
           "  --screenshot FILE    write a PNG of the last frame (also headless)\n"
           "  --size WxH           the window's size (kept within the screen), or the\n"
           "                       headless screenshot's; default 1280x720\n"
           "  --replay FILE        play a recording or an input script (docs/replay-format.md)\n"
           "                       with its seed and start scene; every other run is recorded\n"
           "                       in <data-dir>/replays (the last ten are kept)\n"
           "  --dump-state FILE    when the run ends, write its state as JSON\n"
           "  --tuning FILE        change the tuning table's numbers for this run, a replay or a\n"
           "                       balance run: only the keys FILE gives (docs/tuning-format.md)\n"
           "  --simulation-id      print the version, the simulation version and the tuning's hash\n"
           "                       as JSON and exit\n"
           "  --profile FILE       when the run ends, write the time of its frames by phase as JSON\n"
           "  --version            print the version\n"
           "  --help               print this help\n"
           "Without a display the game runs headless.\n";
}

}  // namespace app
