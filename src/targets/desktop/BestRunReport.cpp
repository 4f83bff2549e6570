/*
 * Gathers the recording and a configured client, hands them to a background report, and later
 * polls that report for its outcome. Start reads the recording before it asks for the client, so a
 * folder without one gets no secret file. Finish then turns the answer, or its absence at the
 * deadline, into one printed line.
 */
#include "targets/desktop/BestRunReport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "world/OwnerOnlyFile.h"
#include "world/RegularFile.h"

namespace fs = std::filesystem;

namespace {

// A secret is one line; a recording is held to what a replay may hold.
constexpr size_t kSecretBytes = 4096;
// 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB.
constexpr size_t kRecordingBytes = 256u << 20;

// The device's secret, made on first use.
std::string DeviceSecret(const fs::path& folder, std::string& error) {
    fs::path file = folder / "game-server.secret";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        auto text = world::ReadRegularFile(file, kSecretBytes, error);
        // An existing file that cannot be read ends here with an empty result; no new secret is
        // written over it.
        if (!text) return {};
        world::NarrowToOwner(file, error);
        // Without a line break find_first_of gives npos, and substr then takes the whole text.
        std::string secret = text->substr(0, text->find_first_of("\r\n"));
        if (secret.size() == 32 && secret.find_first_not_of("0123456789abcdef") == std::string::npos) return secret;
        error = "the game server's secret in " + file.string() + " is not 32 hexadecimal digits";
        return {};
    }
    std::string secret = GameServerClient::NewSecret();
    // A secret that could not be stored is not used, since the next start would make a different
    // one.
    if (!world::WriteOwnerOnlyFile(file, secret + "\n", error)) return {};
    return secret;
}

}  // namespace

BestRunReport::BestRunReport(GameServerClient client, int32_t score, std::string recording)
    : score_(score), report_(std::move(client), score, std::move(recording)) {}

std::unique_ptr<BestRunReport> BestRunReport::Start(const std::string& dataFolder, int32_t highScore) {
    const char* server = std::getenv("SLOWMO_GAME_SERVER");
    if (!server || !*server || dataFolder.empty() || highScore <= 0) return nullptr;
    std::string error;
    auto recording = world::ReadRegularFile(fs::path(dataFolder) / "best-run.jsonl", kRecordingBytes, error);
    if (!recording) return nullptr;  // no run of this folder set the high score yet
    auto client = ConfiguredClient(dataFolder, error);
    if (!client) {
        std::printf("Game server: the high score is not reported: %s\n", error.c_str());
        return nullptr;
    }
    // The constructor is private, so make_unique could not reach it.
    return std::unique_ptr<BestRunReport>(new BestRunReport(std::move(*client), highScore, std::move(*recording)));
}

std::optional<GameServerClient> BestRunReport::ConfiguredClient(const std::string& dataFolder, std::string& error) {
    const char* server = std::getenv("SLOWMO_GAME_SERVER");
    if (!server || !*server || dataFolder.empty()) return std::nullopt;
    // The address first: no secret is made for a server it may not go to.
    if (error = GameServerClient(server, {}).AddressProblem(); !error.empty()) return std::nullopt;
    std::string secret = DeviceSecret(dataFolder, error);
    if (secret.empty()) return std::nullopt;
    return GameServerClient(server, secret);
}

void BestRunReport::Finish(double seconds) {
    // A second call prints nothing and does not wait.
    if (finished_) return;
    finished_ = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::optional<GameServerAnswer> answer;
    // Polls before looking at the clock, so even 0 seconds checks once, and an answer that lands
    // during the last sleep still counts. With 0.025 seconds the polls fall at about 0, 10, 20 and
    // 30 ms, and the last one ends the wait.
    while (!(answer = report_.Poll()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!answer)
        std::printf("Game server: the report of the high score %d is still under way; the next start sends it again\n",
                    score_);
    else if (answer->ok())
        std::printf("Game server: the high score %d was reported (report %lld, pending until verified)\n", score_,
                    static_cast<long long>(answer->body.value("report", int64_t(0))));
    else
        std::printf("Game server: the high score %d was not reported: %s\n", score_, answer->error.c_str());
    // Output to a pipe or file is buffered, so the line is pushed out now.
    std::fflush(stdout);
}
