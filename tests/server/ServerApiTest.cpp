// The server as a real process on 127.0.0.1: accounts, names, a real round
// reported, verified and ranked, forged reports refused, malformed requests.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {

namespace {

// Tests against one server process that lives as long as the suite. Accounts, reports and board
// rows therefore carry over from one test to the next, and each test signs in with a secret number
// of its own to keep its account apart. A new test needs an unused number, and must not expect an
// empty board.
class ServerApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("slowmo-server-api");
        // The limits are part of the tests. A recording may hold 524288 bytes and a body 1048576,
        // so a request can break the first limit without reaching the second. The report rate is
        // set high so that the many reports sent here do not run into it.
        server_ = new ServerProcess(folder_->path() + "/data", {"--max-body", "1048576", "--max-recording", "524288",
                                                                "--rate-reports", "1000", "--workers", "2"});
    }
    static void TearDownTestSuite() {
        // The server goes first, because its data lies inside the folder.
        delete server_;
        delete folder_;
    }
    // The test library builds a new fixture object for each test, so what is shared between tests
    // has to be static.
    static testsupport::TempFolder* folder_;
    static ServerProcess* server_;
};
testsupport::TempFolder* ServerApi::folder_ = nullptr;
ServerProcess* ServerApi::server_ = nullptr;

// The recording with its header changed by `edit`.
std::string WithHeader(const std::string& recording, const std::function<void(json&)>& edit) {
    // The header is the first line. The rest is appended from its newline on, so the frames keep
    // their exact bytes. A recording without a newline would make the last substr throw.
    size_t end = recording.find('\n');
    json header = json::parse(recording.substr(0, end));
    edit(header);
    return header.dump() + recording.substr(end);
}

// The recording with frame lines from `from` on changed by `edit`.
std::string WithFrames(const std::string& recording, size_t from, const std::function<std::string(json&)>& edit) {
    std::istringstream lines(recording);
    std::string out, line;
    // Counts lines from the header, which is 0, so `from` is a line number and frame lines start
    // at 1.
    for (size_t n = 0; std::getline(lines, line); ++n) {
        // The header is passed through untouched even when `from` is 0.
        if (n > 0 && n >= from) {
            json frame = json::parse(line);
            line = edit(frame);
        }
        // An edit that returns an empty string removes its line, which is how a recording is cut
        // short. Blank lines before `from` are dropped too.
        if (!line.empty()) out += line + "\n";
    }
    return out;
}

}  // namespace

// Signing in doubles as registration: 201 when the secret is new, 200 with the same account when
// it is known.
TEST_F(ServerApi, SignInMakesAnAccountOnceAndKnowsItAgain) {
    std::string secret = Secret(100);
    Answer first = server_->Call("POST", "/api/v1/sign-in", json{{"secret", secret}}.dump());
    Answer again = server_->Call("POST", "/api/v1/sign-in", json{{"secret", secret}}.dump());
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(first.body["account"], again.body["account"]);
    EXPECT_FALSE(again.body["created"].get<bool>());
    EXPECT_EQ(server_->Call("GET", "/api/v1/board/me", {}, Secret(101)).status, 401) << "an unknown secret";
    EXPECT_EQ(server_->Call("GET", "/api/v1/board/me").status, 401) << "no secret";
    // This request is wrong in two ways, and the answer shows that the account is looked up before
    // the query is read. The next one has a known secret, so its bad query is what gets reported.
    EXPECT_EQ(server_->Call("GET", "/api/v1/board/me?period=year", {}, Secret(101)).status, 401)
        << "an unknown secret is told before a bad query";
    EXPECT_EQ(server_->Call("GET", "/api/v1/board/me?around=99", {}, secret).status, 400);
    // The secret never reaches the log.
    EXPECT_EQ(server_->Log().find(secret), std::string::npos);
}

TEST_F(ServerApi, NamesAreCheckedBeforeAnyoneSeesThem) {
    std::string secret = Secret(110);
    server_->SignIn(secret);
    struct Case {
        std::string name;
        int status;
    };
    // The accepted names come first on purpose: the check at the end expects the second of them to
    // have outlived all the refusals after it.
    const Case cases[] = {
        {"Ada", 200},
        {"Zoë the 2nd", 200},
        {"", 422},
        {std::string(21, 'x'), 422},
        {"bell\a", 422},
        {"tab\there", 422},
        {" Ada", 422},
        {"Ada ", 422},
        {"\u202Eevil", 422},  // turns the text around
        {"zero\u200Bwidth", 422},
    };
    for (const Case& c : cases) {
        Answer a = server_->Call("PUT", "/api/v1/name", json{{"name", c.name}}.dump(), secret);
        EXPECT_EQ(a.status, c.status) << c.name;
        if (c.status != 200) {
            // A refusal has to carry words for the player, not just a status.
            EXPECT_FALSE(a.body.value("error", "").empty()) << c.name;
        }
    }
    // Bytes that are not UTF-8 are refused before the name is looked at.
    Answer raw = server_->Call("PUT", "/api/v1/name", "{\"name\":\"\xff\xfe\"}", secret);
    // 400 means the body could not be read, while 422 above means it was read and the name turned
    // down. The body is written by hand because the JSON library throws when asked to dump invalid
    // UTF-8.
    EXPECT_EQ(raw.status, 400);
    Answer me = server_->Call("POST", "/api/v1/sign-in", json{{"secret", secret}}.dump());
    EXPECT_EQ(me.body["name"], "Zoë the 2nd") << "the last accepted name stays";
}

TEST_F(ServerApi, ARealRoundIsVerifiedAndRanked) {
    const RealRound& round = TheRealRound();
    // The score stays -1 when the game printed no round line, so this stops the test before it
    // reports a round that never happened.
    ASSERT_GT(round.score, 0);
    std::string secret = Secret(120);
    server_->SignIn(secret);
    server_->Call("PUT", "/api/v1/name", json{{"name", "Autopilot"}}.dump(), secret);

    Answer report = server_->Report(secret, round.score, round.recording);
    // 202 only says that the report was taken. The verdict comes later from the replay, so it has
    // to be awaited before the board is read.
    ASSERT_EQ(report.status, 202) << report.body.dump();
    EXPECT_EQ(report.body["status"], "pending");
    json verdict = server_->AwaitVerdict(secret, report.body["report"]);
    EXPECT_EQ(verdict["status"], "verified") << verdict.dump();

    // A round verified just now counts for the current week as well as for all time.
    for (const char* period : {"all", "week"}) {
        Answer me = server_->Call("GET", std::string("/api/v1/board/me?period=") + period, {}, secret);
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.body["you"]["score"], round.score) << period;
        EXPECT_EQ(me.body["you"]["name"], "Autopilot") << period;
        Answer top = server_->Call("GET", std::string("/api/v1/board?top=100&period=") + period);
        // Name and rank have to match in the same row, so the public board and the account's own
        // view agree.
        bool listed = false;
        for (const json& e : top.body["entries"])
            listed = listed || (e["name"] == "Autopilot" && e["rank"] == me.body["you"]["rank"]);
        EXPECT_TRUE(listed) << top.body.dump();
    }
    EXPECT_NE(server_->Log().find("verdict=verified"), std::string::npos);
}

TEST_F(ServerApi, ForgedReportsAreRefusedAndLeaveTheBoardAsItWas) {
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 0);
    std::string secret = Secret(130);
    server_->SignIn(secret);
    std::string lines = round.recording;
    // Whether the round's header names a simulation decides which refusal to expect from the two
    // cases that pose as another build.
    bool numbered = json::parse(lines.substr(0, lines.find('\n'))).contains("simulation");
    size_t frames = size_t(std::count(lines.begin(), lines.end(), '\n'));
    struct Case {
        const char* what;
        int64_t score;
        std::string recording;
        const char* reason;  // words the refusal holds
    };
    // Each case spoils one thing about a round that would otherwise verify, and names words that
    // belong to that check, so a refusal for some other reason fails the test. The NUL case gives
    // its length, 9, to keep the byte and the newline after it.
    const Case cases[] = {
        {"a score never reached", round.score + 1, lines, "no round of the replay reaches"},
        {"cut short", round.score, WithFrames(lines, frames / 3, [](json&) { return std::string(); }),
         "no round of the replay reaches"},
        {"sticks let go", round.score,
         WithFrames(lines, 40,
                    [](json& f) {
                        // Only sticks the frame already mentions are set to zero; none are added.
                        if (f.contains("l")) f["l"] = {0, 0};
                        if (f.contains("r")) f["r"] = {0, 0};
                        return f.dump();
                    }),
         "no round of the replay reaches"},
        // Another build: a game that numbers its simulations is told apart by
        // that number, one that does not by its version.
        {"another version", round.score,
         WithHeader(lines,
                    [](json& h) {
                        h["version"] = "0.0.1";
                        // The number is changed only where there is one: adding it to a header
                        // without one would test a different refusal.
                        if (h.contains("simulation")) h["simulation"] = h["simulation"].get<int64_t>() + 1;
                    }),
         numbered ? "another simulation" : "version 0.0.1"},
        {"a changed tuning", round.score, WithHeader(lines, [](json& h) { h["tuning"] = "00"; }),
         numbered ? "another tuning" : "does not tell"},
        {"a store over the health budget", round.score,
         WithHeader(lines,
                    [](json& h) {
                        // Replaces the whole store, so the case does not depend on what the round
                        // started with.
                        h["store"] = {{"doubleJump", 1}, {"regen", 1},    {"CurrentBullet", "explosionBullet"},
                                      {"NewPlayer", 1},  {"Debuging", 1}, {"shop", 50}};
                    }),
         "health"},
        {"an unknown store key", round.score,
         WithHeader(lines,
                    [](json& h) {
                        h["store"] = {{"GodMode", 1}};
                    }),
         "unknown key"},
        {"a weapon never bought", round.score,
         WithHeader(lines,
                    [](json& h) {
                        // Slot 3 is held, but no Weapon3 entry says it was bought.
                        h["store"] = {{"WeaponID", 3}};
                    }),
         "never bought"},
        {"a billion frames", round.score, lines + "{\"repeat\":100000000}\n", "frames"},
        {"a NUL byte", round.score, lines + std::string("{\"f\":1}\0\n", 9), "NUL"},
        {"a deep line", round.score, lines + std::string(50, '[') + std::string(50, ']') + "\n", "deeper"},
        {"a frame the game refuses", round.score, lines + "{\"l\":[7,7]}\n", "replay"},
    };
    // Earlier tests may have left rows, so the board is compared with this copy and not with an
    // empty one.
    json before = server_->Call("GET", "/api/v1/board?top=100").body["entries"];
    for (const Case& c : cases) {
        Answer report = server_->Report(secret, c.score, c.recording);
        // Even a forged report is taken with 202; the refusal shows up only in its verdict.
        ASSERT_EQ(report.status, 202) << c.what << ": " << report.body.dump();
        // Waiting for each verdict also means that no report is still undecided when the board is
        // compared at the end.
        json verdict = server_->AwaitVerdict(secret, report.body["report"]);
        EXPECT_EQ(verdict["status"], "refused") << c.what;
        EXPECT_NE(verdict.value("reason", "").find(c.reason), std::string::npos) << c.what << ": " << verdict.dump();
    }
    EXPECT_EQ(server_->Call("GET", "/api/v1/board?top=100").body["entries"], before);
    // An account whose reports were all refused has no row of its own.
    EXPECT_TRUE(server_->Call("GET", "/api/v1/board/me", {}, secret).body["you"].is_null());
}

// Every start of the game sends its best run again, and a report whose 202
// was lost (a 503 as the database went away) is sent again later: the same
// recording from the same account is the report it was, as it now stands,
// replayed once. A refused one stays refused; copies sent at once make one.
TEST_F(ServerApi, ARecordingSentAgainIsTheSameReportReplayedOnce) {
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 0);
    std::string secret = Secret(150);
    server_->SignIn(secret);
    auto replays = [&](int64_t id) {
        // The space after the number keeps report 1 from also matching report 12.
        std::string log = server_->Log(), line = "verify report=" + std::to_string(id) + " ";
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };

    Answer first = server_->Report(secret, round.score, round.recording);
    ASSERT_EQ(first.status, 202) << first.body.dump();
    // Another account in this suite may have sent these same bytes already. That does not make
    // this one a repeat, as reports are matched within an account.
    EXPECT_FALSE(first.body.contains("repeated"));
    int64_t id = first.body["report"];
    ASSERT_EQ(server_->AwaitVerdict(secret, id)["status"], "verified");
    Answer again = server_->Report(secret, round.score, round.recording);
    ASSERT_EQ(again.status, 202) << again.body.dump();
    EXPECT_EQ(again.body["report"], id);
    EXPECT_EQ(again.body["status"], "verified");
    EXPECT_EQ(again.body.value("repeated", false), true);

    // The extra newline makes this a different recording. Sent with the original bytes, it would
    // only bring back the verified report.
    std::string forged = CopyOfRun(round.recording, 1);
    Answer refused = server_->Report(secret, round.score + 1, forged);
    ASSERT_EQ(refused.status, 202) << refused.body.dump();
    int64_t refusedId = refused.body["report"];
    json verdict = server_->AwaitVerdict(secret, refusedId);
    ASSERT_EQ(verdict["status"], "refused");
    Answer refusedAgain = server_->Report(secret, round.score + 1, forged);
    EXPECT_EQ(refusedAgain.body["report"], refusedId);
    EXPECT_EQ(refusedAgain.body["status"], "refused");
    // The stored reason comes back with the repeat, without another replay.
    EXPECT_EQ(refusedAgain.body["reason"], verdict["reason"]);

    // Two blank lines set this copy apart from both recordings sent before.
    std::string copy = CopyOfRun(round.recording, 2);
    // Sized before the threads start, so the elements never move. Each thread writes only its own
    // element and no lock is needed.
    std::vector<Answer> atOnce(4);
    std::vector<std::thread> senders;
    for (Answer& a : atOnce) senders.emplace_back([&, &a = a] { a = server_->Report(secret, round.score, copy); });
    // The answers may be read only after every sender has finished.
    for (auto& t : senders) t.join();
    std::set<int64_t> copyIds;
    for (const Answer& a : atOnce) {
        EXPECT_EQ(a.status, 202) << a.body.dump();
        // An answer without a report number is passed over here; its status has already been
        // checked above.
        if (a.body.is_object() && a.body.contains("report")) copyIds.insert(a.body["report"].get<int64_t>());
    }
    // Has to stop the test on failure, because the next line reads the first element of the set.
    ASSERT_EQ(copyIds.size(), 1u) << "copies sent at once made more than one report";
    int64_t copyId = *copyIds.begin();
    EXPECT_NE(copyId, id) << "another recording is another report";
    EXPECT_EQ(server_->AwaitVerdict(secret, copyId)["status"], "verified");

    // Once the queue is empty every replay has been logged.
    for (int i = 0; i < 500 && server_->Call("GET", "/api/v1/metrics").body["queue"]["pending"] != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The log line may trail the empty queue a little, so this waits up to about a second more for
    // it.
    for (int i = 0; i < 100 && replays(copyId) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Counted only after the queue has drained, so that a second replay caused by one of the
    // repeats would show up as 2.
    EXPECT_EQ(replays(id), 1u);
    EXPECT_EQ(replays(refusedId), 1u);
    EXPECT_EQ(replays(copyId), 1u);
    std::set<int64_t> listed;
    Answer me = server_->Call("GET", "/api/v1/board/me", {}, secret);
    for (const json& r : me.body["reports"]) listed.insert(r["report"].get<int64_t>());
    EXPECT_EQ(listed, (std::set<int64_t>{id, refusedId, copyId})) << "one report each: " << me.body.dump();
}

TEST_F(ServerApi, MalformedRequestsAreRefusedWithAReason) {
    std::string secret = Secret(140);
    server_->SignIn(secret);
    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    // The 600000-character recording is over the recording limit but fits in the body limit, so it
    // gets 400. The body of 1100000 spaces is over the body limit and gets 413. The score
    // 4294967296 is 2 to the power 32, which would become 0 if cut down to 32 bits.
    const Case cases[] = {
        {"not JSON", "POST", "/api/v1/scores", "{score: 1", 400},
        {"an array", "POST", "/api/v1/scores", "[1,2]", 400},
        {"too deep", "POST", "/api/v1/scores", std::string(20, '[') + std::string(20, ']'), 400},
        {"an unknown field", "POST", "/api/v1/scores", R"({"score":1,"recording":"","cheat":true})", 400},
        {"a missing field", "POST", "/api/v1/scores", R"({"score":1})", 400},
        {"a score as text", "POST", "/api/v1/scores", R"({"score":"1","recording":""})", 400},
        {"a negative score", "POST", "/api/v1/scores", R"({"score":-1,"recording":""})", 400},
        {"a score past 32 bits", "POST", "/api/v1/scores", R"({"score":4294967296,"recording":""})", 400},
        {"a fractional score", "POST", "/api/v1/scores", R"({"score":1.5,"recording":""})", 400},
        {"a recording as a number", "POST", "/api/v1/scores", R"({"score":1,"recording":5})", 400},
        {"a recording too large", "POST", "/api/v1/scores",
         json{{"score", 1}, {"recording", std::string(600000, 'x')}}.dump(), 400},
        {"a body too large", "POST", "/api/v1/scores", std::string(1100000, ' '), 413},
        {"a short secret", "POST", "/api/v1/sign-in", R"({"secret":"abc"})", 400},
        {"a secret in capitals", "POST", "/api/v1/sign-in", R"({"secret":"0123456789ABCDEF0123456789ABCDEF"})", 400},
        {"a name as a number", "PUT", "/api/v1/name", R"({"name":7})", 400},
        {"an unknown period", "GET", "/api/v1/board?period=year", "", 400},
        {"too many rows", "GET", "/api/v1/board?top=1000", "", 400},
        {"rows as text", "GET", "/api/v1/board?top=ten", "", 400},
        {"no such endpoint", "GET", "/api/v1/cheats", "", 404},
    };
    for (const Case& c : cases) {
        // The valid secret goes along with each request, so a 401 cannot hide the refusal being
        // tested.
        Answer a = server_->Call(c.method, c.path, c.body, secret);
        EXPECT_EQ(a.status, c.status) << c.what;
        // The type is checked first because reading a value by key throws on anything but an
        // object.
        EXPECT_TRUE(a.body.is_object() && !a.body.value("error", "").empty()) << c.what << ": " << a.body.dump();
    }
    // After all these refusals the server still has to answer normally.
    EXPECT_EQ(server_->Call("GET", "/api/v1/health").status, 200);
}

TEST_F(ServerApi, MetricsCountRequestsAndVerifications) {
    Answer metrics = server_->Call("GET", "/api/v1/metrics");
    ASSERT_EQ(metrics.status, 200);
    EXPECT_GT(metrics.body["requests"]["total"].get<int64_t>(), 0);
    // The test of repeated recordings polls this number until it is 0. If it were missing, the
    // comparison would never match and that loop would run to its limit.
    EXPECT_TRUE(metrics.body["queue"]["pending"].is_number_integer());
    // Only the type is checked, as the time itself depends on the machine.
    EXPECT_TRUE(metrics.body["verifications"]["p50Ms"].is_number());
}

}  // namespace servertest
