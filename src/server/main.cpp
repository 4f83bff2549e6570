// slowmo-arena-server: the leaderboard server. Ranks a score only once the
// game's own binary, replaying the run's recording, reaches it.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/HttpApi.h"
#include "server/ServerOptions.h"
#include "server/SiteFiles.h"
#include "server/postgres/PostgresStore.h"
#include "server/sqlite/SqliteStore.h"
#include "server/verify/Verifier.h"

namespace {

namespace fs = std::filesystem;

std::mutex logMutex;

// One line on stdout, stamped in UTC, whole even from many threads.
void Log(const std::string& line) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local struct, where gmtime would share one static buffer between threads.
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(logMutex);
    std::printf("%s %s\n", stamp, line.c_str());
    // Stdout is block-buffered when it goes to a pipe or a file, so without the flush lines would
    // appear late.
    std::fflush(stdout);
}

// The game lives beside the server in the build and in an install.
std::string GameBesideUs() {
    std::error_code ec;
    // This link names the running binary whatever the working directory is. If it cannot be read,
    // the bare name is used instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("slowmo-arena") : (self.parent_path() / "slowmo-arena").string();
}

}  // namespace

// Starts things in the order they depend on each other: options, signal mask, data folder, store,
// the verifier's identity, then either verification alone or the HTTP server as well. The exit
// code is 2 for bad options, 1 for a failed start or a listener fault, and 0 for help or a
// requested stop. Locals are destroyed in reverse order, so the store and the metrics outlive the
// verifier and the API that are given them.
int main(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "slowmo-arena-server";
    server::OptionsResult parsed = server::ParseServerOptions(argc, argv, [](const char* name) -> const char* {
        return std::getenv(name);
    });
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), server::ServerUsage(program).c_str());
        return 2;
    }
    server::ServerOptions options = parsed.options;
    if (options.help) {
        std::printf("%s", server::ServerUsage(program).c_str());
        return 0;
    }
    if (options.gameBinary.empty()) options.gameBinary = GameBesideUs();
    // hardware_concurrency may return 0 when the count is unknown; the max keeps at least one
    // worker.
    if (options.workers == 0) options.workers = int(std::max(1u, std::thread::hardware_concurrency()));

    // SIGTERM and SIGINT are taken by one thread below, never mid-request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits its creator's mask, so this must come before the workers and the HTTP
    // threads start. A thread with SIGTERM unblocked could receive it, and the default action
    // would end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket the client has closed then fails with an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    fs::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "The data folder %s cannot be made: %s\n", options.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    std::unique_ptr<server::Store> store;
    try {
        if (!options.database.empty())
            store = std::make_unique<server::PostgresStore>(options.database, options.databaseConnections);
        else
            store = std::make_unique<server::SqliteStore>((fs::path(options.dataDir) / "board.db").string());
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "The store cannot be opened: %s\n", e.what());
        return 1;
    }

    server::Metrics metrics;
    server::VerifierSettings verify;
    verify.gameBinary = options.gameBinary;
    verify.scratchDir = (fs::path(options.dataDir) / "verify").string();
    // MiB become bytes by a shift of 20. The cast comes first because 2048 << 20 is 2^31, one more
    // than a 32-bit int can hold.
    verify.limits = {options.verifyCpuSeconds, int64_t(options.verifyMemoryMiB) << 20,
                     int64_t(options.verifyFileMiB) << 20, options.verifyWallSeconds};
    verify.frameLimit = uint64_t(options.verifyFrames);
    verify.workers = options.workers;
    server::Verifier verifier(*store, verify, metrics, Log);
    std::string error;
    // The identity is read before a worker starts or a port opens, so a failure here ends the
    // process with nothing to undo. The startup log lines below also use it.
    if (!verifier.ReadIdentity(error)) {
        std::fprintf(stderr, "The verifier cannot start: %s\n", error.c_str());
        return 1;
    }

    if (options.verifyOnly) {
        verifier.Start();
        Log("verifying only, from the shared database; data=" + options.dataDir +
            " version=" + verifier.identity().version + " workers=" + std::to_string(options.workers));
        int received = 0;
        // Sleeps until a blocked signal is pending. One that arrived after the mask was set is
        // still pending and returns at once.
        sigwait(&stopSignals, &received);
        Log("stopping: finishing the replays under way");
        verifier.Stop();
        Log("stopped");
        return 0;
    }

    httplib::Server http;
    int threads = options.httpThreads;
    // The server takes ownership of the pool made here. The thread count is captured by value.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    if (!options.siteDir.empty() && !server::SiteFiles(options.siteDir).usable()) {
        std::fprintf(stderr, "The site folder %s is not a folder\n", options.siteDir.c_str());
        return 1;
    }
    server::HttpApi api(*store, verifier, metrics, options, Log);
    api.Install(http);
    int port = options.port;
    // Port 0 lets the system pick a free port, and the number it picked replaces 0 for the log
    // line. A failed bind in either branch leaves a port that the test below refuses.
    if (port == 0)
        port = http.bind_to_any_port(options.address);
    else if (!http.bind_to_port(options.address, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "Cannot listen on %s:%d\n", options.address.c_str(), options.port);
        return 1;
    }
    // Started only once the port is bound, so a port already in use ends the process before a
    // replay begins.
    verifier.Start();
    const server::GameIdentity& game = verifier.identity();
    Log("listening on " + options.address + ":" + std::to_string(port) + " data=" + options.dataDir +
        " store=" + (options.database.empty() ? "sqlite" : "postgresql") + " game=" + options.gameBinary +
        " version=" + game.version +
        (game.simulation ? " simulation=" + std::to_string(*game.simulation) + " tuning=" + *game.tuning : "") +
        " workers=" + std::to_string(options.workers));

    // Waits in an ordinary thread because stop() and Log, which takes a mutex and prints, must not
    // run inside a signal handler.
    std::thread stopper([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        Log(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
            ": finishing the requests in flight");
        http.stop();
    });
    // Holds the main thread for as long as the server accepts requests.
    bool listened = http.listen_after_bind();
    // listen ends on stop() or on a fault; either way the stopper must end.
    if (!listened) kill(getpid(), SIGTERM);
    // Destroying a thread that was not joined would terminate the process. After a listener fault,
    // the SIGTERM sent above is what wakes sigwait and lets this join return.
    stopper.join();
    // Comes after the listener has ended, since the API was given this verifier and its handlers
    // may use it.
    verifier.Stop();
    Log("stopped");
    return listened ? 0 : 1;
}
