#pragma once
// Reading a file whole when anything may stand at its name: a FIFO would
// block the read until a writer came, a device such as /dev/zero never ends,
// and a link may lead to either. The file is opened without blocking,
// checked on the open descriptor to be a regular file, and read up to a cap.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace world {

// The whole file, or nothing with `error` set to the reason, without the
// name: "it is a FIFO, not a regular file", "it is larger than N bytes", or
// the system's own words. Links are followed; what they lead to is checked.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& error);

}  // namespace world
