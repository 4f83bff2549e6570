#pragma once
// Sends the player's feedback message by mail and tells how it went. The
// send blocks until the server has answered or the attempt has failed.
#include <memory>
#include <string>

struct MailOutcome {
    bool ok;
    std::string error;  // the failure's message when not ok
};

class FeedbackMail {
public:
    virtual ~FeedbackMail() = default;
    virtual MailOutcome Send(const std::string& body) = 0;

    // The process-wide sender. Until the app installs one, every send fails
    // with "mail is not configured".
    static FeedbackMail& Instance();
    static void Install(std::unique_ptr<FeedbackMail> sender);
};
