#include "sdk/BackgroundMail.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sdk {

struct BackgroundMail::Shared {
    std::mutex mutex;
    std::optional<MailOutcome> outcome;
};

namespace {

// One worker, kept until it is joined: a finished thread is joined by the
// next send or at exit, one still running is never left to be destroyed.
struct Worker {
    std::thread thread;
    std::shared_ptr<FeedbackMail> sender;
    bool over = false;
};

struct Workers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Worker>> all;

    // With `mutex` held.
    void JoinTheOverOnes() {
        for (auto& worker : all)
            if (worker->over && worker->thread.joinable()) worker->thread.join();
        std::erase_if(all, [](const auto& worker) { return worker->over; });
    }
};

// Never destroyed: a worker abandoned at exit may still reach it.
Workers& TheWorkers() {
    static auto* workers = new Workers;
    return *workers;
}

}  // namespace

BackgroundMail::BackgroundMail(std::string body) : shared_(std::make_shared<Shared>()) {
    auto worker = std::make_shared<Worker>();
    worker->sender = FeedbackMail::Current();
    auto send = [shared = shared_, worker, body = std::move(body)] {
        MailOutcome outcome = worker->sender->Send(body);
        {
            std::lock_guard lock(shared->mutex);
            shared->outcome = std::move(outcome);
        }
        Workers& workers = TheWorkers();
        std::lock_guard lock(workers.mutex);
        worker->over = true;
        workers.changed.notify_all();
    };
    Workers& workers = TheWorkers();
    std::unique_lock lock(workers.mutex);
    workers.JoinTheOverOnes();
    try {
        // The thread waits for the lock before it can end, so it is listed first.
        worker->thread = std::thread(send);
        workers.all.push_back(worker);
        return;
    } catch (const std::system_error&) {}
    // A build without threads (the browser's): its sender (a mail link)
    // does not wait for anything.
    lock.unlock();
    send();
}

BackgroundMail::~BackgroundMail() = default;

std::optional<MailOutcome> BackgroundMail::Poll() {
    std::lock_guard lock(shared_->mutex);
    return shared_->outcome;
}

int BackgroundMail::UnderWay() {
    Workers& workers = TheWorkers();
    std::lock_guard lock(workers.mutex);
    return int(std::count_if(workers.all.begin(), workers.all.end(), [](const auto& w) { return !w->over; }));
}

bool BackgroundMail::StopAll(std::chrono::milliseconds wait) {
    Workers& workers = TheWorkers();
    std::unique_lock lock(workers.mutex);
    for (auto& worker : workers.all)
        if (!worker->over) worker->sender->Abandon();
    bool over = workers.changed.wait_for(lock, wait, [&] {
        return std::all_of(workers.all.begin(), workers.all.end(), [](const auto& w) { return w->over; });
    });
    workers.JoinTheOverOnes();
    return over;
}

void BackgroundMail::StopAllBeforeExit(int exitCode, std::chrono::milliseconds wait) {
    bool underWay = UnderWay() > 0;
    // Also joins the workers that are over.
    if (StopAll(wait)) {
        if (underWay) std::fprintf(stderr, "The feedback mail was still being sent at exit; it is not sent.\n");
        return;
    }
    // The exit's teardown would free what the send still uses.
    std::fprintf(stderr, "The feedback mail was still being sent at exit and did not stop; it is left unsent.\n");
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace sdk
