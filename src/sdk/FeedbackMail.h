#pragma once
// Sends the player's feedback message by mail and tells how it went. Send
// blocks until the server has answered or the attempt has failed: the game
// calls it on a worker thread (BackgroundMail), so an adapter needs no
// thread of its own.
#include <memory>
#include <string>

namespace sdk {

struct MailOutcome {
    bool ok;
    std::string error;  // the failure's message when not ok
};

class FeedbackMail {
public:
    virtual ~FeedbackMail() = default;
    virtual MailOutcome Send(const std::string& body) = 0;
    // At exit: every send under way ends soon, unsent, and later ones fail
    // at once. Called from another thread than the sends'. A sender that
    // never waits needs nothing here.
    virtual void Abandon() {}

    // The process-wide sender. Until the app installs one, every send fails
    // with "mail is not configured".
    static FeedbackMail& Instance();
    // The same, shared with a send under way, which keeps it alive.
    static std::shared_ptr<FeedbackMail> Current();
    static void Install(std::unique_ptr<FeedbackMail> sender);
};

}  // namespace sdk
