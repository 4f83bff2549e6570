// The feedback screen's send button over SMTP to a real server.
#include <gtest/gtest.h>

#include "mail/MailAccount.h"
#include "mail/SilentServer.h"
#include "mail/SmtpTestServer.h"
#include "menu/MenuFixture.h"
#include "sdk/BackgroundMail.h"
#include "targets/desktop/SmtpFeedbackMail.h"

using namespace mailtest;

namespace {

// Adds the clean-up that sending needs to the menu fixture. The destructor runs after each test,
// also when an ASSERT ended it early, so no send or installed sender reaches the next test.
class MenuMail : public menutest::MenuTest {
protected:
    ~MenuMail() override {
        // As at exit: no worker is left unjoined.
        sdk::BackgroundMail::StopAll(sdk::BackgroundMail::kExitWait);
        // Comes after StopAll, so the sends are asked to stop while their sender is still
        // installed.
        sdk::FeedbackMail::Install(nullptr);
    }
};

TEST_F(MenuMail, SendMailShowsTheOutcome) {
    struct Case {
        const char* name;
        std::string body;
        std::string password;
        // The expected numbers of connections and delivered mails differ for the refused login: it
        // connects once and delivers nothing.
        size_t connections;
        size_t mails;
        const char* shown;
        const char* logged;  // a part of the one log line, or none
    };
    const Case cases[] = {
        {"an empty message touches nothing and plays no click", "", kPassword, 0, 0,
         "Please write a message in body field.", nullptr},
        {"a message is delivered", "Größe ✓", kPassword, 1, 1, "Thank  you  for  feedback.", nullptr},
        {"a refused login is logged once and shown", "hello", "wrong horse 17", 1, 0,
         "There is an error. We will fix it as soon as possible!", "Login denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case lets the counts below start from zero.
        SmtpTestServer server(SmtpTestServer::Security::Starttls, kSender, kPassword);
        Launch();
        sdk::FeedbackMail::Install(std::make_unique<targets::SmtpFeedbackMail>(AccountFor(server.port(), c.password)));
        scene.menu->Bug();
        scene.bodyText->text = c.body;
        // Taken after the feedback screen is opened, so only clicks from the send itself are
        // counted.
        size_t clicks = Clicks();
        engine::Log::Capture log;

        ASSERT_TRUE(SendMailAndWait());

        EXPECT_EQ(server.CountEvents("CONNECT"), c.connections);
        auto mails = server.Mails();
        ASSERT_EQ(mails.size(), c.mails);
        if (c.mails) {
            // Guarded because the list is empty when no mail is expected.
            EXPECT_EQ(mails[0].body, AsReceived(c.body));
        }
        EXPECT_EQ(Clicks(), clicks + (c.body.empty() ? 0 : 1));
        EXPECT_EQ(scene.thanksText->text(), c.shown);
        // The typed text stays in the field after a failure and also after a success.
        EXPECT_EQ(scene.bodyText->text, c.body);
        if (!c.logged) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        // The refused password must not appear in the line that reports the refusal.
        EXPECT_EQ(log.lines()[0].find(c.password), std::string::npos) << log.lines()[0];
    }
}

}  // namespace

// The send used to hold the frame for as long as the server kept silent.
TEST_F(MenuMail, AServerThatNeverAnswersHoldsUpNoFrame) {
    SilentServer server;
    Launch();
    sdk::FeedbackMail::Install(std::make_unique<targets::SmtpFeedbackMail>(AccountFor(server.port())));
    scene.menu->Bug();
    scene.bodyText->text = "hello";
    engine::Log::Capture log;

    // Pressed directly and not through SendMailAndWait, so that the screen can be looked at while
    // the send is still under way.
    scene.menu->SendMail();
    EXPECT_EQ(scene.thanksText->text(), "Sending...") << "the press came back before the server answered";
    // Makes sure the connection is open before the frames run; otherwise they could pass before
    // the send had reached the server.
    ASSERT_TRUE(server.Accepted());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(scene.thanksText->text(), "Sending...");

    // Closing the connection is what ends the send, and it ends as a failure.
    server.Close();
    scene.thanksText->SetText("Sending...");
    ASSERT_TRUE(SendMailAndWait());
    EXPECT_EQ(scene.thanksText->text(), "There is an error. We will fix it as soon as possible!");
    // The capture has run since before the first press, so one line is allowed for the whole
    // exchange.
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
}
