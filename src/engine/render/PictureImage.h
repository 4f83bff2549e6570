#pragma once
// A decoded picture: RGBA bytes, row by row from the top.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct PictureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    Color At(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
};

}  // namespace engine
