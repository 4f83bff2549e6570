#pragma once
// The store in one SQLite file (WAL, full sync): one transaction per write,
// committed before the caller answers anyone. Writes go through one
// connection in turn; reads take a connection of their own from a pool, so
// they run beside the writes.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

struct sqlite3;

namespace server {

class SqliteConnection;

class SqliteStore : public Store {
public:
    // Opens (or makes) `path` and brings its schema up to date; throws
    // StoreError when it cannot.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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

    // The schema's version after the migrations ran.
    int SchemaVersion();

private:
    class Reader;
    std::unique_ptr<SqliteConnection> OpenConnection();
    std::unique_ptr<SqliteConnection> TakeReader();
    void GiveBackReader(std::unique_ptr<SqliteConnection> connection);
    void Migrate();

    std::string path_;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteConnection> writer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<SqliteConnection>> readers_;
};

}  // namespace server
