#pragma once
// The picture names a scene file may use: the files <name>.txt in the assets'
// pictures folder. An assets folder without a pictures folder (small test
// fixtures) accepts every well-formed name.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace world {

class PictureCatalog {
public:
    explicit PictureCatalog(const std::filesystem::path& picturesDir);

    // Empty when the name is usable, else why not.
    std::string Check(std::string_view name) const;

private:
    bool checking_ = false;
    std::filesystem::path dir_;
    std::set<std::string, std::less<>> names_;
};

// Names of pictures and templates become file names: letters, digits, '_'
// and '-' only, so that a name can never reach outside its folder.
bool IsPlainName(std::string_view name);

}  // namespace world
