#pragma once
// Running the program and reading files, for the balance tests.
#include <string>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace balance_test {

using Result = testsupport::CommandResult;

// Runs a shell command without a display, its per-user folder inside `home`.
Result Shell(const std::string& command, const std::string& home);
std::string ReadFile(const std::string& path);
bool Has(const std::string& text, const std::string& part);

// A fresh folder under /tmp, removed with the object.
class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("slowmo-balance-test") {}
};

}  // namespace balance_test
