#pragma once
// Small drawing helpers shared by the renderer's world and control passes.
#include <algorithm>

#include <SDL.h>

#include "engine/core/Math.h"

namespace targets::sdl_draw {

inline Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

inline SDL_Color ToSdl(engine::Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// A filled quad given by its corners in order around it, one colour each.
inline void FillQuad(SDL_Renderer* r, const engine::Vec2 (&corner)[4], const SDL_Color (&color)[4]) {
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{corner[i].x, corner[i].y}, color[i], {0, 0}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, nullptr, v, 4, indices, 6);
}

// A thick segment between two pixel points.
inline void ThickLine(SDL_Renderer* r, engine::Vec2 a, engine::Vec2 b, float width, SDL_Color color) {
    engine::Vec2 d = (b - a).Normalized();
    if (d.x == 0 && d.y == 0) return;
    engine::Vec2 n{-d.y * width * 0.5f, d.x * width * 0.5f};
    const engine::Vec2 corner[4] = {a + n, b + n, b - n, a - n};
    const SDL_Color colors[4] = {color, color, color, color};
    FillQuad(r, corner, colors);
}

}  // namespace targets::sdl_draw
