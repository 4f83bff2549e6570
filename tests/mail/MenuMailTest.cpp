// The feedback screen's send button over SMTP to a real server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "mail/MailAccount.h"
#include "mail/SmtpTestServer.h"
#include "menu/MenuFixture.h"
#include "targets/desktop/SmtpFeedbackMail.h"

using namespace mailtest;

namespace {

class MenuMail : public menutest::MenuTest {
protected:
    // The installed sender outlasts the test body, so it is taken out here; otherwise a later test
    // could send through an account whose server is gone.
    ~MenuMail() override { FeedbackMail::Install(nullptr); }
};

TEST_F(MenuMail, SendMailShowsTheOutcome) {
    struct Case {
        const char* name;
        std::string body;
        std::string password;
        // Connections and mails are counted apart because a refused login connects but delivers
        // nothing: 1 and 0.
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
        // A new server for each case starts the event log and the mails from nothing, so the
        // counts need no offset.
        SmtpTestServer server(SmtpTestServer::Security::Starttls, kSender, kPassword);
        Launch();
        FeedbackMail::Install(std::make_unique<SmtpFeedbackMail>(AccountFor(server.port(), c.password)));
        scene.menu->Bug();
        scene.bodyText->text = c.body;
        // Read after the screen is opened, so that only clicks from the send button are counted
        // below.
        size_t clicks = Clicks();
        engine::Log::Capture log;

        ASSERT_TRUE(SendMailAndWait());

        EXPECT_EQ(server.CountEvents("CONNECT"), c.connections);
        auto mails = server.Mails();
        ASSERT_EQ(mails.size(), c.mails);
        if (c.mails) {
            EXPECT_EQ(mails[0].body, AsReceived(c.body));
        }
        // The click follows the press and not the outcome: the refused login still plays one, the
        // empty message none.
        EXPECT_EQ(Clicks(), clicks + (c.body.empty() ? 0 : 1));
        EXPECT_EQ(scene.thanksText->text(), c.shown);
        EXPECT_EQ(scene.bodyText->text, c.body);
        // Without an expected log part the log must be empty, and the checks of its one line are
        // skipped.
        if (!c.logged) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[0].find(c.password), std::string::npos) << log.lines()[0];
    }
}

}  // namespace

namespace {

// A server that takes the connection and never says a word, as a stuck mail
// host does; closing it ends the connection.
class SilentServer {
public:
    // The address is zeroed, so it asks for port 0 and the system picks a free one, which
    // getsockname then reads back. Once listening, the system completes connections by itself,
    // even before Accepted is called.
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { Close(); }
    int port() const { return port_; }
    // Waits for the game's connection; false when none came.
    bool Accepted() {
        pollfd ready{listener_, POLLIN, 0};
        // Waits at most ten seconds. A timeout gives 0 and an error -1, so both count as no
        // connection, and accept is not left to block for good.
        if (::poll(&ready, 1, 10000) != 1) return false;
        connection_ = ::accept(listener_, nullptr, nullptr);
        return connection_ >= 0;
    }
    void Close() {
        if (connection_ >= 0) ::close(connection_);
        if (listener_ >= 0) ::close(listener_);
        // Marks both as closed, so the destructor after an explicit Close does not close a number
        // that may by then belong to something else.
        connection_ = listener_ = -1;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

}  // namespace

// The send used to hold the frame for as long as the server kept silent.
TEST_F(MenuMail, AServerThatNeverAnswersHoldsUpNoFrame) {
    SilentServer server;
    Launch();
    FeedbackMail::Install(std::make_unique<SmtpFeedbackMail>(AccountFor(server.port())));
    scene.menu->Bug();
    scene.bodyText->text = "hello";
    engine::Log::Capture log;

    // A bare press without waiting: it has to return while the server is still silent.
    scene.menu->SendMail();
    EXPECT_EQ(scene.thanksText->text(), "Sending...") << "the press came back before the server answered";
    // Proves that the send has really reached the server, so the ten frames below run while it
    // waits for an answer.
    ASSERT_TRUE(server.Accepted());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(scene.thanksText->text(), "Sending...");

    // Dropping the connection is what ends the send, with an error in place of a greeting.
    server.Close();
    scene.thanksText->SetText("Sending...");
    ASSERT_TRUE(SendMailAndWait());
    EXPECT_EQ(scene.thanksText->text(), "There is an error. We will fix it as soon as possible!");
    // One line for the whole test: the first send failed once, and the later press added no
    // failure of its own.
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
}
