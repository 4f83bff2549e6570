#include "targets/web/FetchTransport.h"

#include <emscripten.h>

#include <map>

namespace targets::web {

namespace {

// The calls whose answers have not come back, by number.
std::map<int, std::shared_ptr<GameServerCall>> calls;
int lastCall = 0;
// Where the page writes an answer's text before it hands the answer over.
std::string answerText;

// The answer's status (0 when the request failed: no server, no network)
// and text go back through slowmo_fetch_buffer and slowmo_fetch_done. The
// secret goes only into the request's header; nothing is logged.
EM_JS(void, StartFetch, (int id, const char* method, const char* path, const char* body, const char* secret), {
    var headers = {'Content-Type' : 'application/json'};
    var bearer = UTF8ToString(secret);
    if (bearer) headers['Authorization'] = 'Bearer ' + bearer;
    var init = {method : UTF8ToString(method), headers : headers, credentials : 'same-origin', cache : 'no-store'};
    if (init.method != 'GET') init.body = UTF8ToString(body);
    var done = function(status, text) {
        var bytes = lengthBytesUTF8(text) + 1;
        stringToUTF8(text, _slowmo_fetch_buffer(bytes), bytes);
        _slowmo_fetch_done(id, status);
    };
    fetch(UTF8ToString(path), init)
        .then(function(response) { return response.text().then(function(text) { done(response.status, text); }); })
        .catch(function() { done(0, ''); });
});

}  // namespace

std::shared_ptr<GameServerCall> FetchTransport::Send(const GameServerRequest& request) {
    auto call = std::make_shared<GameServerCall>();
    int id = ++lastCall;
    calls[id] = call;
    StartFetch(id, request.method.c_str(), request.path.c_str(), request.body.c_str(), secret_.c_str());
    return call;
}

}  // namespace targets::web

extern "C" {

// Room for an answer's text of `bytes` bytes (its end included).
EMSCRIPTEN_KEEPALIVE char* slowmo_fetch_buffer(int bytes) {
    targets::web::answerText.assign(size_t(bytes > 0 ? bytes : 1), '\0');
    return targets::web::answerText.data();
}

// The answer to call `id` is in the buffer.
EMSCRIPTEN_KEEPALIVE void slowmo_fetch_done(int id, int status) {
    auto it = targets::web::calls.find(id);
    if (it == targets::web::calls.end()) return;
    std::shared_ptr<targets::GameServerCall> call = std::move(it->second);
    targets::web::calls.erase(it);
    std::string text(targets::web::answerText.c_str());
    targets::web::answerText.clear();
    if (status == 0) {
        targets::GameServerAnswer answer;
        answer.error = "the game server cannot be reached";
        call->Finish(std::move(answer));
        return;
    }
    call->Finish(targets::GameServerAnswer::From(status, text));
}
}
