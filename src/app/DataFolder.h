#pragma once
// Where the progress file lives: the folder given on the command line, else
// the target's per-user data folder. Either is created when missing.
#include <string>

#include "targets/Target.h"

namespace app {

using DataFolder = targets::DataFolder;

DataFolder ChooseDataFolder(const std::string& requested);

}  // namespace app
