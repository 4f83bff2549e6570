/*
 * Settles on the folder that holds the progress and makes throwaway copies of it. Failures here
 * travel as text in the result's error, with path left unset, so a caller tests error before it
 * uses path. A copy is built entry by entry in a new temporary folder, and a failure part-way
 * removes what was built.
 */
#include "app/DataFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/FileCopy.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Folders and regular files, links followed; a FIFO or a device holds no
// progress, and reading one may never end.
void CopyProgress(const fs::path& from, const fs::path& to, std::error_code& ec) {
    auto type = fs::status(from, ec).type();
    if (type == fs::file_type::regular) {
        engine::CopyFileBytes(from.string(), to.string(), ec);
    } else if (type == fs::file_type::directory) {
        if (!fs::create_directory(to, ec) && ec) return;
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
            CopyProgress(entry.path(), to / entry.path().filename(), ec);
            if (ec) return;
        }
    } else {
        // A dangling link can leave an error in ec; clearing it lets the caller's loop go on to
        // the next entry.
        ec.clear();
    }
}

}  // namespace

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
    DataFolder out;
    std::error_code ec;
    // mkdtemp replaces the six X in place, so after the call pattern is the name of the folder it
    // made.
    std::string pattern = (fs::temp_directory_path(ec) / "slowmo-arena-copy-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        out.error = "No temporary folder for a copy of the progress";
        return out;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        if (entry.path().filename() == "replays") continue;
        CopyProgress(entry.path(), fs::path(pattern) / entry.path().filename(), ec);
        if (ec) break;
    }
    // Also reached with ec set when the source folder could not be opened: the loop then ran over
    // nothing.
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
