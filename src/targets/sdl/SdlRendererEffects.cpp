// The effects pass: what the engine's effect list hands over, drawn over the
// world and under the controls. The screen's look comes in two parts: its
// grade over the world alone, its vignette over the effects too.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/EffectList.h"
#include "targets/sdl/SdlRenderer.h"
#include "targets/sdl/SdlRendererGeometry.h"

namespace targets {

using namespace sdl_draw;

namespace {

constexpr int kCircleSegments = 20;
constexpr float kTwoPi = 6.2831853f;

// Fixed-size vertex and index arrays: every effect is drawn every frame,
// and a circle's mesh never changes size.
void Disc(SDL_Renderer* r, engine::Vec2 c, float radius, SDL_Color color) {
    if (radius < 0.5f) radius = 0.5f;
    std::array<SDL_Vertex, kCircleSegments + 2> v;
    std::array<int, 3 * kCircleSegments> index;
    v[0] = {{c.x, c.y}, color, {0, 0}};
    for (int i = 0; i <= kCircleSegments; ++i) {
        float a = kTwoPi * float(i) / kCircleSegments;
        v[i + 1] = {{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius}, color, {0, 0}};
        if (i > 0) std::copy_n(std::array{0, i, i + 1}.begin(), 3, &index[3 * (i - 1)]);
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), index.data(), int(index.size()));
}

void Ring(SDL_Renderer* r, engine::Vec2 c, float radius, float width, SDL_Color color) {
    float inner = std::max(radius - width * 0.5f, 0.f), outer = radius + width * 0.5f;
    std::array<SDL_Vertex, 2 * (kCircleSegments + 1)> v;
    std::array<int, 6 * kCircleSegments> index;
    for (int i = 0; i <= kCircleSegments; ++i) {
        float a = kTwoPi * float(i) / kCircleSegments;
        engine::Vec2 d{std::cos(a), std::sin(a)};
        v[2 * i] = {{c.x + d.x * inner, c.y + d.y * inner}, color, {0, 0}};
        v[2 * i + 1] = {{c.x + d.x * outer, c.y + d.y * outer}, color, {0, 0}};
        if (i > 0) {
            int k = 2 * i;
            std::copy_n(std::array{k - 2, k - 1, k + 1, k - 2, k + 1, k}.begin(), 6, &index[6 * (i - 1)]);
        }
    }
    SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), index.data(), int(index.size()));
}

}  // namespace

void SdlRenderer::DrawScreenGrade(const engine::ScreenLook& look, int width, int height) {
    if (look.grade == engine::Color{1, 1, 1, 1}) return;
    // Multiplies what is drawn: the world darkens and cools, it is not covered.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_MOD);
    SDL_Color g = ToSdl(look.grade);
    SDL_SetRenderDrawColor(renderer_, g.r, g.g, g.b, 255);
    SDL_FRect all{0, 0, float(width), float(height)};
    SDL_RenderFillRectF(renderer_, &all);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawVignette(const engine::ScreenLook& look, int width, int height) {
    if (look.letterbox > 0) {
        float bar = look.letterbox * float(height);
        FillRect({0, 0, float(width), bar}, {0, 0, 0, 1});
        FillRect({0, float(height) - bar, float(width), bar}, {0, 0, 0, 1});
    }
    if (look.vignetteStrength <= 0) return;
    // Four bands from each edge inward, solid at the edge, clear inside.
    float band = 0.3f * float(std::min(width, height));
    engine::Color edge = look.vignette;
    edge.a = std::clamp(look.vignetteStrength, 0.f, 1.f);
    SDL_Color solid = ToSdl(edge), clear = solid;
    clear.a = 0;
    float w = float(width), h = float(height);
    const engine::Vec2 quads[4][4] = {
        {{0, 0}, {w, 0}, {w - band, band}, {band, band}},
        {{w, h}, {0, h}, {band, h - band}, {w - band, h - band}},
        {{0, h}, {0, 0}, {band, band}, {band, h - band}},
        {{w, 0}, {w, h}, {w - band, h - band}, {w - band, band}},
    };
    const SDL_Color colors[4] = {solid, solid, clear, clear};
    for (const auto& q : quads) FillQuad(renderer_, q, colors);
}

void SdlRenderer::DrawEffects(const engine::Engine& engine, const engine::WorldView& view) {
    float ppu = view.PixelsPerUnit();
    for (const engine::EffectShape& s : engine.effects().Shapes()) {
        engine::Vec2 at = view.ToPixels(s.at);
        float reach = std::max(s.radius + s.width, (s.to - s.at).Length()) * 2 + 1;
        if (s.kind == engine::EffectShape::Kind::Text) reach += float(s.text.size()) * s.radius;
        if (!view.Sees(s.at, {reach, reach})) continue;
        SDL_Color color = ToSdl(s.color);
        switch (s.kind) {
            case engine::EffectShape::Kind::Disc: Disc(renderer_, at, s.radius * ppu, color); break;
            case engine::EffectShape::Kind::Ring:
                Ring(renderer_, at, s.radius * ppu, std::max(s.width * ppu, 1.f), color);
                break;
            case engine::EffectShape::Kind::Spark:
                ThickLine(renderer_, at, view.ToPixels(s.to), std::max(s.width * ppu, 1.f), color);
                break;
            case engine::EffectShape::Kind::Text: {
                float size = 2 * s.radius * ppu;
                engine::Color ink = s.color;
                if (ink.a <= 0) break;
                SDL_FRect box{at.x - 200, at.y - size, 400, 2 * size};
                // The pixel font's dark outline keeps it readable on any sprite.
                DrawText(s.text, size, ink, box, {});
                break;
            }
        }
    }
}

}  // namespace targets
