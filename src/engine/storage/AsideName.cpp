/*
 * Builds a time-stamped name beside a file for moving it aside, numbering it until no entry has
 * that name.
 */
#include "engine/storage/AsideName.h"

#include <ctime>
#include <filesystem>

namespace engine::storage {

namespace {

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Taken(const std::string& path) {
    std::error_code ignored;
    // Looks at a link itself, not its target, so a link to nothing also counts as taken.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace

std::string AsideName(const std::string& path, std::string_view suffix) {
    std::string base = path + "." + std::string(suffix) + "-" + Timestamp();
    std::string target = base;
    for (int n = 2; Taken(target); ++n) target = base + "-" + std::to_string(n);
    return target;
}

}  // namespace engine::storage
