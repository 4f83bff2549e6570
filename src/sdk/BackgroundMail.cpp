/*
 * The sending thread and the object share one Shared block, so the thread can finish and store its
 * outcome after the object is gone.
 */
#include "sdk/BackgroundMail.h"

#include <mutex>
#include <system_error>
#include <thread>

struct BackgroundMail::Shared {
    std::mutex mutex;
    std::optional<MailOutcome> outcome;
};

BackgroundMail::BackgroundMail(std::string body) : shared_(std::make_shared<Shared>()) {
    auto send = [shared = shared_, sender = FeedbackMail::Current(), body = std::move(body)] {
        MailOutcome outcome = sender->Send(body);
        std::lock_guard lock(shared->mutex);
        shared->outcome = std::move(outcome);
    };
    try {
        // The thread gets a copy of send, so the original is still whole for the fallback in the
        // catch.
        std::thread(send).detach();
    } catch (const std::system_error&) {
        // A build without threads (the browser's): its sender (a mail link)
        // does not wait for anything.
        send();
    }
}

BackgroundMail::~BackgroundMail() = default;

std::optional<MailOutcome> BackgroundMail::Poll() {
    std::lock_guard lock(shared_->mutex);
    return shared_->outcome;
}
