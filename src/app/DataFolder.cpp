#include "app/DataFolder.h"

#include <filesystem>
#include <system_error>

namespace app {

DataFolder ChooseDataFolder(const std::string& requested) {
    if (requested.empty()) return targets::Target::Instance().UserDataFolder();
    DataFolder out;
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
