#include "tools/FrameProfileFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace tools {

bool WriteFrameProfile(const engine::FrameProfile& profile, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "The frame profile '" + path + "' cannot be written: " + std::strerror(errno);
        return false;
    }
    out << profile.ToJson().dump(2) << '\n';
    out.flush();
    if (!out) {
        error = "The frame profile '" + path + "' could not be written whole";
        return false;
    }
    return true;
}

}  // namespace tools
