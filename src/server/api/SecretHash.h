#pragma once
// An account's secret is kept only as its SHA-256 hash. The secret is 128
// random bits, so a plain hash cannot be searched back the way a password's
// could; a slow, salted hash would buy nothing here and cost every request.
#include <array>
#include <cstdint>
#include <string_view>

namespace server {

using SecretHash = std::array<uint8_t, 32>;

SecretHash HashSecret(std::string_view secret);
// Compares in constant time, so the answer's timing tells nothing of the bytes.
bool SameHash(const SecretHash& a, const SecretHash& b);

}  // namespace server
