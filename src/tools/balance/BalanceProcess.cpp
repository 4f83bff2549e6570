/*
 * Starts a program with posix_spawn, waits for it by polling until it ends or its time is up, and
 * then reads what it wrote from the output file. The helpers build the argument and environment
 * arrays that posix_spawn takes. Every path after a successful start waits for the child, so that
 * none is left as a zombie.
 */
#include "tools/balance/BalanceProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tools {

namespace {

// The parent's environment, with the headless video and sound drivers.
std::vector<std::string> ChildEnvironment() {
    constexpr std::string_view kForced[] = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        bool replaced = std::any_of(std::begin(kForced), std::end(kForced), [&](std::string_view f) {
            // Compares names up to and including the equals sign, so a longer name with the same
            // beginning is kept. The old entry must go, because with two of one name it is unclear
            // which the child reads.
            return entry.substr(0, f.find('=') + 1) == f.substr(0, f.find('=') + 1);
        });
        if (!replaced) env.emplace_back(entry);
    }
    for (auto f : kForced) env.emplace_back(f);
    return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// null at the end marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Gives an empty string when the file is missing or empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

BalanceProcess BalanceProcess::Run(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& outputFile, std::chrono::milliseconds timeout) {
    BalanceProcess result;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = ChildEnvironment();
    std::vector<char*> argvPointers = Pointers(argv), envPointers = Pointers(env);

    // The files are opened in the child only, so no other round's child
    // started meanwhile inherits them.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in the order added, so standard output is already the file here. Sharing one
    // open file keeps a common write position; opening it twice would let the two streams
    // overwrite each other.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program.c_str(), &files, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns the error number instead of setting errno. The status is still
    // NotStarted.
    if (failed != 0) {
        result.error = "cannot start '" + program + "': " + std::strerror(failed);
        return result;
    }

    // Rounds take a fraction of a second: a short, growing poll costs nothing.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(2);
    int status = 0;
    for (;;) {
        // Asked before the deadline is checked, so a round that ended during the last pause counts
        // as ended.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            result.error = std::string("lost the round's process: ") + std::strerror(errno);
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, and makes sure it has stopped writing before its output
            // is read.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            result.status = Status::TimedOut;
            result.output = ReadAll(outputFile);
            return result;
        }
        std::this_thread::sleep_for(pause);
        // Pauses run 2, 4, 8, 16, 32 and then 50 ms, so a timeout is noticed about 50 ms late at
        // worst on an idle machine.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    if (WIFSIGNALED(status)) {
        result.status = Status::Signalled;
        result.code = WTERMSIG(status);
    } else {
        result.status = Status::Exited;
        result.code = WEXITSTATUS(status);
    }
    result.output = ReadAll(outputFile);
    return result;
}

}  // namespace tools
