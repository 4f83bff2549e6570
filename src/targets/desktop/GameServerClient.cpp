/*
 * Sends one JSON request over HTTP and turns the reply into a GameServerAnswer. Send checks the
 * address before it builds anything, so the secret is not put into a request for an address that
 * AddressProblem refuses. Failures of the address or the transfer come back as text in `error`;
 * once a transfer completes, its status and body go to GameServerAnswer::From. A curl handle is
 * made for each call, so calls share no connection.
 */
#include "targets/desktop/GameServerClient.h"

#include <curl/curl.h>

#include "targets/online/DeviceSecret.h"

namespace targets {

namespace {

// curl takes any return value other than the number of bytes offered as a failed write and ends
// the transfer. Data may arrive in several pieces, hence the append.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

// Trailing slashes are dropped because Send joins the request's path straight onto this address.
GameServerClient::GameServerClient(std::string server, std::string secret, std::string caFile)
    : server_(std::move(server)), secret_(std::move(secret)), caFile_(std::move(caFile)) {
    while (!server_.empty() && server_.back() == '/') server_.pop_back();
}

std::string GameServerClient::NewSecret() {
    return NewDeviceSecret();
}

std::string GameServerClient::AddressProblem() const {
    if (server_.rfind("https://", 0) == 0 && server_.size() > 8) return {};
    for (const char* local : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"})
        if (server_.rfind(local, 0) == 0) return {};
    return "the game server's address must start with https:// (plain http only to this machine)";
}

GameServerAnswer GameServerClient::Send(const GameServerRequest& request) const {
    const std::string& method = request.method;
    const std::string& body = request.body;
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
    std::string url = server_ + request.path;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    // Without this curl may use signals for time-outs, which is unsafe when calls run off the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    if (method == "POST") {
        // curl keeps only the pointer to the body, so the request must stay alive until the
        // transfer ends. The explicit size spares curl from measuring the text up to a zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    CURLcode result = curl_easy_perform(c);
    // The list can go only after the transfer, since curl does not copy it; freeing it before the
    // result is checked covers both outcomes.
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        // curl's own words name the failure (a refused certificate among
        // them), never the request's headers.
        answer.error = std::string("the game server cannot be reached: ") + curl_easy_strerror(result);
        return answer;
    }
    long status = 0;
    // An HTTP error such as 404 still counts as CURLE_OK, so it arrives here and is told apart by
    // its status alone.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return GameServerAnswer::From(status, received);
}

}  // namespace targets
