#pragma once
// The device's account on the leaderboard server is a secret of 128 random
// bits, made on first use and kept in "game-server.secret" in the data
// folder, readable by its owner only (the browser's folder lives in its
// persistent storage). It is never logged.
#include <string>

namespace targets {

// 128 random bits from the system's random source, as 32 hex digits.
std::string NewDeviceSecret();
// The data folder's secret, made when there is none; empty with `error`
// set when it cannot be read or kept.
std::string DeviceSecret(const std::string& dataFolder, std::string& error);

}  // namespace targets
