#pragma once
// Where accounts, reports and the board live. One interface over each
// engine (sqlite/ now); the API and the verifier know only this. Every
// method that writes commits before it returns, so an answer the client has
// seen is on disk.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/api/SecretHash.h"

namespace server {

// The store cannot be reached or written (a full disk among others): the
// request is answered 503 and nothing is half-written.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    int64_t id = 0;
    std::string name;
};

enum class Period { AllTime, Week };

struct BoardEntry {
    int64_t rank = 0;
    int64_t account = 0;
    std::string name;
    int64_t score = 0;
};

struct ReportState {
    int64_t id = 0;
    int64_t account = 0;
    int64_t score = 0;
    std::string status;  // pending, verifying, verified or refused
    std::string reason;  // why it was refused
};

// What one player reads of the board: the account behind a secret, its
// place with its neighbours, and its newest reports.
struct OwnBoard {
    std::optional<Account> account;  // nothing when no account has the secret
    std::vector<BoardEntry> entries;
    std::vector<ReportState> reports;
};

// What AddReport found: the account's report of that recording, as it
// stands, and whether this call made it.
struct AddedReport {
    ReportState report;
    bool added = false;  // false: the account had reported the same recording before
};

// A report taken by one verifier.
struct VerificationJob {
    int64_t report = 0;
    int64_t account = 0;
    int64_t score = 0;
    int64_t reportedAt = 0;  // seconds since 1970, UTC
    std::string recording;
};

class Store {
public:
    virtual ~Store() = default;

    virtual bool Reachable() = 0;
    // The account of this secret's hash, made on its first sign-in.
    virtual Account SignIn(const SecretHash& hash, int64_t now, bool& created) = 0;
    virtual std::optional<Account> FindAccount(const SecretHash& hash) = 0;
    virtual void SetName(int64_t account, const std::string& name) = 0;

    // A new pending report, unless the account has reported the same
    // recording (its bytes' SHA-256) before: then that report, unchanged, and
    // nothing is queued. Both in one transaction, so that two at once make one.
    virtual AddedReport AddReport(int64_t account, int64_t score, const std::string& recording, int64_t now) = 0;
    virtual std::optional<ReportState> Report(int64_t report) = 0;
    virtual std::vector<ReportState> RecentReports(int64_t account, int count) = 0;

    // The oldest pending report, marked as being verified; nothing when none waits.
    virtual std::optional<VerificationJob> TakeJob(int64_t now) = 0;
    // Verified reports enter the board in the same transaction.
    virtual void FinishJob(const VerificationJob& job, bool verified, const std::string& reason, int64_t now) = 0;
    // Puts a job back in the queue (the verifier stopped before its end).
    virtual void ReturnJob(int64_t report) = 0;
    virtual int64_t PendingCount() = 0;

    // `week` is the week's number (see Week.h); ignored for all time.
    virtual std::vector<BoardEntry> Top(Period period, int64_t week, int count) = 0;
    // The account's entry and up to `radius` entries on each side; empty
    // when the account has no verified score in the period.
    virtual std::vector<BoardEntry> Around(Period period, int64_t week, int64_t account, int radius) = 0;
    // FindAccount, Around and RecentReports at once; an engine across a
    // network answers it in one round trip.
    virtual OwnBoard OwnBoardOf(const SecretHash& hash, Period period, int64_t week, int radius, int recent) {
        OwnBoard out;
        out.account = FindAccount(hash);
        if (!out.account) return out;
        out.entries = Around(period, week, out.account->id, radius);
        out.reports = RecentReports(out.account->id, recent);
        return out;
    }
};

}  // namespace server
