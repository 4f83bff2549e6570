/*
 * Gives the device the same secret on every start: DeviceSecret reads the file in the data folder
 * when there is one, and otherwise makes a secret with NewDeviceSecret and writes it out. A file
 * of the wrong shape is reported as an error and left in place.
 */
#include "targets/online/DeviceSecret.h"

#include <cstdint>
#include <filesystem>
#include <random>

#include "world/OwnerOnlyFile.h"
#include "world/RegularFile.h"

namespace fs = std::filesystem;

namespace targets {

namespace {
// A secret is one line.
constexpr size_t kSecretBytes = 4096;
}  // namespace

std::string NewDeviceSecret() {
    // The system's random source (getrandom on Linux, the browser's crypto
    // source in the browser).
    std::random_device source;
    std::string text;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = source();
        // The lowest nibble comes first: 0x1234abcd becomes "dcba4321". Four words of eight digits
        // give the 32 that DeviceSecret checks for.
        for (int nibble = 0; nibble < 8; ++nibble) text += kHex[(bits >> (4 * nibble)) & 0xF];
    }
    return text;
}

std::string DeviceSecret(const std::string& dataFolder, std::string& error) {
    fs::path file = fs::path(dataFolder) / "game-server.secret";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        auto text = world::ReadRegularFile(file, kSecretBytes, error);
        if (!text) return {};
        world::NarrowToOwner(file, error);
        // Drops the line end written after the secret; without one, find_first_of gives npos and
        // the whole text stays.
        std::string secret = text->substr(0, text->find_first_of("\r\n"));
        if (secret.size() == 32 && secret.find_first_not_of("0123456789abcdef") == std::string::npos) return secret;
        error = "the game server's secret in " + file.string() + " is not 32 hexadecimal digits";
        return {};
    }
    std::string secret = NewDeviceSecret();
    // A secret that could not be kept is not handed out, since the next start would make a
    // different one.
    if (!world::WriteOwnerOnlyFile(file, secret + "\n", error)) return {};
    return secret;
}

}  // namespace targets
