#pragma once
// A throwaway PostgreSQL cluster for one test program: initdb in a
// temporary folder, started with pg_ctl on a free port and a socket in that
// folder, stopped and removed at the end. PostgreSQL refuses to run as
// root, so under root the cluster belongs to the postgres user.
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/RunCommand.h"

namespace servertest {

class PostgresCluster {
public:
    PostgresCluster() {
        const char* bin = "/usr/lib/postgresql/15/bin";
        if (!std::filesystem::exists(std::string(bin) + "/initdb")) {
            error_ = "no PostgreSQL 15 in " + std::string(bin);
            return;
        }
        char pattern[] = "/tmp/slowmo-postgres-XXXXXX";
        if (!mkdtemp(pattern)) {
            error_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        if (getuid() == 0) {
            passwd* user = getpwnam("postgres");
            if (!user || chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
                error_ = "no postgres user to own the cluster";
                return;
            }
            as_ = "runuser -u postgres -- ";
        }
        port_ = FreePort();
        pgctl_ = as_ + bin + "/pg_ctl -D '" + dir_ + "/data' ";
        auto init = testsupport::RunCommand(as_ + bin + "/initdb -D '" + dir_ + "/data' -A trust -U slowmo -E UTF8");
        if (init.exitCode != 0) {
            error_ = "initdb failed: " + init.output;
            return;
        }
        startCommand_ = pgctl_ + "-w -l '" + dir_ + "/log' -o \"-p " + std::to_string(port_) + " -k " + dir_ +
                        " -c listen_addresses=''\" start";
        auto start = testsupport::RunCommand(startCommand_);
        if (start.exitCode != 0) {
            error_ = "pg_ctl start failed: " + start.output;
            return;
        }
        running_ = true;
    }
    ~PostgresCluster() {
        if (running_) testsupport::RunCommand(pgctl_ + "-m immediate stop");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return running_; }
    const std::string& error() const { return error_; }

    // A fresh database of its own, and its connection string; a test run
    // again in the same program (--gtest_repeat) gets another one.
    std::string NewDatabase(const std::string& name) {
        std::string unique = name + "_" + std::to_string(++databases_);
        testsupport::RunCommand(as_ + "/usr/lib/postgresql/15/bin/createdb -h " + dir_ + " -p " +
                                std::to_string(port_) + " -U slowmo " + unique);
        return "host=" + dir_ + " port=" + std::to_string(port_) + " user=slowmo dbname=" + unique;
    }

    // Stops and starts the server under whoever is connected.
    bool Restart() {
        return testsupport::RunCommand(pgctl_ + "-w -m fast -l '" + dir_ + "/log' restart").exitCode == 0;
    }
    // Stops the server (its sessions are ended) and starts it again, apart,
    // so that a test can keep it down for a while.
    bool Stop() { return testsupport::RunCommand(pgctl_ + "-w -m fast stop").exitCode == 0; }
    bool Start() { return testsupport::RunCommand(startCommand_).exitCode == 0; }

    // One query's rows through psql, unaligned: a column per '|', a row a line.
    std::string Query(const std::string& connection, const std::string& sql) {
        return testsupport::RunCommand("psql -X -At -d '" + connection + "' -c \"" + sql + "\"").output;
    }

private:
    static int FreePort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        return ntohs(a.sin_port);
    }

    std::string dir_, as_, pgctl_, startCommand_, error_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
};

// One cluster for the whole test program, a database per test.
inline PostgresCluster& Cluster() {
    static PostgresCluster cluster;
    return cluster;
}

}  // namespace servertest
