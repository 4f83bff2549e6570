#include "app/DataFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace app {

DataFolder ChooseDataFolder(const std::string& requested) {
    if (requested.empty()) return targets::Target::Instance().UserDataFolder();
    DataFolder out;
    std::error_code ec;
    std::filesystem::create_directories(requested, ec);
    if (ec || !std::filesystem::is_directory(requested, ec)) {
        out.error = "The data folder '" + requested +
                    "' cannot be used: " + (ec ? ec.message() : std::string("not a folder"));
        return out;
    }
    out.path = requested;
    return out;
}

DataFolder CopyOfDataFolder(const std::string& from) {
    namespace fs = std::filesystem;
    DataFolder out;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "slowmo-arena-copy-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        out.error = "No temporary folder for a copy of the progress";
        return out;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        if (entry.path().filename() == "replays") continue;
        // A FIFO or a device holds no progress, and reading one may never end.
        auto type = fs::status(entry.path(), ec).type();
        if (type != fs::file_type::regular && type != fs::file_type::directory) {
            ec.clear();
            continue;
        }
        fs::copy(entry.path(), fs::path(pattern) / entry.path().filename(), fs::copy_options::recursive, ec);
        if (ec) break;
    }
    if (ec) {
        out.error = "The progress in '" + from + "' cannot be copied: " + ec.message();
        RemoveDataFolderCopy(pattern);
        return out;
    }
    out.path = pattern;
    return out;
}

void RemoveDataFolderCopy(const std::string& copy) {
    std::error_code ec;
    if (!copy.empty()) std::filesystem::remove_all(copy, ec);
}

}  // namespace app
