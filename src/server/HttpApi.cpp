#include "server/HttpApi.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/Week.h"
#include "server/api/DisplayName.h"
#include "server/api/RequestParser.h"
#include "server/verify/Verifier.h"

namespace server {

namespace {

using nlohmann::json;

// What the log line and the metrics say of the request being served; the
// same thread serves a request from start to end.
struct RequestNote {
    std::chrono::steady_clock::time_point start;
    std::string route = "other";
    int64_t account = 0;
};
thread_local RequestNote note;

constexpr int kTopMost = 100;
constexpr int kAroundMost = 25;
constexpr int kRecentReports = 5;

void Answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    Answer(res, status, {{"error", why}});
}

int64_t Now() {
    return int64_t(std::time(nullptr));
}

std::string ShownName(const std::string& name, int64_t account) {
    return name.empty() ? "Player " + std::to_string(account) : name;
}

json EntryJson(const BoardEntry& e, int64_t you) {
    return {{"rank", e.rank},
            {"account", e.account},
            {"name", ShownName(e.name, e.account)},
            {"score", e.score},
            {"you", e.account == you}};
}

json ReportJson(const ReportState& r) {
    json j = {{"report", r.id}, {"score", r.score}, {"status", r.status}};
    if (!r.reason.empty()) j["reason"] = r.reason;
    return j;
}

// "period=all|week"; nothing when it is neither.
std::optional<Period> PeriodOf(const httplib::Request& req) {
    std::string p = req.has_param("period") ? req.get_param_value("period") : "all";
    if (p == "all") return Period::AllTime;
    if (p == "week") return Period::Week;
    return std::nullopt;
}

std::optional<int> CountParam(const httplib::Request& req, const char* name, int fallback, int least, int most) {
    if (!req.has_param(name)) return fallback;
    std::string text = req.get_param_value(name);
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < least || n > most) return std::nullopt;
    return n;
}

}  // namespace

HttpApi::HttpApi(Store& store, Verifier& verifier, Metrics& metrics, const ServerOptions& options, LogLine log)
    : store_(store),
      verifier_(verifier),
      metrics_(metrics),
      options_(options),
      log_(std::move(log)),
      perAddress_(options.addressPerMinute),
      reportsPerAccount_(options.reportsPerMinute),
      signInsPerAddress_(options.signInsPerMinute),
      site_(options.siteDir) {}

void HttpApi::Install(httplib::Server& http) {
    http.set_payload_max_length(size_t(options_.maxBodyBytes));
    // Small answers go out at once instead of waiting for the next ack.
    http.set_tcp_nodelay(true);
    // The library closes a connection after five requests by default; a
    // client that keeps one open should not pay a new handshake so often.
    http.set_keep_alive_max_count(10000);
    http.set_read_timeout(10);
    http.set_write_timeout(10);

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        note = RequestNote{std::chrono::steady_clock::now()};
        if (int wait = perAddress_.Take(req.remote_addr)) {
            res.set_header("Retry-After", std::to_string(wait));
            Refuse(res, 429, "too many requests from this address; try again in " + std::to_string(wait) + " s");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Statuses the library sets itself (no route, a body too large) get a
        // JSON reason too; ours already carry one.
        if (!res.body.empty()) return;
        if (res.status == 404)
            Refuse(res, 404, "no such endpoint");
        else if (res.status == 413)
            Refuse(res, 413,
                   "the body is too large (and a form-encoded body over 8 KiB always is: send application/json)");
        else if (res.status == 400)
            Refuse(res, 400, "the request is malformed");
        else
            Refuse(res, res.status, "the request cannot be served");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const StoreError& e) {
            Refuse(res, 503, std::string("the store is unavailable: ") + e.what());
        } catch (const std::exception&) {
            Refuse(res, 500, "the server failed on this request");
        } catch (...) {
            Refuse(res, 500, "the server failed on this request");
        }
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - note.start).count();
        metrics_.CountRequest(note.route, res.status);
        char line[512];
        // The path alone: no query, no header, so no secret ever reaches the log.
        std::snprintf(line, sizeof line, "request address=%s method=%s path=%.200s status=%d ms=%.2f account=%lld",
                      req.remote_addr.c_str(), req.method.c_str(), req.path.c_str(), res.status, ms,
                      static_cast<long long>(note.account));
        log_(line);
    });

    // The account behind the request's secret, or a 401 already answered.
    auto signedIn = [this](const httplib::Request& req, httplib::Response& res) -> std::optional<Account> {
        auto secret = BearerSecret(req.get_header_value("Authorization"));
        if (!secret) {
            Refuse(res, 401, "sign in first: send \"Authorization: Bearer <secret>\"");
            return std::nullopt;
        }
        auto account = store_.FindAccount(HashSecret(*secret));
        if (!account) {
            Refuse(res, 401, "no account has this secret; sign in to make one");
            return std::nullopt;
        }
        note.account = account->id;
        return account;
    };

    http.Get("/api/v1/health", [this](const httplib::Request&, httplib::Response& res) {
        note.route = "health";
        if (store_.Reachable())
            Answer(res, 200, {{"status", "ok"}});
        else
            Refuse(res, 503, "the store cannot be reached");
    });

    http.Get("/api/v1/metrics", [this](const httplib::Request&, httplib::Response& res) {
        note.route = "metrics";
        Answer(res, 200, metrics_.Snapshot(store_.PendingCount()));
    });

    http.Post("/api/v1/sign-in", [this](const httplib::Request& req, httplib::Response& res) {
        note.route = "sign-in";
        auto parsed = ParseSignIn(req.body);
        if (!parsed.value) return Refuse(res, 400, parsed.error);
        SecretHash hash = HashSecret(parsed.value->secret);
        std::optional<Account> account = store_.FindAccount(hash);
        bool created = false;
        if (!account) {
            if (int wait = signInsPerAddress_.Take(req.remote_addr)) {
                res.set_header("Retry-After", std::to_string(wait));
                return Refuse(res, 429,
                              "too many new accounts from this address; try again in " + std::to_string(wait) + " s");
            }
            account = store_.SignIn(hash, Now(), created);
        }
        note.account = account->id;
        Answer(res, created ? 201 : 200,
               {{"account", account->id}, {"name", ShownName(account->name, account->id)}, {"created", created}});
    });

    http.Put("/api/v1/name", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
        note.route = "name";
        auto account = signedIn(req, res);
        if (!account) return;
        auto parsed = ParseName(req.body);
        if (!parsed.value) return Refuse(res, 400, parsed.error);
        if (std::string why = DisplayNameRefusal(parsed.value->name); !why.empty()) return Refuse(res, 422, why);
        store_.SetName(account->id, parsed.value->name);
        Answer(res, 200, {{"account", account->id}, {"name", parsed.value->name}});
    });

    http.Post("/api/v1/scores", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
        note.route = "scores";
        auto account = signedIn(req, res);
        if (!account) return;
        auto parsed = ParseScoreReport(req.body, size_t(options_.maxRecordingBytes));
        if (!parsed.value) return Refuse(res, 400, parsed.error);
        if (int wait = reportsPerAccount_.Take(std::to_string(account->id))) {
            res.set_header("Retry-After", std::to_string(wait));
            return Refuse(res, 429, "too many reports from this account; try again in " + std::to_string(wait) + " s");
        }
        // Committed before the answer: a report the client saw accepted is kept.
        // A recording this account sent before (every start of the game sends
        // the best run again, and a 503 may have hidden a commit) is answered
        // as that report stands, and is not replayed again.
        AddedReport kept = store_.AddReport(account->id, parsed.value->score, parsed.value->recording, Now());
        if (kept.added) verifier_.Notify();
        res.set_header("Location", "/api/v1/reports/" + std::to_string(kept.report.id));
        json body = ReportJson(kept.report);
        if (!kept.added) body["repeated"] = true;
        Answer(res, 202, body);
    });

    http.Get(R"(/api/v1/reports/(\d{1,18}))", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
        note.route = "reports";
        auto account = signedIn(req, res);
        if (!account) return;
        auto report = store_.Report(std::stoll(req.matches[1].str()));
        // Another account's report is as unknown as a missing one.
        if (!report || report->account != account->id) return Refuse(res, 404, "no such report of this account");
        Answer(res, 200, ReportJson(*report));
    });

    http.Get("/api/v1/board", [this](const httplib::Request& req, httplib::Response& res) {
        note.route = "board";
        auto period = PeriodOf(req);
        if (!period) return Refuse(res, 400, "\"period\" must be all or week");
        auto top = CountParam(req, "top", 10, 1, kTopMost);
        if (!top) return Refuse(res, 400, "\"top\" must be a whole number from 1 to " + std::to_string(kTopMost));
        int64_t week = WeekOf(Now());
        json entries = json::array();
        for (const BoardEntry& e : store_.Top(*period, week, *top)) entries.push_back(EntryJson(e, 0));
        Answer(res, 200,
               {{"period", *period == Period::AllTime ? "all" : "week"}, {"week", week}, {"entries", entries}});
    });

    http.Get("/api/v1/board/me", [this, signedIn](const httplib::Request& req, httplib::Response& res) {
        note.route = "board-me";
        auto secret = BearerSecret(req.get_header_value("Authorization"));
        if (!secret) return Refuse(res, 401, "sign in first: send \"Authorization: Bearer <secret>\"");
        auto period = PeriodOf(req);
        auto around = CountParam(req, "around", 5, 0, kAroundMost);
        // An unknown secret is told before a bad query, as on every endpoint
        // that needs an account (looked up apart only on this error path).
        if ((!period || !around) && !signedIn(req, res)) return;
        if (!period) return Refuse(res, 400, "\"period\" must be all or week");
        if (!around)
            return Refuse(res, 400, "\"around\" must be a whole number from 0 to " + std::to_string(kAroundMost));
        int64_t week = WeekOf(Now());
        // The most read of all: the account, its place and its reports in one call to the store.
        OwnBoard own = store_.OwnBoardOf(HashSecret(*secret), *period, week, *around, kRecentReports);
        if (!own.account) return Refuse(res, 401, "no account has this secret; sign in to make one");
        note.account = own.account->id;
        json entries = json::array(), mine = nullptr;
        for (const BoardEntry& e : own.entries) {
            entries.push_back(EntryJson(e, own.account->id));
            if (e.account == own.account->id) mine = EntryJson(e, own.account->id);
        }
        json reports = json::array();
        for (const ReportState& r : own.reports) reports.push_back(ReportJson(r));
        Answer(res, 200,
               {{"period", *period == Period::AllTime ? "all" : "week"},
                {"week", week},
                {"you", mine},
                {"entries", entries},
                {"reports", reports}});
    });

    // Everything else is the site, when there is one.
    http.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
        note.route = "site";
        if (req.path.rfind("/api/", 0) == 0 || !site_.usable()) return Refuse(res, 404, "no such endpoint");
        SiteAnswer file = site_.Serve(req.path, req.get_header_value("Accept-Encoding"),
                                      req.get_header_value("If-None-Match"));
        res.status = file.status;
        res.set_header("Vary", "Accept-Encoding");
        if (!file.etag.empty()) {
            res.set_header("ETag", file.etag);
            // Revalidated on every fetch (a 304 when unchanged), so that the
            // service worker sees a new build as soon as it is served.
            res.set_header("Cache-Control", "no-cache");
        }
        if (!file.contentEncoding.empty()) {
            res.set_header("Content-Encoding", file.contentEncoding);
            // The library compresses text answers itself for a client that
            // accepts it, on top of any encoding already set: an answer that
            // is compressed already must not be offered to it. (The request
            // is the library's own, not const, object.)
            const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        }
        if (file.status != 304) res.set_content(std::move(file.body), file.contentType.c_str());
    });
}

}  // namespace server
