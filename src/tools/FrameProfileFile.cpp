/*
 * Writes a frame profile as indented JSON with a closing line end; an empty reply from the file
 * writer means success.
 */
#include "tools/FrameProfileFile.h"

#include <nlohmann/json.hpp>

#include "engine/core/FileText.h"

namespace tools {

bool WriteFrameProfile(const engine::FrameProfile& profile, const std::string& path, std::string& error) {
    std::string why = engine::WriteFileText(path, profile.ToJson().dump(2) + '\n');
    if (why.empty()) return true;
    error = "The frame profile '" + path + "' " + why;
    return false;
}

}  // namespace tools
