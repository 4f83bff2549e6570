/*
 * Keeps the best scores and their days in maps by leaderboard and user, loaded once by the
 * constructor and written out whole whenever a best improves. Answers to callers are queued in
 * pending_ and run by DispatchPending. Signing in takes effect there too, so a score reported
 * between SignIn and the next dispatch still fails.
 */
#include "sdk/simulated/LocalGameServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/FileText.h"
#include "engine/core/Log.h"

namespace sdk {

namespace fs = std::filesystem;

namespace {

// Save writes this number and Parse demands it, so raising it makes Parse refuse the files already
// written.
constexpr int kFormat = 1;
constexpr const char* kFileName = "leaderboard.json";

// A variable that is set but empty gives the fallback too.
std::string EnvOr(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

struct FileContents {
    std::map<std::string, std::map<std::string, int64_t>> scores;
    std::map<std::string, std::map<std::string, std::string>> dates;
};

// The scores of a file in the expected shape; nothing for any other content.
// The days are only shown, so one of the wrong kind is dropped on its own.
std::optional<FileContents> Parse(const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto format = doc.find("format");
    auto scores = doc.find("scores");
    if (format == doc.end() || *format != kFormat || scores == doc.end() || !scores->is_object()) return std::nullopt;
    FileContents out;
    for (auto& [board, users] : scores->items()) {
        if (!users.is_object()) return std::nullopt;
        for (auto& [user, best] : users.items()) {
            // One bad score refuses the whole file, so Load sets it aside instead of a later Save
            // writing back only part of it.
            if (!best.is_number_integer()) return std::nullopt;
            // Unsigned numbers pass the integer test as well; 9223372036854775808, one above the
            // maximum, would turn negative in the conversion below.
            if (best.is_number_unsigned() && best.get<uint64_t>() > uint64_t(INT64_MAX)) return std::nullopt;
            out.scores[board][user] = best.get<int64_t>();
        }
    }
    if (auto dates = doc.find("dates"); dates != doc.end() && dates->is_object())
        for (auto& [board, users] : dates->items())
            if (users.is_object())
                for (auto& [user, day] : users.items())
                    if (day.is_string()) out.dates[board][user] = day.get<std::string>();
    return out;
}

// Today in local time, "YYYY-MM-DD".
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    // When the local time cannot be had the text stays empty, which stands for an unknown day.
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// True only when every byte was written and both fsync and close succeeded. Save renames the file
// into place after that, so the new name never points at data that has not been flushed.
bool WriteDurably(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Interrupted by a signal before anything was written: try the same bytes again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        // A write may take only part of the text; the next one goes on from here.
        done += size_t(n);
    }
    bool ok = ::fsync(fd) == 0;
    // The close stands first so that it also runs when fsync failed.
    return ::close(fd) == 0 && ok;
}

}  // namespace

LocalGameServices::LocalGameServices(Settings settings)
    : user_(settings.userName.empty() ? EnvOr("USER", "player") : settings.userName),
      leaderboardId_(std::move(settings.leaderboardId)) {
    // Without a data folder path_ stays empty, which turns Load and Save into no-ops.
    if (!settings.dataFolder.empty()) path_ = (fs::path(settings.dataFolder) / kFileName).string();
    Load();
}

void LocalGameServices::SignIn(Completion done) {
    // A local user always signs in, but like any provider it answers later.
    pending_.push_back([this, done = std::move(done)] {
        signedIn_ = true;
        if (done) done(true);
    });
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId, Completion done) {
    if (!signedIn_) {
        Later(std::move(done), false);
        return;
    }
    auto& users = scores_[leaderboardId];
    auto best = users.find(user_);
    bool ok = true;
    // A user's first score counts whatever its value, even zero or below. After that only a higher
    // one does: with a best of 500, another 500 keeps the earlier day, writes no file and still
    // reports success.
    if (best == users.end() || score > best->second) {
        users[user_] = score;
        dates_[leaderboardId][user_] = Today();
        // If saving fails the new best stays in memory and the completion gets false.
        ok = Save();
    }
    Later(std::move(done), ok);
}

void LocalGameServices::ShowLeaderboardScreen() {
    if (!signedIn_ || screen()) return;
    if (!screenEngine_) {
        engine::Log::Write("Leaderboard screen: there is no window to show it in.");
        return;
    }
    LeaderboardScreen& screen = LeaderboardScreen::Open(*screenEngine_,
                                                        TopScores(leaderboardId_, LeaderboardScreen::kRowCount));
    // Held as a Ref because the screen belongs to its scene object, not to this provider; screen()
    // checks it for null.
    screen_ = screen.RefTo(&screen);
}

LeaderboardScreen* LocalGameServices::screen() const {
    LeaderboardScreen* s = screen_.get();
    // A closed screen counts as gone even while the Ref still finds it, so another can be opened
    // at once.
    return s && !s->closed() ? s : nullptr;
}

std::vector<LeaderboardScreen::Row> LocalGameServices::TopScores(const std::string& leaderboardId, size_t count) const {
    std::vector<LeaderboardScreen::Row> rows;
    auto board = scores_.find(leaderboardId);
    if (board == scores_.end()) return rows;
    auto days = dates_.find(leaderboardId);
    for (auto& [user, best] : board->second) {
        std::string day;
        if (days != dates_.end())
            if (auto d = days->second.find(user); d != days->second.end()) day = d->second;
        rows.push_back({user, best, std::move(day)});
    }
    // An unknown day sorts after every known one.
    auto dayKey = [](const std::string& d) { return d.empty() ? std::string("~") : d; };
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.date != b.date) return dayKey(a.date) < dayKey(b.date);
        // Names are unique within a board, being map keys, so this last test leaves no ties.
        return a.name < b.name;
    });
    // Cut only after sorting, since the map's order is by name and not by score.
    if (rows.size() > count) rows.resize(count);
    return rows;
}

void LocalGameServices::DispatchPending() {
    // Completions queued by these completions wait for the next dispatch.
    auto due = std::move(pending_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly. The loop runs
    // over `due` because a completion may add to pending_, which could invalidate iterators into
    // it.
    pending_.clear();
    for (auto& event : due) event();
}

std::optional<int64_t> LocalGameServices::BestScore(const std::string& leaderboardId, const std::string& user) const {
    auto board = scores_.find(leaderboardId);
    if (board == scores_.end()) return std::nullopt;
    auto best = board->second.find(user);
    if (best == board->second.end()) return std::nullopt;
    return best->second;
}

void LocalGameServices::Later(Completion done, bool success) {
    // Without a completion there is nobody to tell, so nothing is queued.
    if (done) pending_.push_back([done = std::move(done), success] { done(success); });
}

void LocalGameServices::Load() {
    if (path_.empty()) return;
    std::optional<std::string> text = engine::ReadFileText(path_);
    if (!text) return;  // no scores yet
    // Parse builds its result apart from the members, so a refused file leaves both maps empty and
    // the game starts with no scores.
    if (auto parsed = Parse(*text)) {
        scores_ = std::move(parsed->scores);
        dates_ = std::move(parsed->dates);
        return;
    }
    // The time in seconds keeps files set aside at different moments from replacing one another.
    std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    fs::rename(path_, aside, ec);
    engine::Log::Write(ec ? "Leaderboard file " + path_ + " is unreadable and could not be moved aside: " + ec.message()
                          : "Leaderboard file " + path_ + " is unreadable; moved aside to " + aside);
}

bool LocalGameServices::Save() const {
    if (path_.empty()) return true;
    // "scores" is written even when empty, because Parse refuses a file without it.
    nlohmann::json doc{{"format", kFormat}, {"scores", nlohmann::json::object()}};
    for (auto& [board, users] : scores_)
        for (auto& [user, best] : users) doc["scores"][board][user] = best;
    if (!dates_.empty()) doc["dates"] = dates_;
    std::error_code ec;
    // The error is not checked here: if the folder is missing, opening the temporary file below
    // fails and is reported.
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Next to the real file, hence on the same file system, where a rename can replace the old
    // file in one step.
    std::string temp = path_ + ".tmp";
    if (!WriteDurably(temp, doc.dump(2) + "\n")) {
        engine::Log::Write("Leaderboard file " + temp + " could not be written: " + std::strerror(errno));
        return false;
    }
    // Reached only after a complete write, so a failure before this leaves the previous file as it
    // was.
    fs::rename(temp, path_, ec);
    if (ec) {
        engine::Log::Write("Leaderboard file " + path_ + " could not be replaced: " + ec.message());
        return false;
    }
    return true;
}

}  // namespace sdk
