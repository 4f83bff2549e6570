#pragma once
// One feedback mail sent on a worker thread, so that a server that never
// answers holds up no frame. The outcome is picked up on the main thread by
// Poll(), once a frame. The send keeps its sender alive until it is over;
// dropping a send under way does not wait for it (its outcome is lost).
#include <memory>
#include <optional>
#include <string>

#include "sdk/FeedbackMail.h"

class BackgroundMail {
public:
    // Starts sending `body` through the installed sender.
    explicit BackgroundMail(std::string body);
    ~BackgroundMail();
    BackgroundMail(const BackgroundMail&) = delete;
    BackgroundMail& operator=(const BackgroundMail&) = delete;

    // The outcome once the send is over; nothing while it is under way.
    std::optional<MailOutcome> Poll();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
