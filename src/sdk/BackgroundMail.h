#pragma once
// One feedback mail sent on a worker thread, so that a server that never
// answers holds up no frame. The outcome is picked up on the main thread by
// Poll(), once a frame. The send keeps its sender alive until it is over;
// dropping a send under way does not wait for it (its outcome is lost).
//
// At exit the process must not tear down what a send still uses (the mail
// library's TLS state above all): StopAllBeforeExit() asks every send under
// way to stop, waits a bounded time, and ends the process at once, without
// that teardown, should one still be under way.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sdk/FeedbackMail.h"

namespace sdk {

class BackgroundMail {
public:
    // Long enough for a send asked to stop to end; short enough that
    // closing the game never seems to hang.
    static constexpr std::chrono::milliseconds kExitWait{2000};

    // Starts sending `body` through the installed sender.
    explicit BackgroundMail(std::string body);
    ~BackgroundMail();
    BackgroundMail(const BackgroundMail&) = delete;
    BackgroundMail& operator=(const BackgroundMail&) = delete;

    // The outcome once the send is over; nothing while it is under way.
    std::optional<MailOutcome> Poll();

    // The sends of the process not over yet.
    static int UnderWay();
    // Asks every send under way to stop and waits up to `wait` for them.
    // True when none is left; their threads are joined.
    static bool StopAll(std::chrono::milliseconds wait);
    // Call last in main, before returning `exitCode`: stops every send; if
    // one is still under way, flushes the output and ends the process with
    // `exitCode` without running the exit's teardown.
    static void StopAllBeforeExit(int exitCode, std::chrono::milliseconds wait = kExitWait);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace sdk
