/*
 * Turns a round's settings into the game's command line and turns the finished process into an
 * outcome. Arguments builds the option list, and CommandLine renders that same list as shell text,
 * so a replay uses the options the round was given. Take then fills the outcome, code, problem and
 * line fields from the process's status and output, and OutcomeText words the outcome from what
 * Take stored.
 */
#include "tools/balance/BalanceRound.h"

#include <cstdio>
#include <string_view>

namespace tools {

namespace {

// The last few lines of a round's output, enough to see why it stopped.
std::string Tail(std::string_view output, int lines) {
    while (!output.empty() && output.back() == '\n') output.remove_suffix(1);
    size_t start = output.size();
    for (int i = 0; i < lines; ++i) {
        // With start at 0 there is nothing left to search, and start - 1 would wrap round and
        // search the whole text again. For 3 lines of "a\nb\nc\nd" the third newline found is the
        // one after "a", which leaves "b\nc\nd".
        size_t newline = start == 0 ? std::string_view::npos : output.rfind('\n', start - 1);
        if (newline == std::string_view::npos) return std::string(output);
        start = newline;
    }
    return std::string(output.substr(start + 1));
}

// A shell word that makes an empty folder.
constexpr std::string_view kFreshFolder = "\"$(mktemp -d)\"";

// Quotes a word for a POSIX shell when it needs it.
std::string ShellWord(const std::string& word) {
    constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-_=./,:";
    bool plain = !word.empty() && word.find_first_not_of(kPlain) == std::string::npos;
    if (plain) return word;
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Needs loadout to be set, as its name is read unchecked. Settings at their "default" value are
// left out, so the game's own defaults apply; a fill rate of 0 is still passed on.
std::vector<std::string> BalanceRound::Arguments(const std::string& dataDir) const {
    std::vector<std::string> out =
        {"--headless", "--scene",           std::to_string(arena), "--loadout", std::string(loadout->name),
         "--seed",     std::to_string(seed)};
    if (roundSeconds) out.insert(out.end(), {"--round-seconds", std::to_string(roundSeconds)});
    if (!pilot.empty()) out.insert(out.end(), {"--pilot", pilot});
    if (adFillRate >= 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", adFillRate);
        out.insert(out.end(), {"--ad-fill-rate", rate});
    }
    if (!tuning.empty()) out.insert(out.end(), {"--tuning", tuning});
    // Last: CommandLine puts a shell word in its place.
    out.insert(out.end(), {"--data-dir", dataDir});
    return out;
}

std::string BalanceRound::CommandLine(const std::string& program) const {
    return CommandLine(program, std::string(kFreshFolder));
}

std::string BalanceRound::CommandLine(const std::string& program, const std::string& dataDirWord) const {
    std::vector<std::string> arguments = Arguments(dataDirWord);
    // Drops the folder but keeps "--data-dir" before it. The word is then added unquoted, because
    // ShellWord would put "$d" in single quotes and the shell would no longer expand it.
    arguments.pop_back();
    std::string out = ShellWord(program);
    for (const auto& a : arguments) out += " " + ShellWord(a);
    return out + " " + dataDirWord;
}

void BalanceRound::Take(const BalanceProcess& process) {
    using Status = BalanceProcess::Status;
    code = process.code;
    problem.clear();
    switch (process.status) {
        case Status::NotStarted:
            outcome = Outcome::NotStarted;
            problem = process.error;
            return;
        case Status::TimedOut: outcome = Outcome::TimedOut; break;
        case Status::Signalled: outcome = Outcome::Crashed; break;
        case Status::Exited: {
            auto found = BalanceRoundLine::Find(process.output);
            // A nonzero exit code outweighs a summary line that was printed, and a summary for
            // another arena counts as none. Only a played round replaces line.
            if (process.code != 0)
                outcome = Outcome::Failed;
            else if (!found || found->arena != arena)
                outcome = Outcome::NoSummary;
            else {
                outcome = Outcome::Played;
                line = *found;
                return;
            }
            break;
        }
    }
    // Reached by the outcomes that ran but did not play out; the other two have returned by now.
    problem = Tail(process.output, 3);
}

std::string BalanceRound::OutcomeText() const {
    switch (outcome) {
        case Outcome::Played: return "played";
        case Outcome::Crashed: return "crashed (signal " + std::to_string(code) + ")";
        case Outcome::Failed: return "failed (exit code " + std::to_string(code) + ")";
        case Outcome::TimedOut: return "timed out";
        case Outcome::NoSummary: return "no round summary";
        case Outcome::NotStarted: return "not started";
    }
    return "";
}

}  // namespace tools
