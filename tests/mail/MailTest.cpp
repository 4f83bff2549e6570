// The feedback mail against a real SMTP server on 127.0.0.1: what arrives,
// and how each kind of failure is reported without giving the password away.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <set>

#include "mail/MailAccount.h"
#include "mail/SmtpTestServer.h"
#include "targets/desktop/SmtpFeedbackMail.h"

using namespace mailtest;

namespace {

using Security = SmtpTestServer::Security;

// One server and one sender serve all cases, so the mails pile up over the loop and each case
// looks at the newest. The dot cases matter because a line with a single dot ends the message in
// SMTP: leading dots have to be doubled on the way out and undone on arrival.
TEST(Mail, TheTextArrivesExactlyAsTyped) {
    struct Case {
        const char* name;
        std::string body;
        const char* encoding;
    };
    std::string longLine;
    // Each round adds 16 bytes of UTF-8, so the line reaches 2400 bytes, well over the 998
    // characters a mail line may have. The "=" and the tab are characters that quoted-printable
    // has to treat specially, so a faulty encoding would change the text.
    for (int i = 0; i < 150; ++i) longLine += "Größe = ✓ .\t";
    const Case cases[] = {
        {"a line of a single dot", "before\n.\nafter", "8bit"},
        {"a message that is one dot", ".", "8bit"},
        {"lines starting with dots", ".hidden\n..two\n", "8bit"},
        {"non-ASCII text", "Größe ✓", "8bit"},
        {"a single space", " ", "8bit"},
        {"several lines with LF", "first\nsecond\n\nfourth\n", "8bit"},
        {"CR LF and a lone CR", "one\r\ntwo\rthree", "8bit"},
        {"a line longer than a mail line may be", longLine + "\nend", "quoted-printable"},
    };
    SmtpTestServer server(Security::Starttls, kSender, kPassword);
    targets::SmtpFeedbackMail mail(AccountFor(server.port()));
    // A set drops duplicates, so its size equals the number of mails sent only if no two share an
    // ID.
    std::set<std::string> messageIds;
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sdk::MailOutcome outcome = mail.Send(c.body);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        ++sent;

        auto mails = server.Mails();
        // Checked with ASSERT because back() on an empty list would be undefined. It also catches
        // a send that delivers the mail twice.
        ASSERT_EQ(mails.size(), sent);
        const ReceivedMail& got = mails.back();
        // The comparison is with the normalised text: "one\r\ntwo\rthree" is expected back as
        // "one\r\ntwo\r\nthree\r\n".
        EXPECT_EQ(got.body, AsReceived(c.body));
        EXPECT_EQ(got.mailFrom, kSender);
        EXPECT_EQ(got.rcptTos, std::vector<std::string>{kRecipient});
        using Values = std::vector<std::string>;
        // Header gives all values under a name, so comparing with a list of one also fails when a
        // header occurs twice.
        EXPECT_EQ(got.Header("Subject"), Values{"Feedback"});
        EXPECT_EQ(got.Header("From"), Values{kSender});
        EXPECT_EQ(got.Header("To"), Values{kRecipient});
        EXPECT_EQ(got.Header("MIME-Version"), Values{"1.0"});
        EXPECT_EQ(got.Header("Content-Type"), Values{"text/plain; charset=UTF-8"});
        EXPECT_EQ(got.Header("Content-Transfer-Encoding"), Values{c.encoding});
        ASSERT_EQ(got.Header("Date").size(), 1u);
        // The date must be in UTC, with a two-digit day and an offset of exactly +0000, so the
        // player's time zone does not show.
        const std::regex mailDate(R"([A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} \+0000)");
        EXPECT_TRUE(std::regex_match(got.Header("Date")[0], mailDate)) << got.Header("Date")[0];
        ASSERT_EQ(got.Header("Message-ID").size(), 1u);
        EXPECT_TRUE(std::regex_match(got.Header("Message-ID")[0], std::regex(R"(<[0-9a-f.]+@slowmo\.test>)")));
        messageIds.insert(got.Header("Message-ID")[0]);
        // The eight are the six compared above plus Date and Message-ID; any further header has to
        // be added to this count.
        EXPECT_EQ(got.headers.size(), 8u) << "nothing is added to the mail";
    }
    EXPECT_EQ(messageIds.size(), sent);
    // Every login came after STARTTLS and was the sender's.
    EXPECT_EQ(server.CountEvents("LOGIN"), sent);
    EXPECT_EQ(server.CountEvents("LOGIN PLAIN ok tls=1"), sent);
}

TEST(Mail, PressingSendTwiceSendsTwoMails) {
    SmtpTestServer server(Security::Starttls, kSender, kPassword);
    targets::SmtpFeedbackMail mail(AccountFor(server.port()));
    EXPECT_TRUE(mail.Send("More arenas please").ok);
    EXPECT_TRUE(mail.Send("More arenas please").ok);
    auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].body, "More arenas please\r\n");
    EXPECT_EQ(mails[1].body, "More arenas please\r\n");
    // The same text sent twice still needs different IDs, since mail programs may take two mails
    // with one ID for duplicates and show only one.
    EXPECT_NE(mails[0].Header("Message-ID"), mails[1].Header("Message-ID"));
}

TEST(Mail, FailuresAreReportedWithoutTheAccount) {
    // A case describes the server, the account's password and CA file, a part of the expected
    // error, and whether the login gets as far as the server. That last flag is true only for the
    // wrong password: the other failures come before a login is possible.
    struct Case {
        const char* name;
        std::optional<Security> security;  // none: nothing listens
        std::string password;
        std::string caFile;
        std::string reason;
        bool loginReachesServer;
    };
    const std::string trusted = TestCertificates().trustedCa;
    const std::string wrong = "wrong horse 17";
    const Case cases[] = {
        {"a wrong password", Security::Starttls, wrong, trusted, "Login denied (last SMTP reply 535)", true},
        {"a certificate from an unknown CA", Security::StarttlsUnknownCa, kPassword, trusted,
         "SSL peer certificate or SSH remote key was not OK", false},
        {"a trusted certificate for another host name", Security::StarttlsOtherName, kPassword, trusted,
         "SSL peer certificate or SSH remote key was not OK", false},
        {"the system's CAs do not know the test CA", Security::Starttls, kPassword, "",
         "SSL peer certificate or SSH remote key was not OK", false},
        {"a server without STARTTLS", Security::NoStarttls, kPassword, trusted, "Requested SSL level failed", false},
        {"nothing listening", std::nullopt, kPassword, trusted, "Couldn't connect to server", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SmtpTestServer> server;
        // Exactly one of the two is filled in each round, and both live until the end of it, so
        // the port stays as the case needs it during the send.
        std::optional<ClosedPort> closed;
        if (c.security)
            server.emplace(*c.security, kSender, kPassword);
        else
            closed.emplace();
        targets::SmtpFeedbackMail mail(AccountFor(server ? server->port() : closed->port(), c.password, c.caFile));

        sdk::MailOutcome outcome = mail.Send("The duck never explodes.");

        EXPECT_FALSE(outcome.ok);
        // Only a part of the message is compared, so text around the reason may change without
        // breaking the test.
        EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find('\n'), std::string::npos) << "one log line";
        // Both passwords are looked for in every case, along with the two addresses and the host,
        // because the error text is meant for a log.
        for (const std::string& secret : {kPassword, wrong, kSender, kRecipient, std::string("127.0.0.1")})
            EXPECT_EQ(outcome.error.find(secret), std::string::npos) << outcome.error;
        // With nothing listening there is no server to question, so the remaining checks are
        // skipped.
        if (!server) continue;
        EXPECT_TRUE(server->Mails().empty());
        // Counts attempts to log in, successful or not. With a bad certificate or without STARTTLS
        // the send has to stop before this point, so 0 is expected.
        EXPECT_EQ(server->CountEvents("AUTH"), c.loginReachesServer ? 1u : 0u)
            << "the password never reaches a server that is not secured and verified";
        // The one refused login must have come over TLS: even a wrong password is not sent in the
        // clear.
        EXPECT_EQ(server->CountEvents("LOGIN PLAIN denied tls=1"), c.loginReachesServer ? 1u : 0u);
    }
}

TEST(Mail, AnAccountThatCouldBreakTheMailIsNotConfigured) {
    using Account = targets::SmtpFeedbackMail::Account;
    struct Case {
        const char* name;
        // Spoils one field of an account that is otherwise valid, so a refusal can only come from
        // that field.
        std::function<void(Account&)> change;
    };
    const Case cases[] = {
        {"no host", [](Account& a) { a.host.clear(); }},
        {"no sender", [](Account& a) { a.sender.clear(); }},
        {"no recipient", [](Account& a) { a.recipient.clear(); }},
        {"a second recipient smuggled into the sender",
         [](Account& a) { a.sender += "\r\nRCPT TO:<someone@else.test>"; }},
        {"a header smuggled into the recipient", [](Account& a) { a.recipient += "\nBcc: someone@else.test"; }},
        {"a blank in the recipient", [](Account& a) { a.recipient = "makers @slowmo.test"; }},
        {"an angle bracket in the sender", [](Account& a) { a.sender = "feedback@slowmo.test> SIZE=1"; }},
        {"a blank in the host", [](Account& a) { a.host += " "; }},
        {"a path in the host", [](Account& a) { a.host += "/x"; }},
        {"a login in the host", [](Account& a) { a.host = "user@" + a.host; }},
        {"a port in the host", [](Account& a) { a.host += ":25"; }},
    };
    SmtpTestServer server(Security::Starttls, kSender, kPassword);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Account account = AccountFor(server.port());
        c.change(account);
        sdk::MailOutcome outcome = targets::SmtpFeedbackMail(account).Send("hello");
        EXPECT_FALSE(outcome.ok);
        // All cases share this one message, which does not say which field was refused or what it
        // contained.
        EXPECT_EQ(outcome.error, "mail is not configured");
    }
    // A good send afterwards is the first connection the server sees.
    ASSERT_TRUE(targets::SmtpFeedbackMail(AccountFor(server.port())).Send("hello").ok);
    // The count is for the whole test. Had any of the eleven refused accounts opened a connection,
    // it would be above 1, so the check of the account must come before connecting.
    EXPECT_EQ(server.CountEvents("CONNECT"), 1u);
}

}  // namespace
