#pragma once
// Reads the JSON bodies of the API's requests. Each body is a flat object of
// known fields with known types; anything else is refused with a reason
// before it reaches the store. Pure functions, so the fuzzer can drive them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

// Bodies of the API nest two levels at most; this leaves room and no more.
inline constexpr int kBodyDepthLimit = 8;

struct SignInRequest {
    std::string secret;  // 32 hexadecimal digits: 128 random bits made by the client
};

struct NameRequest {
    std::string name;
};

struct ScoreReportRequest {
    int64_t score = 0;
    std::string recording;  // the run's recording, JSON lines
};

// On a refusal `value` is empty and `error` says why (a 400 to the client).
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;
};

Parsed<nlohmann::json> ParseJsonObject(std::string_view body);
Parsed<SignInRequest> ParseSignIn(std::string_view body);
Parsed<NameRequest> ParseName(std::string_view body);
Parsed<ScoreReportRequest> ParseScoreReport(std::string_view body, size_t maxRecordingBytes);

// A secret is sent as "Authorization: Bearer <32 hex digits>".
std::optional<std::string> BearerSecret(std::string_view authorization);
bool IsSecretText(std::string_view text);

}  // namespace server
