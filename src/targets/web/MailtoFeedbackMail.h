#pragma once
// Feedback in the browser, which cannot speak SMTP: Send opens the device's
// mail program with a mailto: link holding the recipient from the settings,
// the subject "Feedback" and the typed text. Without a usable recipient it
// fails with "mail is not configured", as the desktop's does.
#include <string>

#include "sdk/FeedbackMail.h"

namespace targets::web {

class MailtoFeedbackMail : public sdk::FeedbackMail {
public:
    sdk::MailOutcome Send(const std::string& body) override;

    // The link for `recipient` and `body`; empty when the recipient cannot
    // be used (empty, or holding blanks, line ends, angle brackets or more
    // than one address).
    static std::string Link(const std::string& recipient, const std::string& body);
};

}  // namespace targets::web
