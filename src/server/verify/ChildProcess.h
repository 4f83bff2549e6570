#pragma once
// Runs a program as a child process under limits: CPU time, address space,
// the size of any file it writes, and a wall-clock timeout after which it
// is killed. Its standard output and error go to one file.
#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct ChildLimits {
    int cpuSeconds = 30;
    int64_t memoryBytes = int64_t(1) << 30;
    int64_t fileBytes = int64_t(16) << 20;
    int wallSeconds = 60;
};

struct ChildOutcome {
    bool started = false;
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    bool timedOut = false;
    std::string output;  // its standard output and error, the first megabyte
    double wallMs = 0;
};

// `argv[0]` is the program's path; `environment` is all it sees of ours.
ChildOutcome RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::string& workingDir, const std::string& outputFile, const ChildLimits& limits);

// Why the outcome is a failure, in words; empty when it exited with 0.
std::string DescribeFailure(const ChildOutcome& outcome, const ChildLimits& limits);

}  // namespace server
