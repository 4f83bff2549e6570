#pragma once
// The HTTP JSON API under /api/v1/ (docs/game-server.md): sign-in, names,
// score reports, board reads, health and metrics; and the browser game's
// site on the same origin when one is given. Every request is capped,
// rate-limited, answered in JSON and logged in one line without secrets.
#include <functional>
#include <string>

#include "server/Metrics.h"
#include "server/RateLimiter.h"
#include "server/ServerOptions.h"
#include "server/SiteFiles.h"
#include "server/Store.h"

namespace httplib {
class Server;
}

namespace server {

class Verifier;

class HttpApi {
public:
    using LogLine = std::function<void(const std::string&)>;
    HttpApi(Store& store, Verifier& verifier, Metrics& metrics, const ServerOptions& options, LogLine log);
    void Install(httplib::Server& http);

private:
    Store& store_;
    Verifier& verifier_;
    Metrics& metrics_;
    const ServerOptions& options_;
    LogLine log_;
    RateLimiter perAddress_;
    RateLimiter reportsPerAccount_;
    RateLimiter signInsPerAddress_;
    SiteFiles site_;
};

}  // namespace server
