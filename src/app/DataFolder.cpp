#include "app/DataFolder.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace app {

DataFolder ChooseDataFolder(const std::string& requested) {
    DataFolder out;
    if (requested.empty()) {
        char* pref = SDL_GetPrefPath("slowmo", "slowmo-arena");
        if (!pref) {
            out.error = std::string("No per-user data folder: ") + SDL_GetError();
            return out;
        }
        out.path = pref;
        SDL_free(pref);
        return out;
    }
    std::error_code ec;
    std::filesystem::create_directories(requested, ec);
    if (ec || !std::filesystem::is_directory(requested, ec)) {
        out.error = "The data folder '" + requested + "' cannot be used: " +
                    (ec ? ec.message() : std::string("not a folder"));
        return out;
    }
    out.path = requested;
    return out;
}

}  // namespace app
