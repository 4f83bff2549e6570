// The verifier's child runs: each limit ends a runaway child with its own
// reason, and the server goes on.
#include <gtest/gtest.h>

#include "server/verify/ChildProcess.h"
#include "support/TempFolder.h"

namespace server {

TEST(ChildProcess, EachLimitEndsARunawayWithItsReason) {
    testsupport::TempFolder folder("slowmo-server-child");
    ChildLimits limits;
    // Kept below the wall limit so that the spin runs out of CPU time first; the sleeper uses
    // almost none and so reaches the 3 seconds instead.
    limits.cpuSeconds = 1;
    limits.wallSeconds = 3;
    limits.fileBytes = 4096;
    // 256 << 20 is 268,435,456 bytes; the Python row asks for 512 << 20, twice that.
    limits.memoryBytes = int64_t(256) << 20;
    struct Case {
        const char* what;
        const char* script;
        const char* reason;  // empty: a clean exit
    };
    // With exec the command replaces the shell, so the limits act on that very process. Python
    // turns the refused allocation into a MemoryError and exits with 1, so that row expects a
    // plain exit code.
    const Case cases[] = {
        {"a clean exit", "echo fine", ""},
        {"a failure", "exit 3", "exit code 3"},
        {"a spin", "while :; do :; done", "CPU time"},
        {"a sleeper", "exec sleep 30", "longer than 3 s"},
        {"a big file", "exec head -c 100000 /dev/zero > big", "file size"},
        {"a greedy one", "exec /usr/bin/python3 -c 'x = bytearray(512 << 20)'", "exit code 1"},
    };
    for (const Case& c : cases) {
        ChildOutcome outcome = RunChild({"/bin/sh", "-c", c.script}, {"PATH=/usr/bin:/bin"}, folder.path(),
                                        folder / "out.txt", limits);
        std::string why = DescribeFailure(outcome, limits);
        // An empty reason needs its own exact check, since find("") matches in any text.
        if (*c.reason == 0) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": \"" << why << "\"";
        }
    }
    // Both streams land in one output, in the order written.
    ChildOutcome echoed = RunChild({"/bin/sh", "-c", "echo hello; echo oops >&2"}, {}, folder.path(),
                                   folder / "out.txt", limits);
    EXPECT_EQ(echoed.output, "hello\noops\n");
    ChildOutcome missing = RunChild({"/nonexistent/game"}, {}, folder.path(), folder / "out.txt", limits);
    EXPECT_EQ(DescribeFailure(missing, limits), "the game could not be run");
}

}  // namespace server
