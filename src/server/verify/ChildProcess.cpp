/*
 * Starts a program in a process group of its own, waits for it to end or for the deadline, and
 * reports how it went. The child sets up its folder, descriptors and limits between fork and
 * execve; the parent polls, kills the group, reaps the child and only then reads the output file.
 * DescribeFailure turns the result into words, and its tests depend on their order.
 */
#include "server/verify/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

namespace server {

namespace {

constexpr size_t kOutputLimit = 1 << 20;

void Limit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit limit {
        soft, hard
    };
    setrlimit(resource, &limit);
}

}  // namespace

ChildOutcome RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& workingDir, const std::string& outputFile, const ChildLimits& limits) {
    ChildOutcome outcome;
    // Everything the child needs is made before the fork: after it, in a
    // threaded parent, only async-signal-safe calls are allowed.
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();

    pid_t pid = fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(workingDir.c_str()) != 0) _exit(126);
        // Opened after the chdir, while the parent opens the same name from its own folder, so
        // `outputFile` must be an absolute path.
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // After the dup2 calls, which leave copies at 0 to 2: everything else inherited from the
        // server is closed, its database files included.
        close_range(3, ~0U, 0);
        // The soft limit sends SIGXCPU; the hard one a second later kills.
        Limit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1);
        Limit(RLIMIT_AS, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes));
        Limit(RLIMIT_FSIZE, rlim_t(limits.fileBytes), rlim_t(limits.fileBytes));
        Limit(RLIMIT_CORE, 0, 0);
        Limit(RLIMIT_NOFILE, 256, 256);
        // An ignored signal stays ignored across execve, so the server's setting would otherwise
        // reach the child.
        signal(SIGPIPE, SIG_DFL);
        // Returns only on failure. 127 then stands for that and 126 for a failed setup;
        // DescribeFailure treats both alike.
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    outcome.started = true;
    // Also from this side: the group exists before anything below needs it.
    setpgid(pid, pid);
    auto deadline = start + std::chrono::seconds(limits.wallSeconds);
    // Doubles from 0.5 ms up to 10 ms: a short run is noticed quickly, and a long one costs few
    // wake-ups.
    auto pause = std::chrono::microseconds(500);
    // Watched without reaping it, so that its process group cannot be reused
    // by another before whatever it left running is killed with it.
    for (;;) {
        // Zeroed each time: with WNOHANG the call also returns 0 while the child still runs, and
        // only si_pid tells the two apart.
        siginfo_t info{};
        int rc = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == pid) || (rc < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    outcome.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    std::ifstream in(outputFile, std::ios::binary);
    // Sized for the most that is kept, then cut to what was read; a file that cannot be opened
    // gives an empty output.
    outcome.output.resize(kOutputLimit);
    in.read(outcome.output.data(), std::streamsize(kOutputLimit));
    outcome.output.resize(size_t(in.gcount()));
    return outcome;
}

std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits) {
    if (!outcome.started) return "the replay could not be started";
    // Tested before the signals, because a child killed at the deadline also ends with SIGKILL.
    if (outcome.timedOut) return "the replay took longer than " + std::to_string(limits.wallSeconds) + " s";
    if (outcome.signal == SIGXCPU || outcome.signal == SIGKILL)
        return "the replay took more than " + std::to_string(limits.cpuSeconds) + " s of CPU time";
    if (outcome.signal == SIGXFSZ) return "the replay wrote more than the file size limit";
    if (outcome.signal != 0) return std::string("the replay ended on signal ") + strsignal(outcome.signal);
    if (outcome.exitCode == 127 || outcome.exitCode == 126) return "the game could not be run";
    if (outcome.exitCode != 0) return "the replay failed with exit code " + std::to_string(outcome.exitCode);
    return {};
}

}  // namespace server
