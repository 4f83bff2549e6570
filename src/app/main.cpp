// slowmo-arena: the game, in a window or headless.
#include <cstdio>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/TuningChoice.h"
#include "sdk/BackgroundMail.h"

int main(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "slowmo-arena";
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), app::Usage(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s", app::Usage(program).c_str());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("slowmo-arena %s\n", SLOWMO_VERSION);
        return 0;
    }
    if (parsed.options.simulationId) return app::PrintSimulationId(parsed.options.tuning);
    auto game = std::make_unique<app::App>(parsed.options);
    int code = game->Run();
    // A target that drives the frames itself (the browser) goes on calling
    // the program after main has returned.
    if (game->Running()) {
        game.release();
        return code;
    }
    game.reset();
    sdk::BackgroundMail::StopAllBeforeExit(code);
    return code;
}
