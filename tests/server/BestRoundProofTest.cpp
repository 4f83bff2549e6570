// A long session's best round on the real server: the best run's file holds
// only that round, with what the session carried into it, so it stays under
// the server's frame limit however long the player played before it, replays
// to the same score, and is verified and ranked. The whole session's
// recording is over the limit; a round file whose carried state was edited
// does not reach the score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "server/ServerProcess.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace servertest {

namespace {

constexpr const char* kGame = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" SLOWMO_BINARY "' --headless ";
constexpr uint64_t kServerFrames = 36000;  // the server's default limit

std::string TextOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scores of the "Round:" lines of a headless run's output.
std::vector<int64_t> RoundScores(const std::string& output) {
    std::vector<int64_t> scores;
    for (size_t at = output.find("Round: arena "); at != std::string::npos; at = output.find("Round: arena ", at + 1)) {
        int arena = 0;
        long long score = -1;
        if (std::sscanf(output.c_str() + at, "Round: arena %d, score %lld,", &arena, &score) == 2)
            scores.push_back(score);
    }
    return scores;
}

uint64_t FramesOf(const std::string& recording) {
    return uint64_t(std::count(recording.begin(), recording.end(), '\n')) - 1;  // repeat is never written
}

std::string WithRound(const std::string& recording, const std::function<void(json&)>& edit) {
    size_t end = recording.find('\n');
    json header = json::parse(recording.substr(0, end));
    edit(header["round"]);
    return header.dump() + recording.substr(end);
}

struct Session {
    std::vector<int64_t> scores;  // each round's, as the player saw them
    std::string whole;            // the session's own recording
    std::string best;             // best-run.jsonl
};

Session PlaySession(const testsupport::TempFolder& dir, uint64_t seed, uint64_t frames, const std::string& flags) {
    auto run = testsupport::RunCommand(std::string(kGame) + flags + "--autopilot --seed " + std::to_string(seed) +
                                       " --frames " + std::to_string(frames) + " --data-dir '" + dir.path() + "/data'");
    Session s;
    s.scores = RoundScores(run.output);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data/replays"))
        s.whole = TextOf(entry.path());
    s.best = TextOf(dir.path() + "/data/best-run.jsonl");
    return s;
}

// The last round's score of a replay, and its state dump.
std::pair<int64_t, std::string> Replayed(const testsupport::TempFolder& dir, const std::string& recording,
                                         uint64_t frames = 0) {
    std::string file = dir.path() + "/replayed.jsonl", dump = dir.path() + "/replayed.json";
    std::ofstream(file, std::ios::binary) << recording;
    std::filesystem::remove(dump);
    auto run = testsupport::RunCommand(std::string(kGame) + "--replay '" + file + "' --dump-state '" + dump + "'" +
                                       (frames ? " --frames " + std::to_string(frames) : std::string()));
    std::vector<int64_t> scores = RoundScores(run.output);
    return {scores.empty() ? -1 : scores.back(), TextOf(dump)};
}

}  // namespace

TEST(BestRoundProof, ALongSessionsBestRoundIsShortReplaysToItsScoreAndIsRanked) {
    // A digit of a word past the generator's first (whose low bits never
    // reach a draw).
    auto editRandom = [](json& round) {
        std::string state = round["random"];
        size_t digit = state.find_first_of("0123456789", state.find(' ', 40));
        state[digit] = state[digit] == '1' ? '2' : '1';
        round["random"] = state;
    };
    struct Case {
        uint64_t seed;
        uint64_t frames;
        const char* flags;
        const char* edited;  // the carried state a forger changes
        std::function<void(json&)> edit;
    };
    const Case cases[] = {
        // Arena 2; the best is the 15th round, begun after 41,062 frames.
        {14, 50000, "", "the random generator's state", editRandom},
        // Arena 1, where contacts meet in the order the physics pool hands out ids.
        // A new world's order in place of the session's, as a round started
        // in a fresh process would have it.
        {9, 60000, "", "the physics pool's order",
         [](json& round) {
             int64_t nodes = 0;
             for (const json& run : round["physics"]["nodes"]) nodes += run[1].get<int64_t>();
             round["physics"]["nodes"] = json::array({json::array({0, nodes})});
         }},
        // With adverts that fill half their loads: the network's loads
        // under way and its draws are carried too.
        {3, 50000, "--ad-fill-rate 0.5 ", "the random generator's state",
         [&](json& round) {
             ASSERT_TRUE(round.contains("ads"));
             editRandom(round);
         }},
    };
    testsupport::TempFolder serverDir("slowmo-best-round-server");
    ServerProcess server(serverDir.path() + "/data", {"--max-recording", "4194304", "--workers", "2"});
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        testsupport::TempFolder dir("slowmo-best-round");
        Session s = PlaySession(dir, c.seed, c.frames, c.flags);
        ASSERT_GE(s.scores.size(), 4u);
        // The last round is cut off by the frame count before its results.
        int64_t best = *std::max_element(s.scores.begin(), s.scores.end() - 1);
        ASSERT_GT(FramesOf(s.whole), kServerFrames) << "the session is longer than the server takes";

        json header = json::parse(s.best.substr(0, s.best.find('\n')));
        ASSERT_TRUE(header.contains("round")) << header.dump();
        uint64_t start = header["round"]["frame"];
        EXPECT_GT(start, kServerFrames / 2) << "the best round comes late in the session";
        EXPECT_LT(FramesOf(s.best), kServerFrames);
        EXPECT_LT(s.best.size(), s.whole.size() / 3);

        // The round alone ends as the session did at that round's end.
        uint64_t end = start + FramesOf(s.best);
        auto [roundScore, roundDump] = Replayed(dir, s.best);
        auto [wholeScore, wholeDump] = Replayed(dir, s.whole, end);
        EXPECT_EQ(roundScore, best);
        EXPECT_EQ(wholeScore, best);
        EXPECT_FALSE(roundDump.empty());
        EXPECT_EQ(roundDump, wholeDump);

        std::string edited = WithRound(s.best, c.edit);
        EXPECT_NE(Replayed(dir, edited).first, best) << c.edited << " edited";

        std::string secret = Secret(int(c.seed) + 700);
        server.SignIn(secret);
        Answer whole = server.Report(secret, best, s.whole);
        ASSERT_EQ(whole.status, 202) << whole.body.dump();
        json wholeVerdict = server.AwaitVerdict(secret, whole.body["report"]);
        EXPECT_EQ(wholeVerdict["status"], "refused") << "the whole session: " << wholeVerdict.dump();
        EXPECT_NE(wholeVerdict.value("reason", "").find("frames"), std::string::npos) << wholeVerdict.dump();

        Answer forged = server.Report(secret, best, edited);
        ASSERT_EQ(forged.status, 202) << forged.body.dump();
        EXPECT_EQ(server.AwaitVerdict(secret, forged.body["report"])["status"], "refused") << c.edited << " edited";

        Answer report = server.Report(secret, best, s.best);
        ASSERT_EQ(report.status, 202) << report.body.dump();
        json verdict = server.AwaitVerdict(secret, report.body["report"]);
        EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
        Answer me = server.Call("GET", "/api/v1/board/me?period=all", {}, secret);
        EXPECT_EQ(me.body["you"]["score"], best) << me.body.dump();
        EXPECT_GE(me.body["you"].value("rank", int64_t(0)), 1) << me.body.dump();
    }
}

}  // namespace servertest
