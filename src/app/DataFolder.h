#pragma once
// Where the progress file lives: the folder given on the command line, else
// SDL's per-user preference folder. Either is created when missing.
#include <string>

namespace app {

struct DataFolder {
    std::string path;
    std::string error;  // empty when `path` is usable
};

DataFolder ChooseDataFolder(const std::string& requested);

}  // namespace app
