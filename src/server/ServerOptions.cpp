/*
 * Turns environment variables and command-line flags into a ServerOptions, driven by one table
 * that also feeds the usage text. Each table row points straight at the field it fills, so parsing
 * a value writes it into the result at once. The environment is applied first and the flags after
 * it, which is what lets a flag win. The first bad value or unknown flag ends parsing with a
 * message in the error; checks that involve several settings wait until all the arguments are
 * read.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace server {

namespace {

// One setting: its flag, its environment variable, where it goes and its range.
struct Setting {
    std::string_view flag;
    std::string_view env;
    std::string_view help;
    // A row sets one of these three pointers, and that choice decides how its value is parsed and
    // stored.
    int* number = nullptr;
    int64_t* bigNumber = nullptr;
    std::string* text = nullptr;
    // Both ends are allowed values. Only the number rows use them; text rows leave them at 0.
    int64_t min = 0, max = 0;
};

// The rows point into `o`, so it must outlive the table and stay where it is. Row order is also
// the order in the usage text. A new setting needs only its field and a row here.
std::vector<Setting> Settings(ServerOptions& o) {
    return {
        {"--port", "SLOWMO_SERVER_PORT", "TCP port to listen on (default 8780; 0 picks a free one)", &o.port, nullptr,
         nullptr, 0, 65535},
        {"--address", "SLOWMO_SERVER_ADDRESS", "address to listen on (default 127.0.0.1)", nullptr, nullptr,
         &o.address},
        {"--data-dir", "SLOWMO_SERVER_DATA_DIR",
         "folder of the SQLite store and the replays' scratch folders (required)", nullptr, nullptr, &o.dataDir},
        {"--database", "SLOWMO_SERVER_DATABASE",
         "a PostgreSQL connection string: the store there instead of SQLite in the data folder", nullptr, nullptr,
         &o.database},
        {"--game", "SLOWMO_SERVER_GAME", "the game binary that replays recordings (default: beside this program)",
         nullptr, nullptr, &o.gameBinary},
        {"--site", "SLOWMO_SERVER_SITE", "the browser game's built site to serve (build/web/site)", nullptr, nullptr,
         &o.siteDir},
        {"--workers", "SLOWMO_SERVER_WORKERS", "verification workers (default: one per core)", &o.workers, nullptr,
         nullptr, 0, 256},
        {"--http-threads", "SLOWMO_SERVER_HTTP_THREADS",
         "connections served at once; one kept alive holds a thread (default 64)", &o.httpThreads, nullptr, nullptr, 1,
         1024},
        {"--database-connections", "SLOWMO_SERVER_DATABASE_CONNECTIONS",
         "the most PostgreSQL connections this instance opens (default 16)", &o.databaseConnections, nullptr, nullptr,
         1, 1000},
        {"--max-body", "SLOWMO_SERVER_MAX_BODY", "largest request body in bytes (default 8 MiB)", nullptr,
         &o.maxBodyBytes, nullptr, 1024, int64_t(1) << 30},
        {"--max-recording", "SLOWMO_SERVER_MAX_RECORDING", "largest recording in bytes (default 6 MiB)", nullptr,
         &o.maxRecordingBytes, nullptr, 1024, int64_t(1) << 30},
        {"--rate-address", "SLOWMO_SERVER_RATE_ADDRESS", "requests per minute from one address (default 600)",
         &o.addressPerMinute, nullptr, nullptr, 1, 1000000000},
        {"--rate-reports", "SLOWMO_SERVER_RATE_REPORTS", "score reports per minute from one account (default 6)",
         &o.reportsPerMinute, nullptr, nullptr, 1, 1000000000},
        {"--rate-sign-ins", "SLOWMO_SERVER_RATE_SIGN_INS", "new accounts per minute from one address (default 10)",
         &o.signInsPerMinute, nullptr, nullptr, 1, 1000000000},
        {"--verify-cpu", "SLOWMO_SERVER_VERIFY_CPU", "CPU seconds of one replay (default 30)", &o.verifyCpuSeconds,
         nullptr, nullptr, 1, 3600},
        {"--verify-memory", "SLOWMO_SERVER_VERIFY_MEMORY", "address space of one replay in MiB (default 1024)",
         &o.verifyMemoryMiB, nullptr, nullptr, 64, 1 << 20},
        {"--verify-wall", "SLOWMO_SERVER_VERIFY_WALL", "wall-clock seconds of one replay (default 60)",
         &o.verifyWallSeconds, nullptr, nullptr, 1, 3600},
        {"--verify-file", "SLOWMO_SERVER_VERIFY_FILE", "largest file one replay writes in MiB (default 16)",
         &o.verifyFileMiB, nullptr, nullptr, 1, 1 << 20},
        {"--verify-frames", "SLOWMO_SERVER_VERIFY_FRAMES", "most frames one recording may hold (default 36000)",
         &o.verifyFrames, nullptr, nullptr, 1, 100000000},
    };
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // from_chars skips no blanks and takes no plus sign, and it stops at the first character that
    // does not fit. The check on `end` therefore refuses "80x", which would otherwise pass as 80.
    // Empty text and a number too big for T come back as an error in `ec`.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Sets one setting from its text; false with `error` when out of range.
bool Apply(const Setting& s, std::string_view value, std::string_view from, std::string& error) {
    if (s.text) {
        // Covers both an empty variable and a flag written as "--data-dir=".
        if (value.empty()) {
            error = std::string(from) + " needs a value";
            return false;
        }
        *s.text = std::string(value);
        return true;
    }
    // Parsed in 64 bits and checked against the range before it is narrowed: "--port 70000" is a
    // valid number here but fails against 65535, and the field keeps its earlier value.
    int64_t n = 0;
    if (!ParseNumber(value, n) || n < s.min || n > s.max) {
        error = std::string(from) + " needs a whole number from " + std::to_string(s.min) + " to " +
                std::to_string(s.max);
        return false;
    }
    // The cast loses nothing as long as an int row's max fits an int; the largest in the table is
    // 1000000000.
    if (s.number) *s.number = int(n);
    if (s.bigNumber) *s.bigNumber = n;
    return true;
}

}  // namespace

OptionsResult ParseServerOptions(int argc, const char* const* argv, const char* (*environment)(const char*)) {
    OptionsResult r;
    // Points into r.options, so the table is of use only while `r` is being filled here.
    std::vector<Setting> settings = Settings(r.options);
    // A null `environment` skips this pass, and a name it does not find keeps the default. A
    // variable that is set but empty is not skipped: Apply refuses it for text and numbers alike.
    // The name is copied into a string because a string_view does not promise the closing zero
    // that a C lookup needs.
    for (const Setting& s : settings)
        if (const char* value = environment ? environment(std::string(s.env).c_str()) : nullptr)
            if (!Apply(s, value, s.env, r.error)) return r;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The two switches take no value and are matched before any "=" is split off. Parsing goes
        // on after --help, so a later unknown option is still an error.
        if (arg == "--help" || arg == "-h") {
            r.options.help = true;
            continue;
        }
        if (arg == "--verify-only") {
            r.options.verifyOnly = true;
            continue;
        }
        std::string_view value;
        bool hasValue = false;
        // Splits at the first "=" only, so "--database=host=db" gives the flag "--database" and
        // the value "host=db". The value must be cut out before `arg` is shortened to the flag.
        if (auto eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const Setting* setting = nullptr;
        for (const Setting& s : settings)
            if (s.flag == arg) setting = &s;
        if (!setting) {
            r.error = "Unknown option: " + std::string(arg);
            return r;
        }
        // Tests hasValue and not whether the value is empty: "--data-dir=" must fail in Apply
        // rather than swallow the next argument.
        if (!hasValue) {
            if (i + 1 >= argc) {
                r.error = std::string(arg) + " needs a value";
                return r;
            }
            // Moves `i` past the value, so the loop does not read it as a flag. It is taken even
            // when it starts with "--".
            value = argv[++i];
        }
        if (!Apply(*setting, value, arg, r.error)) return r;
    }
    // Checked last because the folder may come from the environment or from any argument. --help
    // lifts the need for a folder; --verify-only does not.
    if (!r.options.help && r.options.dataDir.empty())
        r.error = "--data-dir (or SLOWMO_SERVER_DATA_DIR) is required: the folder of the store";
    else if (r.options.verifyOnly && r.options.database.empty())
        r.error = "--verify-only needs a --database shared with the instances that take the reports";
    return r;
}

std::string ServerUsage(const std::string& program) {
    std::string text = "Usage: " + program +
                       " --data-dir DIR [--port N] [options]\n"
                       "The leaderboard server: an HTTP JSON API under /api/v1/ that ranks a score only once a\n"
                       "replay of its recording by the game reaches it.\n\n"
                       "Options (each also read from the environment variable named after it):\n";
    // Only the table's texts are used here; the options exist to give its pointers something to
    // point at.
    ServerOptions defaults;
    for (const Setting& s : Settings(defaults)) {
        std::string flag(s.flag);
        // Pads to 18 columns but never cuts: "--port" gains 12 blanks, while
        // "--database-connections", at 22 characters, stays whole.
        flag.resize(std::max<size_t>(flag.size(), 18), ' ');
        text += "  " + flag + " " + std::string(s.help) + "  [" + std::string(s.env) + "]\n";
    }
    // These two are not in the table, as they take no value and have no variable, so their lines
    // are written by hand.
    text += "  --verify-only      serve no HTTP: only verify the reports of a shared --database\n";
    text += "  --help             this text\n";
    return text;
}

}  // namespace server
