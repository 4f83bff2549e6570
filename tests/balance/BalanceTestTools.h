#pragma once
// Running the program and reading files, for the balance tests.
#include <map>
#include <string>
#include <vector>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceRound.h"

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace balance_test {

using Result = testsupport::CommandResult;

// Runs a shell command without a display, its per-user folder inside `home`.
Result Shell(const std::string& command, const std::string& home);
std::string ReadFile(const std::string& path);
bool Has(const std::string& text, const std::string& part);

// Every round of `plan` played, scored 1000 plus the shift of its loadout
// (0 for one not named) and up 50 s plus a hundredth of that, spread over
// the rounds so that ranks tie nowhere.
std::vector<tools::BalanceRound> PlayedRounds(const tools::BalancePlan& plan, const std::map<std::string, int>& shifts);
// The row of a markdown table that starts with `loadout`, or empty.
std::string RowOf(const std::string& page, const std::string& loadout);

// A fresh folder under /tmp, removed with the object.
class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("slowmo-balance-test") {}
};

}  // namespace balance_test
