/*
 * Hands a balance run to an outside job runner through a folder and takes the results back. Write
 * leaves plan.json and a commands.txt with one shell line per round; the output of those lines is
 * expected in files under "output". ReadPlan rebuilds the plan, and ReadResults matches output to
 * rounds by number. A round's number is its place in BalancePlan::Rounds() plus one, so that order
 * must be the same when writing and when reading.
 */
#include "tools/balance/BalancePlanFolder.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "tools/balance/BalanceProcess.h"
#include "tools/pilots/Pilot.h"

namespace tools {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr int kFormat = 1;
// Command spells this text out again inside its shell line, so the two must change together.
constexpr std::string_view kMarker = "Balance round ";
// What GNU timeout exits with when it stopped the command.
constexpr int kTimedOutCode = 124;

bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after the close, because buffered bytes may fail to reach the disk only then.
    if (!out) error = "cannot write '" + path.string() + "'";
    return bool(out);
}

template <class T>
bool Number(std::string_view text, T& out) {
    // The whole text must be digits that fit the type: "12" passes, while "12a", " 12" and an
    // empty text fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One round's output between its markers.
struct Block {
    std::string output;
    // Set once the exit line is seen; a round cut off before it stays false and counts as not
    // started.
    bool whole = false;
    int code = 0;
};

// Reads the markers of every line of `text` into `blocks`; a round's output
// that starts again (a job run twice) replaces the earlier one.
void ReadBlocks(const std::string& text, std::map<size_t, Block>& blocks) {
    // The round being collected, or 0 for none, which is free because rounds count from 1. It
    // starts at 0 for every text, so a round cannot run on from one file into the next.
    size_t open = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string_view l = line;
        if (l.starts_with(kMarker)) {
            std::string_view rest = l.substr(kMarker.size());
            size_t space = rest.find(' ');
            size_t number = 0;
            // A start line has nothing after the number, as in "Balance round 7".
            if (space == std::string_view::npos && Number(rest, number) && number > 0) {
                open = number;
                blocks[open] = Block{};
                continue;
            }
            int code = 0;
            // An end line looks like "Balance round 7 exit 0" and must name the open round. A line
            // that resembles a marker but fails these checks falls through and is kept as ordinary
            // output.
            if (space != std::string_view::npos && rest.substr(space).starts_with(" exit ") &&
                Number(rest.substr(0, space), number) && number == open &&
                Number(rest.substr(space + std::string_view(" exit ").size()), code)) {
                blocks[open].whole = true;
                blocks[open].code = code;
                open = 0;
                continue;
            }
        }
        // Text outside an open round, such as a job runner's own messages, is dropped. getline
        // took the line end off, so it is put back.
        if (open) blocks[open].output += line + "\n";
    }
}

}  // namespace

// Builds one line that needs nothing but a shell with mktemp and timeout. The round gets no input,
// so it cannot eat a list of commands its runner reads from there, and its errors join its output.
// The exit code must be printed before the folder is removed, or it would be rm's. When mktemp
// fails, the round is skipped and that failure's code is reported. A command that outlives the
// timeout's first signal by ten seconds is killed.
std::string BalancePlanFolder::Command(const BalanceRound& round, size_t number, const std::string& program,
                                       std::chrono::seconds timeout) {
    std::string n = std::to_string(number);
    // A fresh data folder per round, removed after it; the shell prints the
    // exit code on a line of its own even when the round's last line had no end.
    return "echo 'Balance round " + n + "'; d=$(mktemp -d) && timeout -k 10 " + std::to_string(timeout.count()) + " " +
           round.CommandLine(program, "\"$d\"") + " </dev/null 2>&1; printf '\\nBalance round " + n +
           " exit %s\\n' $?; rm -rf \"$d\"";
}

bool BalancePlanFolder::Write(const BalancePlan& plan, std::chrono::seconds timeout, std::string& error) const {
    std::error_code ec;
    // This makes the plan folder itself on the way; folders that exist already are no error.
    fs::create_directories(fs::path(folder) / "output", ec);
    if (ec) {
        error = "cannot make the plan folder '" + folder + "': " + ec.message();
        return false;
    }
    json loadouts = json::array();
    for (const BalanceLoadout* l : plan.loadouts) loadouts.push_back(std::string(l->name));
    std::vector<BalanceRound> rounds = plan.Rounds();
    json j = {{"format", kFormat},
              {"program", plan.program},
              {"baseSeed", plan.baseSeed},
              {"roundsEach", plan.roundsEach},
              {"roundSeconds", plan.roundSeconds},
              {"pilot", plan.pilot},
              {"adFillRate", plan.adFillRate},
              {"tuning", plan.tuning},
              {"tuningHash", plan.tuningHash},
              {"loadouts", loadouts},
              {"arenas", plan.arenas},
              {"rounds", rounds.size()}};
    std::string commands;
    // Numbers start at 1, matching the i + 1 that ReadResults looks up.
    for (size_t i = 0; i < rounds.size(); ++i) commands += Command(rounds[i], i + 1, plan.program, timeout) + "\n";
    return WriteFile(fs::path(folder) / "plan.json", j.dump(2) + "\n", error) &&
           WriteFile(fs::path(folder) / "commands.txt", commands, error);
}

std::optional<BalancePlan> BalancePlanFolder::ReadPlan(std::string& error) const {
    fs::path path = fs::path(folder) / "plan.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no plan at '" + path.string() + "' (written by --balance N --balance-plan DIR)";
        return std::nullopt;
    }
    BalancePlan plan;
    // Malformed JSON, missing keys, wrong types and the checks below all end in the one catch,
    // which adds the plan's path to the message.
    try {
        json j = json::parse(in);
        if (j.at("format").get<int>() != kFormat) throw std::runtime_error("a plan of another format");
        plan.program = j.at("program").get<std::string>();
        // The library would take -1 for 2^64 - 1 without a word.
        if (!j.at("baseSeed").is_number_unsigned()) throw std::runtime_error("its base seed is not a whole number");
        plan.baseSeed = j.at("baseSeed").get<uint64_t>();
        plan.roundsEach = j.at("roundsEach").get<int>();
        plan.roundSeconds = j.at("roundSeconds").get<int>();
        plan.pilot = j.at("pilot").get<std::string>();
        // These three keys may be absent and then take the plan's own defaults; a key read with
        // at() is required.
        plan.adFillRate = j.value("adFillRate", -1.0);
        plan.tuning = j.value("tuning", std::string());
        plan.tuningHash = j.value("tuningHash", std::string());
        if (!plan.pilot.empty() && !tools::Pilot::Find(plan.pilot))
            throw std::runtime_error("unknown pilot '" + plan.pilot + "'");
        for (const auto& name : j.at("loadouts")) {
            const BalanceLoadout* l = BalanceLoadout::Find(name.get<std::string>());
            if (!l) throw std::runtime_error("unknown loadout '" + name.get<std::string>() + "'");
            plan.loadouts.push_back(l);
        }
        plan.arenas = j.at("arenas").get<std::vector<int>>();
        if (plan.roundsEach < 1 || plan.loadouts.empty() || plan.arenas.empty())
            throw std::runtime_error("a plan without rounds");
        // Two loadouts, three arenas and ten rounds each must give 60. A plan edited in one place
        // would otherwise shift the numbers, and output would be credited to the wrong rounds.
        if (j.at("rounds").get<size_t>() != plan.Rounds().size())
            throw std::runtime_error("its count of rounds does not match its loadouts, arenas and rounds each");
    } catch (const std::exception& e) {
        error = "the plan '" + path.string() + "' cannot be read: " + e.what();
        return std::nullopt;
    }
    return plan;
}

// Expects the rounds in the plan's order. Fails only when the folder cannot be listed; a round
// without whole output is marked and the others are still read.
bool BalancePlanFolder::ReadResults(std::vector<BalanceRound>& rounds, std::string& error) const {
    fs::path outputs = fs::path(folder) / "output";
    std::error_code ec;
    std::vector<fs::path> files;
    // An error while listing ends the loop and is reported below, as is a folder that does not
    // exist.
    for (fs::directory_iterator it(outputs, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        error = "cannot read the rounds' output in '" + outputs.string() + "': " + ec.message();
        return false;
    }
    // Listing order is unspecified. Sorting makes the same file win each time when two of them
    // hold the same round.
    std::sort(files.begin(), files.end());
    std::map<size_t, Block> blocks;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ReadBlocks(text.str(), blocks);
    }
    for (size_t i = 0; i < rounds.size(); ++i) {
        auto found = blocks.find(i + 1);
        if (found == blocks.end() || !found->second.whole) {
            rounds[i].outcome = BalanceRound::Outcome::NotStarted;
            rounds[i].problem = "no whole output of round " + std::to_string(i + 1) + " in '" + outputs.string() + "'";
            continue;
        }
        const Block& b = found->second;
        // Rebuilds a process result from the text, so that Take can judge the round. The command
        // prints a newline before its exit line: output "a\n" arrives as "a\n\n" and loses one,
        // while "a" arrives as "a\n" and keeps it.
        BalanceProcess p;
        // The command's own trailing newline before the exit line.
        p.output = b.output.ends_with("\n\n") ? b.output.substr(0, b.output.size() - 1) : b.output;
        if (b.code == kTimedOutCode) {
            p.status = BalanceProcess::Status::TimedOut;
        } else if (b.code > 128) {
            // Shells report death by signal n as 128 + n, so 139 means signal 11.
            p.status = BalanceProcess::Status::Signalled;
            p.code = b.code - 128;
        } else {
            p.status = BalanceProcess::Status::Exited;
            p.code = b.code;
        }
        rounds[i].Take(p);
    }
    return true;
}

}  // namespace tools
