#pragma once
// Where the progress file lives: the folder given on the command line, else
// the target's per-user data folder. Either is created when missing.
#include <string>

#include "targets/Target.h"

namespace app {

using DataFolder = targets::DataFolder;

DataFolder ChooseDataFolder(const std::string& requested);

// A temporary copy of a data folder (its recordings left out), for a run
// the player does not play: the autopilot's, a loadout's. Whatever it
// stores stays in the copy; RemoveDataFolderCopy throws it away.
DataFolder CopyOfDataFolder(const std::string& from);
void RemoveDataFolderCopy(const std::string& copy);

}  // namespace app
