/*
 * Keeps the one sender of the process in a function-local static. Current fills an empty slot with
 * a sender whose sends fail, so installing null brings that one back at the next lookup.
 */
#include "sdk/FeedbackMail.h"

namespace sdk {

namespace {

class NotConfiguredMail : public FeedbackMail {
public:
    MailOutcome Send(const std::string&) override { return {false, "mail is not configured"}; }
};

std::shared_ptr<FeedbackMail>& Slot() {
    static std::shared_ptr<FeedbackMail> sender;
    return sender;
}

}  // namespace

// The reference shares no ownership: after an Install it is good only while someone else still
// holds the old sender.
FeedbackMail& FeedbackMail::Instance() {
    return *Current();
}

std::shared_ptr<FeedbackMail> FeedbackMail::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<NotConfiguredMail>();
    return slot;
}

void FeedbackMail::Install(std::unique_ptr<FeedbackMail> sender) {
    Slot() = std::move(sender);
}

}  // namespace sdk
