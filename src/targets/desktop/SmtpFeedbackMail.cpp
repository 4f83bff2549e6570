#include "targets/desktop/SmtpFeedbackMail.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "targets/desktop/FeedbackMessage.h"
#include "world/Settings.h"

namespace targets {

namespace {

// The total covers the whole transfer, connecting included, so the two limits do not add up to 20
// seconds.
constexpr long kConnectTimeoutMs = 5000;
constexpr long kTotalTimeoutMs = 15000;

// The library's start-up is not safe beside other threads: it runs on the
// thread that makes the sender, before any send's worker starts.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// How long one wait for the connection may last before the loop looks again.
constexpr int kPollMs = 1000;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as below 0x20.
bool Control(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// An address goes into "MAIL FROM:<...>", "RCPT TO:<...>" and a header line.
bool UsableAddress(const std::string& address) {
    return !address.empty() && std::none_of(address.begin(), address.end(),
                                            [](char c) { return Control(c) || c == ' ' || c == '<' || c == '>'; });
}

// The host goes into the server's URL: a name or an IPv4 address, or an IPv6
// address in brackets; nothing that could add a login, path or port.
bool UsableHost(const std::string& host) {
    // all_of is true for an empty range, so the size check is what refuses "[]"; "[::1]" passes.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
    // A colon is not in the set, so a host that brings its own port, such as "mail:25", is
    // refused.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

// The part of the message curl has not fetched yet. It is only a view, so the string behind it
// must live until the transfer ends.
struct Upload {
    std::string_view rest;
};

// curl calls this until it returns 0, which ends the upload. A message of 20000 bytes with a
// buffer of 16384 goes out as 16384, then 3616, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    size_t n = std::min(size * count, upload->rest.size());
    std::memcpy(buffer, upload->rest.data(), n);
    upload->rest.remove_prefix(n);
    return n;
}

// Keeps the result on a single line: "denied\r\n" becomes "denied", and a line break in the middle
// becomes blanks.
std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), Control, ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// curl's own text, the server's last reply code and curl's details. A refused
// login leaves the details empty, so the reply code is what tells it apart.
std::string Describe(CURLcode code, long reply, const char* details) {
    std::string text = curl_easy_strerror(code);
    if (reply != 0) text += " (last SMTP reply " + std::to_string(reply) + ")";
    std::string more = OneLine(details);
    // Details that only repeat curl's general text are left out.
    if (!more.empty() && more != curl_easy_strerror(code)) text += ": " + more;
    return "Feedback mail not sent: " + text;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Multi = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
constexpr const char* kAbandoned = "Feedback mail not sent: the game closed during the send";

using Recipients = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

// Each send runs its transfer through a multi handle of its own, in a loop
// that Abandon() can wake at once: a server that keeps silent would
// otherwise hold the worker until the time-out.
struct SmtpFeedbackMail::UnderWay {
    std::mutex mutex;
    bool abandoned = false;
    std::vector<CURLM*> multis;

    bool Abandoned() {
        std::lock_guard lock(mutex);
        return abandoned;
    }

    // The sockets the send has open (two while both address families are
    // tried), known to the send's own thread only.
    struct Connection {
        std::vector<curl_socket_t> sockets;
    };
    static curl_socket_t Open(void* user, curlsocktype, curl_sockaddr* address) {
        curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD) static_cast<Connection*>(user)->sockets.push_back(socket);
        return socket;
    }
    static int Close(void* user, curl_socket_t socket) {
        std::erase(static_cast<Connection*>(user)->sockets, socket);
        return ::close(socket);
    }

    // `connection` outlives both handles: either may close a socket.
    CURLcode Perform(CURL* curl, CURLM* multi, Connection& connection) {
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &Open);
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &connection);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Close);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &connection);
        {
            std::lock_guard lock(mutex);
            if (abandoned) return CURLE_ABORTED_BY_CALLBACK;
            if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
            multis.push_back(multi);
        }
        CURLcode code = CURLE_ABORTED_BY_CALLBACK;
        for (int running = 1; running && !Abandoned();) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (!running) {
                int left = 0;
                CURLMsg* done = curl_multi_info_read(multi, &left);
                code = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_RECV_ERROR;
            } else if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
                break;
            }
        }
        {
            std::lock_guard lock(mutex);
            multis.erase(std::find(multis.begin(), multis.end(), multi));
        }
        // Ending a connection half-way, the library says goodbye to the
        // server and waits for its answer, which a silent server never
        // gives: the connection is shut first, so that the goodbye fails.
        if (code == CURLE_ABORTED_BY_CALLBACK)
            for (curl_socket_t socket : connection.sockets) ::shutdown(socket, SHUT_RDWR);
        curl_multi_remove_handle(multi, curl);
        return code;
    }
};

SmtpFeedbackMail::SmtpFeedbackMail(Account account)
    : account_(std::move(account)), underWay_(std::make_unique<UnderWay>()) {
    InitialiseCurlOnce();
}

SmtpFeedbackMail::~SmtpFeedbackMail() = default;

void SmtpFeedbackMail::Abandon() {
    std::lock_guard lock(underWay_->mutex);
    underWay_->abandoned = true;
    for (CURLM* multi : underWay_->multis) curl_multi_wakeup(multi);
}

SmtpFeedbackMail::Account SmtpFeedbackMail::FromSettings() {
    using world::Settings;
    Account account;
    account.host = Settings::Get(Settings::Text::MailHost);
    account.sender = Settings::Get(Settings::Text::MailSender);
    account.password = Settings::Get(Settings::Text::MailPassword);
    account.recipient = Settings::Get(Settings::Text::MailRecipient);
    account.caFile = Settings::Get(Settings::Text::MailCaFile);
    return account;
}

bool SmtpFeedbackMail::Configured() const {
    return UsableHost(account_.host) && UsableAddress(account_.sender) && UsableAddress(account_.recipient) &&
           account_.port > 0 && account_.port < 65536;
}

sdk::MailOutcome SmtpFeedbackMail::Send(const std::string& body) {
    if (!Configured()) return {false, "mail is not configured"};
    UnderWay::Connection connection;
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    Multi multi(curl_multi_init(), curl_multi_cleanup);
    if (!curl || !multi) return {false, "Feedback mail not sent: the mail client cannot start"};

    std::string message = ComposeFeedbackMessage(account_.sender, account_.recipient, body, std::time(nullptr));
    Upload upload{message};
    std::string url = "smtp://" + account_.host + ":" + std::to_string(account_.port);
    std::string from = "<" + account_.sender + ">";
    Recipients to(curl_slist_append(nullptr, ("<" + account_.recipient + ">").c_str()), curl_slist_free_all);
    char details[CURL_ERROR_SIZE] = "";

    CURLcode setup = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (setup == CURLE_OK) setup = curl_easy_setopt(curl.get(), option, value);
    };
    set(CURLOPT_ERRORBUFFER, details);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "smtp");
    // STARTTLS or nothing: the password never crosses an open connection.
    set(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account_.caFile.empty()) set(CURLOPT_CAINFO, account_.caFile.c_str());
    set(CURLOPT_USERNAME, account_.sender.c_str());
    set(CURLOPT_PASSWORD, account_.password.c_str());
    set(CURLOPT_MAIL_FROM, from.c_str());
    set(CURLOPT_MAIL_RCPT, to.get());
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_READFUNCTION, &ReadMessage);
    set(CURLOPT_READDATA, &upload);
    set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    if (setup != CURLE_OK || !to) return {false, Scrubbed(Describe(setup, 0, details))};

    CURLcode code = underWay_->Perform(curl.get(), multi.get(), connection);
    if (code == CURLE_OK) return {true, ""};
    if (code == CURLE_ABORTED_BY_CALLBACK) return {false, kAbandoned};
    long reply = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply);
    return {false, Scrubbed(Describe(code, reply, details))};
}

std::string SmtpFeedbackMail::Scrubbed(std::string text) const {
    std::vector<std::pair<std::string_view, std::string_view>> values = {
        {account_.password, "<password>"},
        {account_.sender, "<sender>"},
        {account_.recipient, "<recipient>"},
        {account_.host, "<host>"},
    };
    // Longest first, so that a value inside another goes with it.
    std::stable_sort(values.begin(), values.end(), [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
    for (auto [value, name] : values) {
        // An empty value is found at every position, so the loop below would insert its name
        // without end.
        if (value.empty()) continue;
        // The search goes on behind the inserted name. Otherwise a password "word" would be found
        // again inside "<password>" and replaced forever.
        for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + name.size()))
            text.replace(at, value.size(), name);
    }
    return text;
}

}  // namespace targets
