#pragma once
// The real server as a child process on 127.0.0.1, on a free port, with its
// log in a file, and a small JSON client for it.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace servertest {

using nlohmann::json;

struct Answer {
    int status = 0;  // 0 when no answer came
    json body;
    std::string retryAfter;
};

class ServerProcess {
public:
    ServerProcess(const std::string& dataDir, std::vector<std::string> flags) : dataDir_(dataDir) {
        log_ = dataDir + ".log";
        std::vector<std::string> args = {SLOWMO_SERVER_BINARY, "--data-dir", dataDir, "--port", "0", "--game",
                                         SLOWMO_BINARY};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            FILE* out = std::freopen(log_.c_str(), "w", stdout);
            if (!out || dup2(fileno(stdout), 2) < 0) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // A verifier-only instance serves no port: its start line is enough.
        bool verifyOnly = std::find(flags.begin(), flags.end(), "--verify-only") != flags.end();
        bool started = false;
        for (int i = 0; i < 500 && !started; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::string text = Log();
            auto at = text.rfind("listening on 127.0.0.1:");
            if (at != std::string::npos) port_ = std::stoi(text.substr(at + 23));
            started = port_ != 0 || (verifyOnly && text.find("verifying only") != std::string::npos);
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
        if (!started) throw std::runtime_error("the server did not start: " + Log());
    }
    ~ServerProcess() { Stop(SIGKILL); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Sends `signal` and waits for the end; the exit code, or -1 when a signal ended it.
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    bool Alive() { return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0; }
    int port() const { return port_; }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Answer Call(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& secret = {}, const std::string& contentType = "application/json") const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(30);
        httplib::Headers headers;
        if (!secret.empty()) headers.emplace("Authorization", "Bearer " + secret);
        httplib::Result r = method == "GET"   ? client.Get(path.c_str(), headers)
                            : method == "PUT" ? client.Put(path.c_str(), headers, body, contentType.c_str())
                                              : client.Post(path.c_str(), headers, body, contentType.c_str());
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.body = json::parse(r->body, nullptr, false);
        a.retryAfter = r->get_header_value("Retry-After");
        return a;
    }

    // Signs in with `secret` (made if new) and returns the account's number.
    int64_t SignIn(const std::string& secret) const {
        Answer a = Call("POST", "/api/v1/sign-in", json{{"secret", secret}}.dump());
        return a.body.is_object() ? a.body.value("account", int64_t(0)) : 0;
    }

    Answer Report(const std::string& secret, int64_t score, const std::string& recording) const {
        return Call("POST", "/api/v1/scores", json{{"score", score}, {"recording", recording}}.dump(), secret);
    }

    // Waits until the report is no longer pending; its last state.
    json AwaitVerdict(const std::string& secret, int64_t report) const {
        json last;
        for (int i = 0; i < 1000; ++i) {
            last = Call("GET", "/api/v1/reports/" + std::to_string(report), {}, secret).body;
            if (last.is_object() && last.value("status", "") != "pending" && last.value("status", "") != "verifying")
                return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return last;
    }

private:
    std::string dataDir_, log_;
    pid_t pid_ = -1;
    int status_ = 0;
    int port_ = 0;
};

// A secret as a client makes it, told apart by `n`.
inline std::string Secret(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

}  // namespace servertest
