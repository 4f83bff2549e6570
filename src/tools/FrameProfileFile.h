#pragma once
// The run's frame profile written as JSON, for the bench table and for
// anyone asking where a frame's time goes.
#include <string>

#include "engine/core/FrameProfile.h"

namespace tools {

// On failure, false and `error` says why.
bool WriteFrameProfile(const engine::FrameProfile& profile, const std::string& path, std::string& error);

}  // namespace tools
