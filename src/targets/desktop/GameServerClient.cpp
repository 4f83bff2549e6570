#include "targets/desktop/GameServerClient.h"

#include <curl/curl.h>

#include <mutex>
#include <random>
#include <thread>

namespace {

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

GameServerClient::GameServerClient(std::string server, std::string secret, std::string caFile)
    : server_(std::move(server)), secret_(std::move(secret)), caFile_(std::move(caFile)) {
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
}

std::string GameServerClient::NewSecret() {
    std::random_device source;  // the system's random source on Linux
    std::string text;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = source();
        for (int nibble = 0; nibble < 8; ++nibble) text += kHex[(bits >> (4 * nibble)) & 0xF];
    }
    return text;
}

std::string GameServerClient::AddressProblem() const {
    if (server_.rfind("https://", 0) == 0 && server_.size() > 8) return {};
    for (const char* local : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"})
        if (server_.rfind(local, 0) == 0) return {};
    return "the game server's address must start with https:// (plain http only to this machine)";
}

GameServerAnswer GameServerClient::SignIn() {
    return Call("POST", "/api/v1/sign-in", nlohmann::json{{"secret", secret_}}.dump());
}

GameServerAnswer GameServerClient::ReportScore(int64_t score, const std::string& recording) {
    return Call("POST", "/api/v1/scores",
                nlohmann::json{{"score", score}, {"recording", recording}}
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

GameServerAnswer GameServerClient::ReportState(int64_t report) {
    return Call("GET", "/api/v1/reports/" + std::to_string(report), {});
}

GameServerAnswer GameServerClient::MyRank(bool thisWeek) {
    return Call("GET", std::string("/api/v1/board/me?period=") + (thisWeek ? "week" : "all"), {});
}

GameServerAnswer GameServerClient::Board(bool thisWeek, int top) {
    return Call("GET",
                std::string("/api/v1/board?period=") + (thisWeek ? "week" : "all") + "&top=" + std::to_string(top), {});
}

GameServerAnswer GameServerClient::Call(const std::string& method, const std::string& path, const std::string& body) {
    GameServerAnswer answer;
    if (std::string problem = AddressProblem(); !problem.empty()) {
        answer.error = problem;
        return answer;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        answer.error = "the HTTP client cannot start";
        return answer;
    }
    std::string received;
    std::string authorization = "Authorization: Bearer " + secret_;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, authorization.c_str());
    std::string url = server_ + path;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    CURLcode result = curl_easy_perform(c);
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        // curl's own words name the failure (a refused certificate among
        // them), never the request's headers.
        answer.error = std::string("the game server cannot be reached: ") + curl_easy_strerror(result);
        return answer;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = nlohmann::json::parse(received, nullptr, false);
    if (answer.body.is_discarded()) answer.body = nullptr;
    if (answer.status < 200 || answer.status >= 300) {
        answer.error = "the game server answered " + std::to_string(answer.status);
        if (answer.body.is_object() && answer.body.contains("error") && answer.body["error"].is_string())
            answer.error += ": " + answer.body["error"].get<std::string>();
    }
    return answer;
}

struct BackgroundScoreReport::Shared {
    std::mutex mutex;
    std::optional<GameServerAnswer> answer;
};

BackgroundScoreReport::BackgroundScoreReport(GameServerClient client, int64_t score, std::string recording)
    : shared_(std::make_shared<Shared>()) {
    auto report = [shared = shared_, client = std::move(client), score, recording = std::move(recording)]() mutable {
        GameServerAnswer answer = client.SignIn();
        if (answer.ok()) answer = client.ReportScore(score, recording);
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
    };
    std::thread(std::move(report)).detach();
}

BackgroundScoreReport::~BackgroundScoreReport() = default;

std::optional<GameServerAnswer> BackgroundScoreReport::Poll() {
    std::lock_guard lock(shared_->mutex);
    return shared_->answer;
}
