// picture-icon: turns one of the game's pixel-art pictures into a square PNG
// icon of a given size, for the desktop entry.
//
//   picture-icon PICTURE.txt SIZE OUT.png
//
// The picture is centred on a transparent square and enlarged by the largest
// whole factor that fits, so its pixels stay sharp.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/PictureLibrary.h"

namespace {

constexpr int kMaxSize = 1024;

int Fail(const std::string& why) {
    std::fprintf(stderr, "picture-icon: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: picture-icon PICTURE.txt SIZE OUT.png");
    std::string input = argv[1], output = argv[3];
    int size = 0;
    auto [end, ec] = std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), size);
    if (ec != std::errc() || *end != '\0' || size < 1 || size > kMaxSize)
        return Fail("the size must be a whole number from 1 to " + std::to_string(kMaxSize));

    std::ifstream in(input, std::ios::binary);
    if (!in) return Fail("cannot read '" + input + "'");
    std::ostringstream text;
    text << in.rdbuf();
    engine::PictureImage picture;
    std::string error;
    if (!engine::PictureLibrary::Parse(text.str(), picture, error)) return Fail(input + ": " + error);
    int side = std::max(picture.width, picture.height);
    int scale = size / side;
    if (scale < 1) return Fail("the picture is larger than " + std::to_string(size) + " pixels");

    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return Fail(std::string("no surface: ") + SDL_GetError());
    SDL_memset(icon->pixels, 0, size_t(icon->pitch) * size);
    int left = (size - picture.width * scale) / 2, top = (size - picture.height * scale) / 2;
    for (int y = 0; y < picture.height * scale; ++y) {
        auto* row = static_cast<uint8_t*>(icon->pixels) + size_t(top + y) * icon->pitch;
        for (int x = 0; x < picture.width * scale; ++x)
            std::memcpy(row + size_t(left + x) * 4, &picture.rgba[(size_t(y / scale) * picture.width + x / scale) * 4],
                        4);
    }
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(output).parent_path(), made);
    bool saved = IMG_SavePNG(icon, output.c_str()) == 0;
    if (!saved) error = SDL_GetError();
    SDL_FreeSurface(icon);
    if (!saved) return Fail("cannot write '" + output + "': " + error);
    return 0;
}
