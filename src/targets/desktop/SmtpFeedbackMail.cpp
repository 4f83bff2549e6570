/*
 * Sends the player's text as one mail through libcurl. Send checks the account, composes the
 * message, sets up a curl handle whose read callback feeds the message from memory, and runs the
 * transfer in the calling thread. Once the handle exists, each failure passes through Describe and
 * then Scrubbed, so the returned text gives the cause without the account's values.
 */
#include "targets/desktop/SmtpFeedbackMail.h"

#include <curl/curl.h>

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

namespace {

// The total covers the whole transfer, connecting included, so the two limits do not add up to 20
// seconds.
constexpr long kConnectTimeoutMs = 5000;
constexpr long kTotalTimeoutMs = 15000;

// call_once makes concurrent senders wait until curl's global setup is complete, whichever thread
// comes first.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
using Recipients = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

}  // namespace

SmtpFeedbackMail::SmtpFeedbackMail(Account account) : account_(std::move(account)) {}

SmtpFeedbackMail::Account SmtpFeedbackMail::FromSettings() {
    using core::Settings;
    // The port is not read from the settings, so it keeps the struct's default.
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

MailOutcome SmtpFeedbackMail::Send(const std::string& body) {
    if (!Configured()) return {false, "mail is not configured"};
    InitialiseCurlOnce();
    Easy curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return {false, "Feedback mail not sent: the mail client cannot start"};

    std::string message = ComposeFeedbackMessage(account_.sender, account_.recipient, body, std::time(nullptr));
    // curl keeps bare pointers to the upload, the recipient list and the error buffer, so all of
    // them have to stay alive until curl_easy_perform returns.
    Upload upload{message};
    std::string url = "smtp://" + account_.host + ":" + std::to_string(account_.port);
    std::string from = "<" + account_.sender + ">";
    Recipients to(curl_slist_append(nullptr, ("<" + account_.recipient + ">").c_str()), curl_slist_free_all);
    char details[CURL_ERROR_SIZE] = "";

    CURLcode setup = CURLE_OK;
    // The first error stays in setup and the remaining options are skipped, so a curl without one
    // of the features stops the send before it connects. Taking the value by copy turns the
    // details array into the char pointer that curl_easy_setopt expects.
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
    // Nothing has been sent yet, so there is no server reply to report; 0 leaves it out.
    if (setup != CURLE_OK || !to) return {false, Scrubbed(Describe(setup, 0, details))};

    CURLcode code = curl_easy_perform(curl.get());
    if (code == CURLE_OK) return {true, ""};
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
