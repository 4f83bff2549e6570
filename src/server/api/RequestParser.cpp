/*
 * Turns a request body into a typed struct or a reason for refusing it. Each typed body parser
 * goes through ParseJsonObject first, then CheckKeys, then its own type and range tests, and sets
 * the value only after the last of them. The order matters: looking up a key in a const json needs
 * an object that holds the key, which the first two steps establish. BearerSecret reads a header
 * instead, and shares IsSecretText with the sign-in body so that both accept the same form.
 */
#include "server/api/RequestParser.h"

#include <initializer_list>

#include "engine/core/JsonDepth.h"

namespace server {

namespace {

using nlohmann::json;

// Every key of `body` must be one of `known`, and each of `required` present.
std::string CheckKeys(const json& body, std::initializer_list<std::string_view> known) {
    // Unknown fields are reported before missing ones: {"nme": "x"} sent as a name is refused for
    // "nme", not for the absent "name".
    for (const auto& [key, value] : body.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || key == k;
        if (!found) return "unknown field \"" + key + "\"";
    }
    for (std::string_view k : known)
        if (!body.contains(k)) return "the field \"" + std::string(k) + "\" is missing";
    return {};
}

}  // namespace

Parsed<json> ParseJsonObject(std::string_view body) {
    Parsed<json> r;
    // Depth is measured on the raw text, before a deeply nested body can be built as a tree.
    if (engine::JsonNestsTooDeep(body, kBodyDepthLimit)) {
        r.error = "the body's " + engine::JsonTooDeepReason(kBodyDepthLimit);
        return r;
    }
    // The last argument turns exceptions off, so a syntax error gives a discarded value instead of
    // a throw.
    json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) {
        r.error = "the body is not JSON";
        return r;
    }
    if (!parsed.is_object()) {
        r.error = "the body must be a JSON object";
        return r;
    }
    r.value = std::move(parsed);
    return r;
}

// Uppercase digits are refused, so one secret has one spelling and therefore one hash.
bool IsSecretText(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

Parsed<SignInRequest> ParseSignIn(std::string_view body) {
    Parsed<SignInRequest> r;
    auto object = ParseJsonObject(body);
    if (!object.value) return {std::nullopt, object.error};
    const json& j = *object.value;
    if (r.error = CheckKeys(j, {"secret"}); !r.error.empty()) return r;
    if (!j["secret"].is_string() || !IsSecretText(j["secret"].get_ref<const std::string&>())) {
        r.error = "\"secret\" must be 32 lowercase hexadecimal digits (128 random bits)";
        return r;
    }
    r.value = SignInRequest{j["secret"].get<std::string>()};
    return r;
}

Parsed<NameRequest> ParseName(std::string_view body) {
    Parsed<NameRequest> r;
    auto object = ParseJsonObject(body);
    if (!object.value) return {std::nullopt, object.error};
    const json& j = *object.value;
    if (r.error = CheckKeys(j, {"name"}); !r.error.empty()) return r;
    if (!j["name"].is_string()) {
        r.error = "\"name\" must be a string";
        return r;
    }
    r.value = NameRequest{j["name"].get<std::string>()};
    return r;
}

Parsed<ScoreReportRequest> ParseScoreReport(std::string_view body, size_t maxRecordingBytes) {
    Parsed<ScoreReportRequest> r;
    auto object = ParseJsonObject(body);
    if (!object.value) return {std::nullopt, object.error};
    const json& j = *object.value;
    if (r.error = CheckKeys(j, {"score", "recording"}); !r.error.empty()) return r;
    const json& score = j["score"];
    // The unsigned test refuses a value such as 2^63 before it is converted to int64_t, which
    // cannot hold it. A score written as 5.0 is a float to the parser and is refused too.
    if (!score.is_number_integer() || (score.is_number_unsigned() && score.get<uint64_t>() > INT32_MAX) ||
        score.get<int64_t>() < 0 || score.get<int64_t>() > INT32_MAX) {
        r.error = "\"score\" must be a whole number from 0 to 2147483647";
        return r;
    }
    if (!j["recording"].is_string()) {
        r.error = "\"recording\" must be a string: the run's recording, JSON lines";
        return r;
    }
    const std::string& recording = j["recording"].get_ref<const std::string&>();
    // This is the size of the decoded string: a line break escaped as two characters in the body
    // counts as one byte here.
    if (recording.size() > maxRecordingBytes) {
        r.error = "the recording is larger than " + std::to_string(maxRecordingBytes) + " bytes";
        return r;
    }
    r.value = ScoreReportRequest{score.get<int64_t>(), recording};
    return r;
}

std::optional<std::string> BearerSecret(std::string_view authorization) {
    constexpr std::string_view kScheme = "Bearer ";
    // substr stops at the text's end, so a header shorter than the scheme compares unequal. The
    // match is case-sensitive.
    if (authorization.substr(0, kScheme.size()) != kScheme) return std::nullopt;
    std::string_view secret = authorization.substr(kScheme.size());
    if (!IsSecretText(secret)) return std::nullopt;
    return std::string(secret);
}

}  // namespace server
