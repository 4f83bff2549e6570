#pragma once
// The mail account the tests' servers accept, and the text as it comes back.
#include <string>

#include "mail/SmtpTestServer.h"
#include "targets/desktop/SmtpFeedbackMail.h"

namespace mailtest {

inline const std::string kSender = "feedback@slowmo.test";
inline const std::string kRecipient = "makers@slowmo.test";
inline const std::string kPassword = "correct horse 42";

inline targets::SmtpFeedbackMail::Account AccountFor(int port, std::string password = kPassword,
                                                     std::string caFile = TestCertificates().trustedCa) {
    targets::SmtpFeedbackMail::Account account;
    account.host = "127.0.0.1";
    account.sender = kSender;
    account.password = std::move(password);
    account.recipient = kRecipient;
    account.caFile = std::move(caFile);
    account.port = port;
    return account;
}

// The typed text as a mail reader gets it back: every line end a CRLF, and
// the last line ended too, since a mail's text always ends with one.
inline std::string AsReceived(const std::string& typed) {
    std::string out;
    for (size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '\r' || typed[i] == '\n') {
            out += "\r\n";
            if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
        } else {
            out += typed[i];
        }
    }
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

}  // namespace mailtest
