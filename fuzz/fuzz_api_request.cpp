// Any bytes as what a client sends the leaderboard server: the first byte
// picks the request body's kind (sign-in, name, score report) or the
// Authorization header, the rest is the body; a score report's recording
// then goes through the checks made before any replay.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/api/DisplayName.h"
#include "server/api/RequestParser.h"
#include "server/rules/GameIdentity.h"
#include "server/rules/RecordingCheck.h"
#include "server/rules/StartStoreRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: server::ParseSignIn(body); break;
        case 1:
            if (auto name = server::ParseName(body); name.value) server::DisplayNameRefusal(name.value->name);
            break;
        case 2:
            if (auto report = server::ParseScoreReport(body, 1 << 20); report.value) {
                server::RecordingFacts facts = server::InspectRecording(report.value->recording, 36000);
                if (facts.refusal.empty()) {
                    server::IdentityRefusal(facts.header, server::GameIdentity{"0.1.0", 3, "ab"});
                    server::StartStoreRefusal(facts.header.value("store", nlohmann::json::object()));
                }
            }
            break;
        case 3: server::BearerSecret(body); break;
    }
    return 0;
}
