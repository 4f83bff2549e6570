#pragma once
// One program run as a child process, its output in a file, stopped when it
// runs longer than it may.
#include <chrono>
#include <string>
#include <vector>

namespace tools {

struct BalanceProcess {
    enum class Status { Exited, Signalled, TimedOut, NotStarted };

    Status status = Status::NotStarted;
    int code = 0;        // the exit code, or the signal that ended it
    std::string output;  // standard output and standard error, as written
    std::string error;   // why it could not start

    // Runs `program` with `arguments`, standard input empty and both outputs
    // into `outputFile`, without a display or sound device. A run still going
    // after `timeout` is killed.
    static BalanceProcess Run(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& outputFile, std::chrono::milliseconds timeout);
};

}  // namespace tools
