/*
 * Runs shell commands for the balance tests without a display or sound device, with user data kept
 * in a folder the test chooses, and reads and searches the text they leave.
 */
#include "balance/BalanceTestTools.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace balance_test {

// The exports come before the command in the same shell, so they hold for all of it. The folder
// stands in single quotes and must not contain one itself.
Result Shell(const std::string& command, const std::string& home) {
    std::string full =
        "unset DISPLAY WAYLAND_DISPLAY; export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        home + "/xdg'; " + command;
    return testsupport::RunCommand(full);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace balance_test
