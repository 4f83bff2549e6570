#pragma once
// The store on PostgreSQL, for when one machine is outgrown: several server
// instances share one database. No state lives in the process: the queue is
// the reports table, whose jobs any instance takes with FOR UPDATE SKIP
// LOCKED, and a job left taken by an instance that died is taken again once
// it is stale. Connections come from a pool of at most `connections`; a call
// that finds them all busy waits a few seconds, then throws StoreError. A
// connection that broke is reset on its next use, and meanwhile calls throw
// StoreError (the API answers 503).
// Every statement is prepared once per connection, and the reads are
// functions in the database, one round trip each.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

namespace server {

class PostgresStore : public Store {
public:
    // Connects to `connection` (a libpq connection string) and brings the
    // schema up to date under an advisory lock; throws StoreError.
    explicit PostgresStore(std::string connection, int connections = 16);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    bool Reachable() override;
    Account SignIn(const SecretHash& hash, int64_t now, bool& created) override;
    std::optional<Account> FindAccount(const SecretHash& hash) override;
    void SetName(int64_t account, const std::string& name) override;
    AddedReport AddReport(int64_t account, int64_t score, const std::string& recording, int64_t now) override;
    std::optional<ReportState> Report(int64_t report) override;
    std::vector<ReportState> RecentReports(int64_t account, int count) override;
    std::optional<VerificationJob> TakeJob(int64_t now) override;
    void FinishJob(const VerificationJob& job, bool verified, const std::string& reason, int64_t now) override;
    void ReturnJob(int64_t report) override;
    int64_t PendingCount() override;
    std::vector<BoardEntry> Top(Period period, int64_t week, int count) override;
    std::vector<BoardEntry> Around(Period period, int64_t week, int64_t account, int radius) override;
    OwnBoard OwnBoardOf(const SecretHash& hash, Period period, int64_t week, int radius, int recent) override;

    int SchemaVersion();

    class Connection;

private:
    class Lease;
    void Migrate();

    std::string connection_;
    int most_;
    std::mutex mutex_;
    std::condition_variable returned_;
    int open_ = 0;  // connections made, idle or leased
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
