// The world pass: sprites, lines and trails in order, culled to the view.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "targets/sdl/SdlRenderer.h"
#include "targets/sdl/SdlRendererGeometry.h"

namespace targets {

using namespace sdl_draw;

namespace {

// Large enough for a wall of tiles, small enough for any texture limit.
constexpr int kMaxTiledSide = 4096;

struct WorldItem {
    int order;
    size_t sequence;
    const engine::Component* component;
};

// How an object's local axes land in the world: the picture's x axis runs
// along `axisX` and its y axis along `axisY`; a mirror shows as a negative
// turn from one to the other.
struct Placement {
    engine::Vec2 center, axisX, axisY;
    bool mirrored() const { return axisX.x * axisY.y - axisX.y * axisY.x < 0; }
};

Placement PlaceOf(const engine::SceneObject& o, engine::Vec2 offset = {0, 0}) {
    engine::Vec2 c = o.LocalToWorld(offset);
    engine::Vec2 origin = o.LocalToWorld({0, 0});
    return {c, o.LocalToWorld({1, 0}) - origin, o.LocalToWorld({0, 1}) - origin};
}

// Keeps only the whole picture pixels that reach into the view: a software
// renderer otherwise scales the entire picture (a background several screens
// wide) on every frame. Each kept pixel lands exactly where it did.
void ClipToView(SDL_Rect& source, SDL_FRect& dst, bool mirrored, const engine::WorldView& view) {
    float kx = dst.w / source.w, ky = dst.h / source.h;
    auto visible = [](float start, float k, int count, float from, float to, int& first, int& end) {
        first = std::clamp(int(std::floor((from - start) / k)), 0, count);
        end = std::clamp(int(std::ceil((to - start) / k)), first, count);
    };
    int c0, c1, r0, r1;
    visible(dst.x, kx, source.w, view.left, view.left + view.pixelWidth, c0, c1);
    visible(dst.y, ky, source.h, view.top, view.top + view.pixelHeight, r0, r1);
    if (c0 == 0 && c1 == source.w && r0 == 0 && r1 == source.h) return;
    // Mirrored, the screen's first column shows the picture's last.
    int s0 = mirrored ? source.w - c1 : c0;
    source = {source.x + s0, source.y + r0, std::max(c1 - c0, 1), std::max(r1 - r0, 1)};
    dst = {dst.x + c0 * kx, dst.y + r0 * ky, source.w * kx, source.h * ky};
}

// The sprite's drawn rectangle (unturned) and how it lands on the screen:
// turned by `degrees` clockwise about its centre, as the renderer turns it.
struct SpriteFrame {
    SDL_FRect dst;
    float cos, sin;
    SpriteFrame(const SDL_FRect& d, float degrees)
        : dst(d), cos(std::cos(degrees / engine::kRadToDeg)), sin(std::sin(degrees / engine::kRadToDeg)) {}
    engine::Vec2 center() const { return {dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f}; }
    engine::Vec2 ToSprite(engine::Vec2 q) const {
        engine::Vec2 c = center(), d = q - c;
        return {c.x + d.x * cos + d.y * sin, c.y - d.x * sin + d.y * cos};
    }
    engine::Vec2 ToScreen(engine::Vec2 u) const {
        engine::Vec2 c = center(), d = u - c;
        return {c.x + d.x * cos - d.y * sin, c.y + d.x * sin + d.y * cos};
    }
    // The part of the rectangle the screen can show: its corners taken back
    // into the sprite's frame. Empty (x0 >= x1) when none.
    SDL_FRect Visible(const engine::WorldView& view) const {
        float x0 = dst.x + dst.w, y0 = dst.y + dst.h, x1 = dst.x, y1 = dst.y;
        // A pixel to spare at each edge, so that the edge's last pixels are
        // still covered whatever the rounding.
        for (float px : {view.left - 1, view.left + view.pixelWidth + 1})
            for (float py : {view.top - 1, view.top + view.pixelHeight + 1}) {
                engine::Vec2 u = ToSprite({px, py});
                x0 = std::min(x0, u.x), x1 = std::max(x1, u.x);
                y0 = std::min(y0, u.y), y1 = std::max(y1, u.y);
            }
        x0 = std::max(x0, dst.x), y0 = std::max(y0, dst.y);
        x1 = std::min(x1, dst.x + dst.w), y1 = std::min(y1, dst.y + dst.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// The picture pixels (columns c0..c1, rows r0..r1 of `source`) that reach
// into `box`, a rectangle of the sprite's frame.
struct PixelSpan {
    int c0, c1, r0, r1;
};
PixelSpan SpanIn(const SDL_Rect& source, const SDL_FRect& dst, const SDL_FRect& box) {
    float kx = dst.w / source.w, ky = dst.h / source.h;
    auto visible = [](float start, float k, int count, float from, float to, int& first, int& end) {
        first = std::clamp(int(std::floor((from - start) / k)), 0, count);
        end = std::clamp(int(std::ceil((to - start) / k)), first, count);
    };
    PixelSpan s{};
    visible(dst.x, kx, source.w, box.x, box.x + box.w, s.c0, s.c1);
    visible(dst.y, ky, source.h, box.y, box.y + box.h, s.r0, s.r1);
    return s;
}

}  // namespace

// A turned or mirrored copy is made whole at its drawn size before it lands
// on the screen, so a picture that a close camera blows up would ask for
// gigabytes. Only the picture pixels that can reach the screen are copied,
// turned about the sprite's own centre as before. Where one picture pixel
// is larger than the screen itself, the few that show are filled as
// quads instead, cut to the screen: no copy is ever much larger than it.
bool SdlRenderer::DrawSpritePart(const SdlRendererPictures::Texture& texture, const engine::PictureImage& image,
                                 SDL_Rect source, SDL_FRect dst, float degrees, bool mirrored,
                                 const engine::WorldView& view, engine::Color tint) {
    SpriteFrame frame(dst, degrees);
    SDL_FRect box = frame.Visible(view);
    if (!(box.w > 0 && box.h > 0)) return false;
    PixelSpan span = SpanIn(source, dst, box);
    if (span.c0 >= span.c1 || span.r0 >= span.r1) return false;
    float kx = dst.w / source.w, ky = dst.h / source.h;
    float screen = view.pixelWidth + view.pixelHeight;

    if (std::max(kx, ky) > screen) {
        for (int r = span.r0; r < span.r1; ++r)
            for (int col = span.c0; col < span.c1; ++col) {
                // Mirrored, the sprite's first column shows the picture's last.
                int px = source.x + (mirrored ? source.w - 1 - col : col), py = source.y + r;
                size_t at = 4 * (size_t(py % image.height) * size_t(image.width) + size_t(px % image.width));
                engine::Color c{image.rgba[at] / 255.f * tint.r, image.rgba[at + 1] / 255.f * tint.g,
                                image.rgba[at + 2] / 255.f * tint.b, image.rgba[at + 3] / 255.f * tint.a};
                float x0 = std::max(box.x, dst.x + col * kx), x1 = std::min(box.x + box.w, dst.x + (col + 1) * kx);
                float y0 = std::max(box.y, dst.y + r * ky), y1 = std::min(box.y + box.h, dst.y + (r + 1) * ky);
                const engine::Vec2 corner[4] = {frame.ToScreen({x0, y0}), frame.ToScreen({x1, y0}),
                                                frame.ToScreen({x1, y1}), frame.ToScreen({x0, y1})};
                SDL_Color sc = ToSdl(c);
                const SDL_Color colors[4] = {sc, sc, sc, sc};
                FillQuad(renderer_, corner, colors);
            }
        return true;
    }

    int s0 = mirrored ? source.w - span.c1 : span.c0;
    SDL_Rect part{source.x + s0, source.y + span.r0, span.c1 - span.c0, span.r1 - span.r0};
    SDL_FRect to{dst.x + span.c0 * kx, dst.y + span.r0 * ky, part.w * kx, part.h * ky};
    engine::Vec2 c = frame.center();
    SDL_FPoint pivot{c.x - to.x, c.y - to.y};
    SdlRendererPictures::Prepare(texture, Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a));
    SDL_RenderCopyExF(renderer_, texture.texture, &part, &to, degrees, &pivot,
                      mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    return true;
}

void SdlRenderer::DrawWorld(const engine::Engine& engine, const engine::WorldView& view) {
    std::vector<WorldItem> items;
    size_t sequence = 0;
    for (engine::SceneObject* object : engine.AllObjects()) {
        if (!object->IsActive()) continue;
        for (auto& c : object->components()) {
            if (!c->enabled()) continue;
            const engine::Component* comp = c.get();
            if (auto* s = dynamic_cast<const engine::SpriteRenderer*>(comp))
                items.push_back({s->order, sequence++, comp});
            else if (auto* l = dynamic_cast<const engine::LineRenderer*>(comp))
                items.push_back({l->order, sequence++, comp});
            else if (auto* t = dynamic_cast<const engine::TrailRenderer*>(comp))
                items.push_back({t->order, sequence++, comp});
        }
    }
    std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    double now = engine.Time();
    for (auto& item : items) {
        if (auto* s = dynamic_cast<const engine::SpriteRenderer*>(item.component))
            DrawSprite(*s, view);
        else if (auto* l = dynamic_cast<const engine::LineRenderer*>(item.component))
            DrawLine(*l, view);
        else
            DrawTrail(*static_cast<const engine::TrailRenderer*>(item.component), view, now);
    }
}

void SdlRenderer::DrawSprite(const engine::SpriteRenderer& sprite, const engine::WorldView& view) {
    if (sprite.picture.empty()) return;
    const engine::PictureImage& image = pictures_.Image(sprite.picture.name);
    if (image.empty()) return;
    float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 16;
    engine::Vec2 natural{image.width / ppu, image.height / ppu};
    bool sized = sprite.size.x > 0 && sprite.size.y > 0;
    engine::Vec2 base = sized ? sprite.size : natural;

    Placement at = PlaceOf(sprite.object(), sprite.offset);
    float width = base.x * at.axisX.Length();
    float height = base.y * at.axisY.Length();
    float reach = 0.5f * std::sqrt(width * width + height * height);
    if (width <= 0 || height <= 0 || !view.Sees(at.center, {reach, reach})) {
        ++culledSprites_;
        return;
    }

    const SdlRendererPictures::Texture* texture = nullptr;
    SDL_Rect source{0, 0, image.width, image.height};
    if (sprite.tiled && sized) {
        float across = base.x / natural.x, down = base.y / natural.y;
        int nx = std::clamp(int(std::ceil(across - 1e-3f)), 1, std::max(1, kMaxTiledSide / image.width));
        int ny = std::clamp(int(std::ceil(down - 1e-3f)), 1, std::max(1, kMaxTiledSide / image.height));
        texture = &pictures_.GetTiled(sprite.picture.name, nx, ny);
        source.w = std::clamp(int(std::lround(std::min(across, float(nx)) * image.width)), 1, texture->width);
        source.h = std::clamp(int(std::lround(std::min(down, float(ny)) * image.height)), 1, texture->height);
    } else {
        texture = &pictures_.Get(sprite.picture.name);
    }
    if (!texture->texture) return;

    bool mirrored = at.mirrored();
    // Mirrored, the picture's x axis points against axisX.
    engine::Vec2 along = mirrored ? at.axisX * -1.f : at.axisX;
    float degrees = std::atan2(along.y, along.x) * engine::kRadToDeg;
    float ppx = view.PixelsPerUnit();
    engine::Vec2 p = view.ToPixels(at.center);
    SDL_FRect dst{p.x - width * ppx * 0.5f, p.y - height * ppx * 0.5f, width * ppx, height * ppx};
    // Turned, mirrored or blown up past the screen: only the part that shows.
    float texel = std::max(dst.w / source.w, dst.h / source.h);
    if (std::abs(degrees) >= 1e-3f || mirrored || texel > view.pixelWidth + view.pixelHeight) {
        if (DrawSpritePart(*texture, image, source, dst, -degrees, mirrored, view, sprite.color))
            ++drawnSprites_;
        else
            ++culledSprites_;
        return;
    }
    ClipToView(source, dst, mirrored, view);

    SdlRendererPictures::Prepare(*texture, Byte(sprite.color.r), Byte(sprite.color.g), Byte(sprite.color.b),
                                 Byte(sprite.color.a));
    // The screen's y runs down, so a turn to the left is clockwise there.
    SDL_RenderCopyExF(renderer_, texture->texture, &source, &dst, -degrees, nullptr,
                      mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    ++drawnSprites_;
}

void SdlRenderer::DrawLine(const engine::LineRenderer& line, const engine::WorldView& view) {
    engine::Vec2 a = line.point0.xy(), b = line.point1.xy();
    if (!line.useWorldSpace) {
        a = line.object().LocalToWorld(a);
        b = line.object().LocalToWorld(b);
    }
    engine::Vec2 mid = (a + b) * 0.5f;
    engine::Vec2 half{std::abs(b.x - a.x) * 0.5f + line.width, std::abs(b.y - a.y) * 0.5f + line.width};
    if (!view.Sees(mid, half)) return;
    float pixels = std::max(line.width * view.PixelsPerUnit(), 1.f);
    ThickLine(renderer_, view.ToPixels(a), view.ToPixels(b), pixels, ToSdl(line.color));
}

void SdlRenderer::DrawTrail(const engine::TrailRenderer& trail, const engine::WorldView& view, double now) {
    if (trail.points.empty() || trail.time <= 0) return;
    // The recorded points, oldest first, then the object where it is now.
    std::vector<engine::TrailRenderer::Point> points(trail.points.begin(), trail.points.end());
    engine::Vec2 head = trail.object().Position().xy();
    if ((points.back().position - head).Length() > 1e-4f) points.push_back({head, now});
    if (points.size() < 2) return;

    engine::Vec2 lo = head, hi = head;
    for (auto& p : points) {
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y)};
    }
    engine::Vec2 half = (hi - lo) * 0.5f + engine::Vec2{trail.width, trail.width};
    if (!view.Sees((lo + hi) * 0.5f, half)) return;

    float ppx = view.PixelsPerUnit();
    // Older points are thinner and fainter, to nothing at `time` seconds.
    auto life = [&](const engine::TrailRenderer::Point& p) {
        return float(std::clamp(1.0 - (now - p.time) / trail.time, 0.0, 1.0));
    };
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        engine::Vec2 a = view.ToPixels(points[i].position), b = view.ToPixels(points[i + 1].position);
        engine::Vec2 d = (b - a).Normalized();
        if (d.x == 0 && d.y == 0) continue;
        float la = life(points[i]), lb = life(points[i + 1]);
        engine::Vec2 n{-d.y, d.x};
        engine::Vec2 na = n * (trail.width * ppx * 0.5f * la), nb = n * (trail.width * ppx * 0.5f * lb);
        engine::Color ca = trail.material, cb = trail.material;
        ca.a *= la;
        cb.a *= lb;
        const engine::Vec2 corner[4] = {a + na, b + nb, b - nb, a - na};
        const SDL_Color colors[4] = {ToSdl(ca), ToSdl(cb), ToSdl(cb), ToSdl(ca)};
        FillQuad(renderer_, corner, colors);
    }
}

// Over everything in the world, two pixels wide (more on a large window) on
// a dark stroke, so that a blue ray reads on a night sky as on grass.
void SdlRenderer::DrawDebugLines(const engine::Engine& engine, const engine::WorldView& view) {
    float width = std::max(2.f, std::round(view.pixelHeight / 360.f));
    for (int pass = 0; pass < 2; ++pass)
        for (const engine::DebugLine& line : engine.debugLines()) {
            engine::Vec2 a = view.ToPixels(line.from), b = view.ToPixels(line.to);
            if (pass == 0)
                ThickLine(renderer_, a, b, width + 2, {0, 0, 0, 200});
            else
                ThickLine(renderer_, a, b, width, ToSdl({line.color.r, line.color.g, line.color.b, 1}));
        }
}

}  // namespace targets
