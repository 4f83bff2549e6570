/*
 * Turns a raw status and body text into an answer the callers can test with ok() and read as JSON.
 */
#include "targets/online/GameServerAnswer.h"

namespace targets {

GameServerAnswer GameServerAnswer::From(long status, const std::string& body) {
    GameServerAnswer answer;
    answer.status = status;
    // With exceptions off, text that is not JSON parses to a discarded value, made null below so
    // that is_object() checks work on it.
    answer.body = nlohmann::json::parse(body, nullptr, false);
    if (answer.body.is_discarded()) answer.body = nullptr;
    if (status < 200 || status >= 300) {
        answer.error = "the game server answered " + std::to_string(status);
        if (answer.body.is_object() && answer.body.contains("error") && answer.body["error"].is_string())
            answer.error += ": " + answer.body["error"].get<std::string>();
    }
    return answer;
}

}  // namespace targets
