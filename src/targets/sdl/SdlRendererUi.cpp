// The controls pass: images, buttons, labels, text fields and joysticks on the
// reference screen, by order, over the world.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "targets/sdl/SdlRenderer.h"
#include "targets/sdl/SdlRendererGeometry.h"

namespace targets {

using namespace sdl_draw;

namespace {

// Encodes one code point as UTF-8, so that DrawText can pass a single character to DrawVectorText,
// which takes a string. U+2713 falls in the three-byte range and becomes E2 9C 93.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// A choice that is already made (owned, selected, the open tab) is shown
// dimmed, with a gold outline and a check mark, so it reads as "current"
// rather than as broken.
const engine::Color kChosenOutline{1.f, 0.82f, 0.2f, 1};
// The keyboard and gamepad focus: white on a dark rim, outside the button,
// so it reads on any button colour and never hides the chosen outline.
const engine::Color kFocusOutline = engine::Color::White();
const engine::Color kFocusRim{0.05f, 0.05f, 0.08f, 0.9f};

// Scales the colour channels only; alpha is kept, so a dimmed control covers what is behind it as
// much as before.
engine::Color Dim(engine::Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Moves the colour halfway to its own brightness, then darkens it to 70%. Pure red has a grey of
// 0.3, so it becomes (0.65, 0.15, 0.15) and ends as about (0.46, 0.11, 0.11).
engine::Color Greyed(engine::Color c) {
    float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Dim({(c.r + grey) * 0.5f, (c.g + grey) * 0.5f, (c.b + grey) * 0.5f, c.a}, 0.7f);
}

// The picture and texts on a dimmed button grey with it.
bool OnDimmedButton(const engine::SceneObject& object) {
    // The walk starts at the parent and goes up through every ancestor. A dimmed button that is
    // not interactable does not count, which matches DrawButton, where the chosen look wins over
    // the dimmed one.
    for (const engine::SceneObject* o = object.parent(); o; o = o->parent())
        if (auto* b = o->Get<engine::Button>(); b && b->dimmed && b->interactable) return true;
    return false;
}

// Any other string, an empty one included, centres the text.
engine::TextAlign AlignOf(const std::string& a) {
    if (a == "left") return engine::TextAlign::Left;
    if (a == "right") return engine::TextAlign::Right;
    return engine::TextAlign::Center;
}

// Under every glyph, so that text reads on a bright background as on a dark
// one; the pictures' own outlines are this dark.
const engine::Color kTextOutline{0.04f, 0.04f, 0.07f, 1};

}  // namespace

void SdlRenderer::DrawUi(const engine::Engine& engine, const engine::UiScreen& screen, const engine::WorldView* view) {
    // The list is a member so that its storage is reused from frame to frame; its pointers are
    // gathered afresh on each call.
    std::vector<const engine::UiElement*>& elements = uiElements_;
    elements.clear();
    for (engine::SceneObject* object : engine.AllObjects()) {
        if (!object->IsActive()) continue;
        for (auto& c : object->components())
            if (auto* e = dynamic_cast<const engine::UiElement*>(c.get()); e && e->enabled()) elements.push_back(e);
    }
    // Controls in the world belong under the screen's; among each, equal
    // orders keep the scene's order, parents before children.
    std::stable_sort(elements.begin(), elements.end(), [](const engine::UiElement* a, const engine::UiElement* b) {
        return a->worldSpace != b->worldSpace ? a->worldSpace : a->order < b->order;
    });

    for (const engine::UiElement* e : elements) {
        // Without a world view there is nothing to place a world control with, so it is left out.
        if (e->worldSpace && !view) continue;
        // Pixels per unit of the control's size, before its object's scale.
        float unit = e->worldSpace ? view->PixelsPerUnit() : screen.scale;
        engine::Vec2 center = e->worldSpace ? view->ToPixels(e->object().Position().xy())
                                            : screen.ToPixels(e->CenterOn(screen.halfExtents));
        engine::Vec3 scale = e->object().WorldScale();
        engine::Vec2 size{e->size.x * unit, e->size.y * unit};
        // A mirrored object has a negative scale; the absolute value keeps the rectangle's sides
        // positive, so the control is drawn unmirrored.
        engine::Vec2 scaled{size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
        if (scaled.x <= 0 || scaled.y <= 0) continue;
        // The pivot's point of the unscaled box stays where it is (pixels run down).
        engine::Vec2 fixed{center.x + (e->pivot.x - 0.5f) * size.x, center.y - (e->pivot.y - 0.5f) * size.y};
        // Scaling grows the box away from its pivot. With a centre at x 200, a width of 100,
        // pivot.x 0 and a scale of 2, the fixed point is 150 and the box runs from 150 to 350: the
        // left edge has not moved.
        SDL_FRect rect{fixed.x - e->pivot.x * scaled.x, fixed.y - (1 - e->pivot.y) * scaled.y, scaled.x, scaled.y};
        if (auto* image = dynamic_cast<const engine::Image*>(e); image && image->coverScreen && !e->worldSpace) {
            // One factor for both sides keeps the proportions, and it is never below 1, so the
            // image only grows. An 800x600 box on a 1920x1080 screen has ratios 2.4 and 1.8; it
            // grows by 2.4 to 1920x1440 and overlaps the screen's height.
            float grow = std::max({1.f, screen.pixelWidth / rect.w, screen.pixelHeight / rect.h});
            rect = {center.x - rect.w * grow * 0.5f, center.y - rect.h * grow * 0.5f, rect.w * grow, rect.h * grow};
        }
        // Text follows the vertical scale alone. On the screen, buttons and joysticks get the unit
        // without their object's scale, so captions, outlines and knob travel keep their size
        // there; in the world they scale with the object.
        float textUnit = unit * std::abs(scale.y);
        if (e->worldSpace) unit = textUnit;
        // Buttons are left out because DrawButton works out its own greying.
        bool greyed = !dynamic_cast<const engine::Button*>(e) && OnDimmedButton(e->object());
        if (auto* image = dynamic_cast<const engine::Image*>(e))
            DrawImage(*image, rect, greyed);
        else if (auto* button = dynamic_cast<const engine::Button*>(e))
            DrawButton(*button, rect, unit);
        else if (auto* label = dynamic_cast<const engine::Label*>(e))
            DrawLabel(*label, rect, textUnit, greyed);
        else if (auto* field = dynamic_cast<const engine::TextField*>(e))
            DrawTextField(*field, rect, textUnit);
        else if (auto* stick = dynamic_cast<const engine::Joystick*>(e))
            DrawJoystick(*stick, rect, unit);
    }
}

void SdlRenderer::DrawImage(const engine::Image& image, const SDL_FRect& rect, bool greyed) {
    engine::Color tint = greyed ? Greyed(image.color) : image.color;
    if (image.picture.empty())
        FillRect(rect, tint);
    else
        DrawPicture(image.picture.name, rect, tint);
}

// A press on a button that is not interactable shakes it sideways, quickly
// dying out, so that the press is seen to be taken and refused.
constexpr Uint32 kShakeMs = 360;

float SdlRenderer::RefusalShake(const engine::Button& button, float px) {
    // Times are compared by unsigned subtraction, which still gives the elapsed milliseconds when
    // the tick counter wraps round to zero.
    Uint32 now = SDL_GetTicks();
    for (auto it = refusals_.begin(); it != refusals_.end();)
        it = now - it->second.startedAt > kShakeMs && it->first != &button ? refusals_.erase(it) : std::next(it);
    auto [it, added] = refusals_.try_emplace(&button, Refusal{button.refusedPresses, now - kShakeMs - 1});
    if (it->second.presses != button.refusedPresses) it->second = {button.refusedPresses, now};
    float t = float(now - it->second.startedAt) / float(kShakeMs);
    if (t >= 1) return 0;
    // Three full swings in 360 ms, with a reach that shrinks in a straight line from 10 units to
    // nothing. The first peak comes at 30 ms (t = 1/12) and is about 9.2 units.
    return 10.f * px * (1 - t) * std::sin(t * 6 * 3.14159265f);
}

void SdlRenderer::DrawButton(const engine::Button& button, SDL_FRect rect, float px) {
    // The rectangle is this method's own copy, so the shift carries the fill, caption, mark and
    // focus rings together. Child elements are drawn from their own rectangles and do not move
    // with it.
    rect.x += RefusalShake(button, px);
    bool chosen = !button.interactable;
    // Out of reach reads as grey and flat, without the chosen mark's gold.
    bool dimmed = button.dimmed && !chosen;
    if (button.image.empty()) {
        // The two states differ in depth: a white button becomes 0.7 grey when chosen, and about
        // 0.34 when dimmed (0.7 x 0.7 x 0.7).
        engine::Color fill = chosen   ? Greyed(button.color)
                             : dimmed ? Dim(Greyed(Greyed(button.color)), 0.7f)
                                      : button.color;
        FillRect(rect, fill);
        // The outline is taken from the fill, so it follows the button's state, and it is at least
        // one pixel wide on a small screen.
        OutlineRect(rect, Dim(fill, 0.6f), std::max(2.f * px, 1.f));
    } else {
        DrawPicture(button.image.name, rect,
                    chosen || dimmed ? engine::Color{0.6f, 0.6f, 0.6f, 1} : engine::Color::White());
    }
    if (!button.caption.empty()) {
        engine::Color ink = dimmed   ? engine::Color{0.6f, 0.6f, 0.62f, 1}
                            : chosen ? engine::Color{0.85f, 0.85f, 0.85f, 1}
                                     : engine::Color::White();
        DrawText(button.caption, button.fontSize * px, ink, rect, {.wrap = true, .fit = true});
    }
    if (chosen) {
        OutlineRect(rect, kChosenOutline, std::max(3.f * px, 2.f));
        // The mark takes half the button's height, up to 30 units. On a button 40 pixels high at
        // scale 1 it is 20 pixels, set 2 pixels in from the right edge and 1 from the top.
        float mark = std::min(rect.h * 0.5f, 30.f * px);
        SDL_FRect corner{rect.x + rect.w - mark * 1.1f, rect.y + mark * 0.05f, mark, mark};
        DrawText("\u2713", mark, kChosenOutline, corner, {});
    }
    if (&button == focused_) {
        // OutlineRect draws inwards from its rectangle, so the bands lie side by side. With t = 4
        // the rim covers 12 to 8 pixels outside the button and the white ring 8 to 4, which leaves
        // a gap of 4.
        float t = std::max(4.f * px, 2.f);
        SDL_FRect rim{rect.x - 3 * t, rect.y - 3 * t, rect.w + 6 * t, rect.h + 6 * t};
        SDL_FRect ring{rect.x - 2 * t, rect.y - 2 * t, rect.w + 4 * t, rect.h + 4 * t};
        OutlineRect(rim, kFocusRim, t);
        OutlineRect(ring, kFocusOutline, t);
    }
}

void SdlRenderer::DrawLabel(const engine::Label& label, const SDL_FRect& rect, float scale, bool greyed) {
    float pixelSize = label.fontSize * scale;
    // A label with room for two lines is a block of text and wraps; a
    // one-line label (a score) may run past its box rather than break.
    bool block = rect.h >= pixelSize * 2.2f;
    // Wrapping and fitting go together: a 20-pixel font needs a box at least 44 pixels high to get
    // either.
    DrawText(label.text(), pixelSize, greyed ? Greyed(label.color) : label.color, rect,
             {.align = AlignOf(label.align), .wrap = block, .fit = block});
}

void SdlRenderer::DrawTextField(const engine::TextField& field, const SDL_FRect& rect, float scale) {
    FillRect(rect, {0.08f, 0.08f, 0.1f, 0.9f});
    OutlineRect(rect, field.focused ? kChosenOutline : engine::Color{0.6f, 0.6f, 0.65f, 1}, std::max(2.f * scale, 1.f));
    float pad = 10 * scale;
    SDL_FRect inner{rect.x + pad, rect.y + pad, rect.w - 2 * pad, rect.h - 2 * pad};
    bool empty = field.text.empty();
    std::string shown = empty ? field.placeholder : field.text;
    // The caret is a character added to the end of the drawn copy; the field's own text is
    // untouched. A focused empty field shows the caret alone, without its placeholder.
    if (field.focused) shown = (empty ? std::string() : shown) + "|";
    engine::Color ink = empty && !field.focused ? engine::Color{0.55f, 0.55f, 0.6f, 1} : engine::Color::White();
    // Several lines start at the top of the box, while a single line is centred in its height.
    TextStyle style{.align = engine::TextAlign::Left,
                    .wrap = field.multiline,
                    .top = field.multiline,
                    .outlined = false};
    DrawText(shown, field.fontSize * scale, ink, inner, style);
}

void SdlRenderer::DrawJoystick(const engine::Joystick& stick, const SDL_FRect& rect, float scale) {
    // Opacity and visibility multiply, so either one at zero hides the whole stick and nothing is
    // drawn.
    engine::Color tint{1, 1, 1, std::clamp(stick.opacity, 0.f, 1.f) * std::clamp(stick.shown, 0.f, 1.f)};
    if (tint.a <= 0) return;
    DrawPicture("joystick_base", rect, tint);
    engine::Vec2 v = stick.value();
    float knob = std::min(rect.w, rect.h) * 0.45f;
    // The knob's travel is in units, not a share of the rectangle: a value of 0.5 with radius 60
    // at scale 2 moves it 60 pixels to the right. The y part is subtracted because pixels run
    // down.
    float cx = rect.x + rect.w * 0.5f + v.x * stick.radius * scale;
    float cy = rect.y + rect.h * 0.5f - v.y * stick.radius * scale;
    DrawPicture("joystick_knob", {cx - knob * 0.5f, cy - knob * 0.5f, knob, knob}, tint);
}

void SdlRenderer::DrawFrameRate(const engine::UiScreen& screen) {
    float s = screen.scale;
    SDL_FRect box{4 * s, 4 * s, 96 * s, 24 * s};
    FillRect(box, {0, 0, 0, 0.55f});
    DrawText(std::to_string(std::lround(frameRate_)) + " FPS", 16 * s, engine::Color::White(), box, {.fit = true});
}

void SdlRenderer::DrawNotice(const engine::UiScreen& screen) {
    float s = screen.scale;
    float width = 420 * s;
    SDL_FRect box{(screen.pixelWidth - width) * 0.5f, 4 * s, width, 28 * s};
    FillRect(box, {0.45f, 0.05f, 0.05f, 0.85f});
    DrawText(notice_, 18 * s, engine::Color::White(), box, {.fit = true});
}

void SdlRenderer::DrawText(const std::string& text, float pixelSize, engine::Color color, const SDL_FRect& rect,
                           TextStyle style) {
    // With no pixel font loaded, the whole text goes to the vector font.
    if (font_.empty()) return DrawVectorText(text, pixelSize, color, rect, style);
    engine::TextOptions options{.pixelSize = pixelSize, .align = style.align, .wrapWidth = style.wrap ? rect.w : 0};
    if (style.fit) options.fitBox = {rect.w, rect.h};
    engine::TextLayout layout = engine::LayOutText(font_, text, options);
    if (layout.glyphs.empty()) return;
    SDL_Texture* texture = GlyphTexture();
    if (!texture) return;
    engine::Vec2 origin = layout.OriginIn({rect.x, rect.y}, {rect.w, rect.h}, style.align, style.top);
    // A character the pixel font lacks (typed text) comes from the vector
    // font, alone, in the place of its missing-glyph box; the rest of the
    // text stays pixel text. Without a vector font the box shows.
    if (!layout.complete && text_.Available()) {
        // The lacking glyphs are moved to the end in order, drawn one by one, then erased, so that
        // the quads below do not put a missing-glyph box over them.
        auto lacking = std::stable_partition(layout.glyphs.begin(), layout.glyphs.end(),
                                             [&](const engine::TextLayout::Placed& g) { return font_.Has(g.code); });
        const engine::PixelFont::Glyph* box = font_.Find(engine::PixelFont::kMissing);
        float height = float(font_.height() * layout.scale);
        float width = box ? float(box->width * layout.scale) : height;
        for (auto g = lacking; g != layout.glyphs.end(); ++g) {
            SDL_FRect cell{origin.x + float(g->x), origin.y + float(g->y), width, height};
            DrawVectorText(Utf8Of(g->code), height, color, cell, {});
        }
        layout.glyphs.erase(lacking, layout.glyphs.end());
    }
    // The outline takes the text's alpha, so fading text fades as a whole.
    engine::Color outline{kTextOutline.r, kTextOutline.g, kTextOutline.b, kTextOutline.a * color.a};
    for (const engine::GlyphAtlas::Quad& q : atlas_.Quads(layout, origin, style.outlined)) {
        engine::Color c = q.outline ? outline : color;
        // Outline and ink quads share one texture, and its tint stays set until changed, so it is
        // set again before each copy.
        SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
        SDL_SetTextureAlphaMod(texture, Byte(c.a));
        SDL_Rect src{q.source.x, q.source.y, q.source.width, q.source.height};
        SDL_FRect dst{q.x, q.y, q.width, q.height};
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    }
}

void SdlRenderer::DrawVectorText(const std::string& text, float pixelSize, engine::Color color, const SDL_FRect& rect,
                                 TextStyle style) {
    auto align = style.align == engine::TextAlign::Left    ? SdlRendererText::Align::Left
                 : style.align == engine::TextAlign::Right ? SdlRendererText::Align::Right
                                                           : SdlRendererText::Align::Center;
    // Zero means no wrapping to SdlRendererText, so a box narrower than one pixel still asks for a
    // width of 1.
    int wrapWidth = style.wrap ? std::max(int(rect.w), 1) : 0;
    const auto& t = text_.Get(text, int(std::lround(pixelSize)), color, wrapWidth, align);
    if (!t.texture) return;
    // The texture is drawn at its own size, not squeezed into the box: centred text 140 wide in a
    // box of 100 starts 20 pixels left of it.
    float x = style.align == engine::TextAlign::Left    ? rect.x
              : style.align == engine::TextAlign::Right ? rect.x + rect.w - t.width
                                                        : rect.x + (rect.w - t.width) * 0.5f;
    float y = style.top ? rect.y : rect.y + (rect.h - t.height) * 0.5f;
    SDL_FRect dst{x, y, float(t.width), float(t.height)};
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

SDL_Texture* SdlRenderer::GlyphTexture() {
    // Made on first use, and tried only once: a failure is logged once.
    if (!glyphTexture_) glyphTexture_ = pictures_.Make(atlas_.image());
    return glyphTexture_->texture;
}

void SdlRenderer::DrawPicture(const std::string& name, const SDL_FRect& rect, engine::Color tint) {
    const auto& t = pictures_.Get(name);
    if (!t.texture) return;
    // The texture is shared by everything that shows this picture, so its tint and blending must
    // be set right before the copy.
    SdlRendererPictures::Prepare(t, Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a));
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &rect);
}

void SdlRenderer::FillRect(const SDL_FRect& rect, engine::Color color) {
    SDL_Color c = ToSdl(color);
    // How a translucent colour mixes depends on the renderer's draw blend mode, which this method
    // leaves as it finds it.
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &rect);
}

void SdlRenderer::OutlineRect(const SDL_FRect& rect, engine::Color color, float thickness) {
    // The thickness stops at half the shorter side, so opposite bars cannot cross. The side bars
    // run between the top and bottom ones, so a translucent outline is not laid twice at the
    // corners.
    float t = std::min({thickness, rect.w * 0.5f, rect.h * 0.5f});
    FillRect({rect.x, rect.y, rect.w, t}, color);
    FillRect({rect.x, rect.y + rect.h - t, rect.w, t}, color);
    FillRect({rect.x, rect.y + t, t, rect.h - 2 * t}, color);
    FillRect({rect.x + rect.w - t, rect.y + t, t, rect.h - 2 * t}, color);
}

}  // namespace targets
