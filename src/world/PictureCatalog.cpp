/*
 * Takes the stems of the folder's .txt files once, at construction, and judges names against that
 * set.
 */
#include "world/PictureCatalog.h"

#include <algorithm>
#include <cctype>

#include "world/JsonFile.h"

namespace world {

PictureCatalog::PictureCatalog(const std::filesystem::path& picturesDir) : dir_(picturesDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(picturesDir, ec)) return;
    // Set before the listing, so an existing but empty folder refuses every name.
    checking_ = true;
    for (auto& entry : std::filesystem::directory_iterator(picturesDir, ec))
        if (entry.path().extension() == ".txt") names_.insert(entry.path().stem().string());
}

std::string PictureCatalog::Check(std::string_view name) const {
    // Form comes first: a name with a slash never gets into the path shown below.
    if (!IsPlainName(name)) return "picture names are letters, digits, '_' and '-': '" + std::string(name) + "'";
    if (checking_ && !names_.count(name))
        return "unknown picture '" + std::string(name) + "' (no file " +
               ShownPath(dir_ / (std::string(name) + ".txt")) + ")";
    return {};
}

bool IsPlainName(std::string_view name) {
    // std::isalnum is undefined for negative values, hence the unsigned char.
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace world
