// Exiting while a feedback mail is being sent: the send is asked to stop and
// ends unsent, and the process ends with its own exit code and no signal,
// also when a send has to be left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mail/MailAccount.h"
#include "mail/SilentServer.h"
#include "sdk/BackgroundMail.h"
#include "targets/desktop/SmtpFeedbackMail.h"

using namespace mailtest;

namespace {

struct Ending {
    int code = -1;  // -1: not a normal exit
    std::string output;
};

// Starts `count` probes at once, then collects how each ended.
std::vector<Ending> RunProbes(const std::string& args, int count) {
    std::vector<FILE*> running;
    for (int i = 0; i < count; ++i)
        running.push_back(popen(("'" SLOWMO_MAIL_EXIT_PROBE "' " + args + " 2>&1").c_str(), "r"));
    std::vector<Ending> endings;
    for (FILE* probe : running) {
        Ending ending;
        if (!probe) {
            endings.push_back(ending);
            continue;
        }
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, probe)) > 0;) ending.output.append(buffer, n);
        int status = pclose(probe);
        ending.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        endings.push_back(ending);
    }
    return endings;
}

}  // namespace

TEST(MailAtExit, AStalledSendStopsUnsentWhenAsked) {
    SilentServer server;
    sdk::FeedbackMail::Install(std::make_unique<targets::SmtpFeedbackMail>(AccountFor(server.port())));
    sdk::BackgroundMail mail("hello");
    ASSERT_TRUE(server.Accepted());
    EXPECT_EQ(sdk::BackgroundMail::UnderWay(), 1);
    EXPECT_FALSE(mail.Poll()) << "the server has said nothing yet";

    ASSERT_TRUE(sdk::BackgroundMail::StopAll(sdk::BackgroundMail::kExitWait));
    EXPECT_EQ(sdk::BackgroundMail::UnderWay(), 0);
    auto outcome = mail.Poll();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->ok);
    EXPECT_EQ(outcome->error, "Feedback mail not sent: the game closed during the send");
    // Once abandoned, the sender sends nothing more.
    sdk::BackgroundMail later("again");
    ASSERT_TRUE(sdk::BackgroundMail::StopAll(sdk::BackgroundMail::kExitWait));
    ASSERT_TRUE(later.Poll());
    EXPECT_FALSE(later.Poll()->ok);
    sdk::FeedbackMail::Install(nullptr);
}

// The exit used to tear the mail library down under the worker's feet: a
// crash in about one run in ten.
TEST(MailAtExit, TheProcessEndsWithItsOwnCodeWhateverTheSend) {
    SilentServer server;
    // The probe's arguments: the frames it plays after the send, the sender.
    const std::string silent = " silent " + std::to_string(server.port());
    const char* stopped = "still being sent at exit; it is not sent.";
    const struct {
        const char* name;
        std::string args;
        int runs;
        const char* told;  // what the player is told, if anything
    } cases[] = {
        // A hundred exits in all, from the moment the send starts on.
        {"a server that never answers, exit at once", "0" + silent, 30, stopped},
        {"a server that never answers, exit a frame later", "1" + silent, 30, stopped},
        {"a server that never answers, exit five frames later", "5" + silent, 40, stopped},
        {"a send that does not stop when asked is left behind", "5 deaf", 4, "did not stop; it is left unsent."},
        {"no send under way", "5 none", 4, nullptr},
    };
    constexpr int kAtOnce = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ownCode = 0;
        for (int done = 0; done < c.runs; done += kAtOnce) {
            for (const Ending& e : RunProbes(c.args, std::min(kAtOnce, c.runs - done))) {
                ownCode += e.code == 3;
                EXPECT_EQ(e.code, 3) << e.output;
                if (c.told)
                    EXPECT_NE(e.output.find(c.told), std::string::npos) << e.output;
                else
                    EXPECT_EQ(e.output, "");
            }
        }
        EXPECT_EQ(ownCode, c.runs);
    }
}
