#pragma once
// The feedback mail over SMTP on the submission port: the connection is
// secured with STARTTLS before the login (a server that does not offer it is
// not used), the server's certificate and name are verified, and the game
// logs in with the sender address and the account's password. One sender,
// one recipient, the subject "Feedback" and the player's text.
//
// A send blocks for at most about 15 seconds (5 to connect). A failure's
// message names what went wrong and the server's last reply code; it never
// holds the password, the host or the addresses.
#include <memory>
#include <string>

#include "sdk/FeedbackMail.h"

namespace targets {

class SmtpFeedbackMail : public sdk::FeedbackMail {
public:
    struct Account {
        std::string host;
        std::string sender;  // also the login name
        std::string password;
        std::string recipient;
        std::string caFile;  // empty: the system's certificate authorities
        int port = 587;
    };

    // Starts the mail library, on the calling thread: make the sender on the
    // main thread, before any send.
    explicit SmtpFeedbackMail(Account account);
    ~SmtpFeedbackMail() override;
    // The account from the game's settings.
    static Account FromSettings();

    // Fails with "mail is not configured", without touching the network,
    // when the host, sender or recipient is missing or holds anything that
    // could break a command or a header (line ends, blanks, angle brackets).
    sdk::MailOutcome Send(const std::string& body) override;
    // Wakes every send under way, which then ends at once, unsent.
    void Abandon() override;

private:
    bool Configured() const;

    // The text with every value of the account replaced by its name.
    std::string Scrubbed(std::string text) const;

    Account account_;
    // The sends under way, which Abandon() wakes.
    struct UnderWay;
    std::unique_ptr<UnderWay> underWay_;
};

}  // namespace targets
