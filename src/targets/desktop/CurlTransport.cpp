#include "targets/desktop/CurlTransport.h"

#include <thread>

namespace targets {

std::shared_ptr<GameServerCall> CurlTransport::Send(const GameServerRequest& request) {
    auto call = std::make_shared<GameServerCall>();
    // Detached: a call nobody polls any more finishes into its own state.
    std::thread([call, client = client_, request]() { call->Finish(client.Send(request)); }).detach();
    return call;
}

}  // namespace targets
