// What the renderer puts on screen, read back from an offscreen surface: the
// world through the camera (placement, mirroring, turning, order, culling,
// tiles, lines, debug lines), the controls on the reference screen, text, and
// the PNG screenshot.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/PixelFont.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "sdk/simulated/AdOverlay.h"
#include "sdk/simulated/LeaderboardScreen.h"
#include "targets/desktop/Screenshot.h"
#include "targets/sdl/SdlRenderer.h"
#include "world/SceneLibrary.h"

using namespace engine;

namespace {

// Black is both the camera's clear colour and what the tests expect wherever nothing is drawn.
const Color kBackground{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1};

// Fills a picture with one colour, four bytes a pixel in the order red, green, blue, alpha.
// Channels are cut, not rounded, to bytes: 0.5 becomes 127.
PictureImage Solid(int w, int h, Color c) {
    PictureImage p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i)
        for (float v : {c.r, c.g, c.b, c.a}) p.rgba.push_back(uint8_t(v * 255));
    return p;
}

// Left half red, right half blue: shows which way a picture faces.
PictureImage LeftRedRightBlue() {
    PictureImage p = Solid(2, 1, kRed);
    // The second pixel occupies bytes 4-7, so setting byte 6 and clearing byte 4 turns it from red
    // to blue.
    p.rgba[6] = 255;
    p.rgba[4] = 0;
    return p;
}

// Allows each channel to be off by 3 of 255 steps, which absorbs byte rounding: 0.5 read back as
// 127/255 differs by only 0.002. Alpha is not compared.
bool Near(Color a, Color b) {
    auto n = [](float x, float y) { return std::abs(x - y) <= 3 / 255.f; };
    return n(a.r, b.r) && n(a.g, b.g) && n(a.b, b.b);
}

std::string Describe(Color c) {
    return "(" + std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " +
           std::to_string(int(c.b * 255)) + ")";
}

// A camera at the origin showing 5 units above and below on 320 x 180
// pixels: 18 pixels a unit, the origin at pixel (160, 90).
struct Frame {
    Engine engine;
    PictureLibrary pictures;
    targets::OffscreenTarget target;
    std::unique_ptr<targets::SdlRenderer> renderer;
    SceneObject& cameraObject = engine.CreateObject("camera");

    explicit Frame(int w = 320, int h = 180) : target(w, h) {
        auto& cam = cameraObject.Add<Camera>();
        cam.halfHeight = 5;
        cam.background = kBackground;
        pictures.Add("two_tone", LeftRedRightBlue());
        pictures.Add("white", Solid(1, 1, kWhite));
        pictures.Add("green", Solid(1, 1, kGreen));
    }
    const PixelFont* font = nullptr;  // null: the vector font
    void Draw() {
        if (!renderer)
            renderer = std::make_unique<targets::SdlRenderer>(target.renderer(), pictures,
                                                              font ? *font : targets::SdlRenderer::NoFont());
        renderer->Draw(engine);
    }
    Color At(int x, int y) const { return target.PixelAt(x, y); }
    SpriteRenderer& Sprite(const std::string& name, const std::string& picture, Vec3 at = {},
                           SceneObject* parent = nullptr) {
        auto& o = engine.CreateObject(name, parent);
        o.SetLocalPosition(at);
        auto& s = o.Add<SpriteRenderer>();
        s.picture = {picture};
        s.pixelsPerUnit = 0.5f;  // one picture pixel is two units: 36 screen pixels
        return s;
    }
};

struct Probe {
    int x, y;
    Color color;
};

}  // namespace

TEST(Renderer, SpritesLandWhereTheCameraShowsThem) {
    // Probes sit in the middle of each half, 18 pixels from the sprite's centre. Moved by (2, 1),
    // the centre goes to (160 + 36, 90 - 18) = (196, 72), which puts red at 178 and blue at 214.
    // Twice as wide, the sprite spans 88..232, so 80 is outside.
    struct Case {
        const char* name;
        Vec3 position, scale;
        float degrees;
        Vec3 parentScale;
        Vec3 camera;
        // A quarter turn goes counterclockwise, so the right half ends up on top: blue when plain.
        // The mirrored and turned case expects red there, which only holds if the scale is applied
        // before the rotation; the other way round would leave blue on top.
        std::vector<Probe> probes;
    } cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, 0, {1, 1, 1}, {}, {{142, 90, kRed}, {178, 90, kBlue}, {100, 90, kBackground}}},
        {"mirrored by a negative scale", {0, 0, 0}, {-1, 1, 1}, 0, {1, 1, 1}, {}, {{142, 90, kBlue}, {178, 90, kRed}}},
        {"mirrored by its parent", {0, 0, 0}, {1, 1, 1}, 0, {-1, 1, 1}, {}, {{142, 90, kBlue}, {178, 90, kRed}}},
        {"turned a quarter to the left", {0, 0, 0}, {1, 1, 1}, 90, {1, 1, 1}, {}, {{160, 72, kBlue}, {160, 108, kRed}}},
        {"mirrored and turned", {0, 0, 0}, {-1, 1, 1}, 90, {1, 1, 1}, {}, {{160, 72, kRed}, {160, 108, kBlue}}},
        {"moved up and right", {2, 1, 0}, {1, 1, 1}, 0, {1, 1, 1}, {}, {{178, 72, kRed}, {214, 72, kBlue}}},
        {"scaled twice as wide",
         {0, 0, 0},
         {2, 1, 1},
         0,
         {1, 1, 1},
         {},
         {{100, 90, kRed}, {215, 90, kBlue}, {80, 90, kBackground}}},
        // 232..376: its blue half is mostly off the screen.
        {"mostly off to the right",
         {8, 0, 0},
         {2, 1, 1},
         0,
         {1, 1, 1},
         {},
         {{240, 90, kRed}, {300, 90, kRed}, {308, 90, kBlue}, {319, 90, kBlue}}},
        {"seen by a camera moved left",
         {0, 0, 0},
         {1, 1, 1},
         0,
         {1, 1, 1},
         {-2, 0, -10},
         {{178, 90, kRed}, {214, 90, kBlue}}},
    };
    for (const auto& c : cases) {
        Frame f;
        f.cameraObject.SetPosition(c.camera);
        auto& parent = f.engine.CreateObject("parent");
        parent.SetScale(c.parentScale);
        // The parent stays at the origin, so the position is the same in local and world space and
        // only the parent's scale affects the result.
        auto& s = f.Sprite("sprite", "two_tone", c.position, &parent);
        s.object().SetScale(c.scale);
        s.object().SetLocalRotation(Rotation::FromDegrees(c.degrees));
        f.Draw();
        // Also guards the culling: a sprite that is only partly on screen must still count as
        // drawn.
        EXPECT_EQ(f.renderer->drawnSprites(), 1) << c.name;
        for (const auto& p : c.probes)
            EXPECT_TRUE(Near(f.At(p.x, p.y), p.color))
                << c.name << " at (" << p.x << ", " << p.y << "): " << Describe(f.At(p.x, p.y));
    }
}

// At two units a picture pixel and a scale of 5, the strip is 40 units or 720 pixels wide, more
// than twice the screen. Cutting it down to the visible part must neither shift nor squeeze the
// picture.
TEST(Renderer, SpriteWiderThanTheScreenShowsTheSamePixels) {
    // Red, green, blue, white, 180 screen pixels each, the strip's centre 36
    // pixels right of the screen's: -164..16, 16..196, 196..376, 376..556.
    PictureImage strip = Solid(4, 1, kRed);
    // Green, blue and white for pixels 1 to 3; the copy starts at byte 4 and so keeps the first
    // pixel red.
    const uint8_t rest[] = {0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::copy(std::begin(rest), std::end(rest), strip.rgba.begin() + 4);
    struct Case {
        const char* name;
        float scaleX;
        Color left, middle, right;
    } cases[] = {
        {"as drawn", 5, kRed, kGreen, kBlue},
        {"mirrored", -5, kWhite, kBlue, kGreen},
    };
    for (const auto& c : cases) {
        Frame f;
        f.pictures.Add("strip", strip);
        auto& s = f.Sprite("strip", "strip", {2, 0, 0});
        s.object().SetScale({c.scaleX, 1, 1});
        f.Draw();
        // The probes at 8, 100 and 250 fall in the first three quarters of the strip. Mirrored,
        // those quarters are white, blue and green, and red is the one beyond the right edge.
        EXPECT_TRUE(Near(f.At(8, 90), c.left)) << c.name << ": " << Describe(f.At(8, 90));
        EXPECT_TRUE(Near(f.At(100, 90), c.middle)) << c.name << ": " << Describe(f.At(100, 90));
        EXPECT_TRUE(Near(f.At(250, 90), c.right)) << c.name << ": " << Describe(f.At(250, 90));
    }
}

// A camera a hundredth of a unit high makes one picture pixel 9,000 screen
// pixels a unit: a copy of a turned or mirrored sprite at its drawn size would
// take gigabytes. Only the part on screen is drawn, each pixel where it was.
TEST(Renderer, SpriteSeenFromVeryCloseDrawsOnlyWhatShows) {
    struct Case {
        const char* name;
        float degrees;
        float scaleX;
        Vec2 camera;
        Color seen;
    } cases[] = {
        {"plain, its right half", 0, 1, {5, 0}, kBlue},
        {"turned half round", 180, 1, {5, 0}, kRed},
        {"mirrored", 0, -1, {5, 0}, kRed},
        {"turned a quarter to the left, its right half above", 90, 1, {0, 5}, kBlue},
        {"turned a little", 10, 1, {5, 0}, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f;
        f.cameraObject.Get<Camera>()->halfHeight = 0.01f;
        f.cameraObject.SetPosition({c.camera, -10});
        // Two picture pixels, 20 units each: 180,000 screen pixels apiece.
        auto& s = f.Sprite("sprite", "two_tone");
        s.object().SetScale({10 * c.scaleX, 10, 1});
        s.object().SetLocalRotation(Rotation::FromDegrees(c.degrees));
        f.Draw();
        EXPECT_EQ(f.renderer->drawnSprites(), 1);
        for (auto [x, y] : {std::pair{0, 0}, {160, 90}, {319, 179}})
            EXPECT_TRUE(Near(f.At(x, y), c.seen)) << "at (" << x << ", " << y << "): " << Describe(f.At(x, y));
    }
}

TEST(Renderer, TintOrderVisibilityAndCulling) {
    Frame f;
    // The three visible sprites overlap on purpose: under spans 106..178, low 142..178 and high
    // 160..196. At 150 low must cover under, at 170 high must cover low, and at 125 only under is
    // present.
    auto& low = f.Sprite("low", "white");
    low.order = 1;
    low.color = {1, 0.5f, 0.5f, 1};  // the hit tint
    auto& high = f.Sprite("high", "green", {1, 0, 0});
    high.order = 2;
    // Created last but ordered first: drawn under both.
    auto& under = f.Sprite("under", "two_tone", {-1, 0, 0});
    under.order = 0;
    // Forty units to the right is pixel 880, far outside the 320 pixel screen, so this is the one
    // sprite that counts as culled.
    f.Sprite("far away", "white", {40, 0, 0});
    auto& hidden = f.Sprite("hidden", "green", {-3, 3, 0});
    hidden.object().SetActive(false);
    auto& off = f.Sprite("switched off", "green", {3, 3, 0});
    off.SetEnabled(false);
    f.Draw();

    EXPECT_TRUE(Near(f.At(150, 90), {1, 0.5f, 0.5f, 1})) << Describe(f.At(150, 90));
    EXPECT_TRUE(Near(f.At(170, 90), kGreen)) << Describe(f.At(170, 90));
    EXPECT_TRUE(Near(f.At(125, 90), kRed)) << Describe(f.At(125, 90));  // the part of `under` left uncovered
    // These two probes are the centres of the inactive object and the disabled sprite: 3 units are
    // 54 pixels, giving x = 160 - 54 and 160 + 54 at row 36. Neither sprite appears in the drawn
    // or the culled count below.
    EXPECT_TRUE(Near(f.At(106, 36), kBackground));
    EXPECT_TRUE(Near(f.At(214, 36), kBackground));
    EXPECT_EQ(f.renderer->drawnSprites(), 3);
    EXPECT_EQ(f.renderer->culledSprites(), 1);
}

TEST(Renderer, TiledSpriteRepeatsThePictureInsteadOfStretchingIt) {
    Frame f;
    auto& floor = f.Sprite("floor", "two_tone");
    // For a tiled sprite the size, in world units, sets how many copies fit. A single stretched
    // picture would be red all the way from 16 to 160 and fail the first blue probe at 70.
    floor.size = {16, 2};  // four copies of the 4 x 2 picture
    floor.tiled = true;
    f.Draw();
    // The floor spans x = -8..8 units: pixels 16..304, a copy every 72.
    for (int copy = 0; copy < 4; ++copy) {
        int left = 16 + copy * 72;
        EXPECT_TRUE(Near(f.At(left + 18, 90), kRed)) << copy;
        EXPECT_TRUE(Near(f.At(left + 54, 90), kBlue)) << copy;
    }
}

TEST(Renderer, LinesInWorldOrLocalSpaceAndDebugLinesOnlyInTheDebugView) {
    Frame f;
    auto& holder = f.engine.CreateObject("laser");
    holder.SetPosition({0, 2, 0});
    auto& line = holder.Add<LineRenderer>();
    line.color = kGreen;
    line.width = 0.5f;
    // The same two points serve both halves of the test: as local points they follow the holder up
    // to y = 2, row 54; as world points they lie at y = 0, row 90.
    line.point0 = {-3, 0, 0};
    line.point1 = {3, 0, 0};
    f.engine.DrawDebugLine({-4, -3}, {4, -3}, kRed);
    f.Draw();
    EXPECT_TRUE(Near(f.At(160, 54), kGreen)) << "local space moves with the object";
    EXPECT_TRUE(Near(f.At(160, 144), kBackground)) << "debug lines stay hidden";

    line.useWorldSpace = true;
    // The debug line was added once, before the first Draw, and must still be there for this
    // second one, so drawing with the view off may not use it up.
    f.renderer->SetDebugView(true);
    f.Draw();
    EXPECT_TRUE(Near(f.At(160, 90), kGreen)) << "world space ignores the object";
    // The line's former place is background again, so a frame starts cleared and keeps nothing of
    // the one before.
    EXPECT_TRUE(Near(f.At(160, 54), kBackground));
    EXPECT_TRUE(Near(f.At(160, 144), kRed)) << "debug view shows them";
}

TEST(Renderer, AnchoredControlHugsTheScreenEdgeWhateverItsShape) {
    // An image anchored to the right edge, its centre 50 reference units in.
    struct Case {
        int width, height;
        int rightInside, leftOutside, centreY;
    } cases[] = {
        {1280, 720, 1275, 1175, 360},  // the reference shape
        {640, 180, 637, 612, 90},      // twice as wide: a quarter of the reference scale
        {360, 640, 357, 300, 320},     // a phone held upright
    };
    for (const auto& c : cases) {
        Frame f(c.width, c.height);
        f.cameraObject.SetActive(false);  // controls only
        auto& o = f.engine.CreateObject("mute");
        // For a screen control the position is an offset from the anchor, so a centre 50 units in
        // and a width of 100 make the image just touch the edge.
        o.SetPosition({-50, 0, 0});
        auto& image = o.Add<Image>();
        image.anchor = {1, 0};
        image.size = {100, 100};
        image.color = kBlue;
        f.Draw();
        EXPECT_TRUE(Near(f.At(c.rightInside, c.centreY), kBlue)) << c.width << "x" << c.height;
        EXPECT_TRUE(Near(f.At(c.leftOutside, c.centreY), kBackground)) << c.width << "x" << c.height;
    }
}

TEST(Renderer, ControlInTheWorldFollowsItsObjectNotTheScreen) {
    Frame f;
    auto& coin = f.engine.CreateObject("coin");
    coin.SetPosition({2, 0, 0});
    auto& holder = f.engine.CreateObject("value", &coin);
    // The coin at x = 2 lies at pixel 196, so the 18 pixel mark covers 187..205 and the probe at
    // 207 is just outside it.
    holder.SetScale({0.01f, 0.01f, 1});  // 100 units: one world unit, 18 pixels
    auto& mark = holder.Add<Image>();
    mark.worldSpace = true;
    mark.anchor = {1, 1};  // means nothing in the world
    mark.size = {100, 100};
    mark.color = kBlue;
    f.Draw();
    EXPECT_TRUE(Near(f.At(196, 90), kBlue)) << Describe(f.At(196, 90));
    EXPECT_TRUE(Near(f.At(207, 90), kBackground));
    // The camera now looks straight at the coin, which moves from pixel 196 to the screen's centre
    // at 160; a control placed on the screen would have stayed where it was.
    f.cameraObject.SetPosition({2, 0, -10});
    f.Draw();
    EXPECT_TRUE(Near(f.At(160, 90), kBlue)) << "the camera's move moves it";
}

TEST(Renderer, ScaledBarShrinksTowardItsPivot) {
    // A 400 x 40 bar at half its width (half health): 100 x 10 pixels at
    // full width on this screen, from x = 110 to 210.
    struct Case {
        const char* name;
        Vec2 pivot;
        std::vector<Probe> probes;
    } cases[] = {
        {"empties toward its left end", {0, 0.5f}, {{112, 90, kBlue}, {158, 90, kBlue}, {162, 90, kBackground}}},
        {"shrinks about its centre",
         {0.5f, 0.5f},
         {{130, 90, kBackground}, {137, 90, kBlue}, {183, 90, kBlue}, {190, 90, kBackground}}},
        {"empties toward its right end", {1, 0.5f}, {{158, 90, kBackground}, {162, 90, kBlue}, {208, 90, kBlue}}},
    };
    for (const auto& c : cases) {
        Frame f;
        f.cameraObject.SetActive(false);
        auto& o = f.engine.CreateObject("HPBar");
        o.SetScale({0.5f, 1, 1});
        auto& bar = o.Add<Image>();
        bar.size = {400, 40};
        bar.pivot = c.pivot;
        bar.color = kBlue;
        f.Draw();
        for (const auto& p : c.probes)
            EXPECT_TRUE(Near(f.At(p.x, p.y), p.color)) << c.name << " at " << p.x << ": " << Describe(f.At(p.x, p.y));
    }
}

TEST(Renderer, TextDrawsEveryGlyphTheGameShows) {
    // The unlimited magazine shows as the infinity sign: the font must have it.
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(targets::SdlRendererText::kFontPath, 20);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_NE(TTF_GlyphIsProvided32(font, 0x221E), 0);
    TTF_CloseFont(font);
    TTF_Quit();

    Frame f;
    for (const char* text : {"\u221e", "Score: 12"}) {
        auto& o = f.engine.CreateObject(text);
        auto& label = o.Add<Label>();
        label.SetText(text);
        label.fontSize = 200;
        label.size = {600, 400};
        f.Draw();
        int lit = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) lit += f.At(x, y).r > 0.5f;
        EXPECT_GT(lit, 100) << text;
        o.SetActive(false);
    }
}

TEST(Renderer, APortraitWindowShowsTheLandscapeViewBetweenBars) {
    // Zero turns the limit off, and the view must then fill the whole window; the same probes
    // serve both passes with the bar checks reversed.
    for (float narrowest : {16.f / 9.f, 0.f}) {
        Frame f(180, 320);
        f.cameraObject.Get<Camera>()->narrowestAspect = narrowest;
        // The sprite is far larger than the view, so a black pixel can only belong to a bar.
        f.Sprite("sky", "white").size = {100, 100};
        f.Draw();
        // 16:9 on 180 pixels across is 101 high: rows 109 to 210.
        bool bars = narrowest > 0;
        EXPECT_EQ(Near(f.At(90, 5), kBackground), bars) << "top";
        EXPECT_EQ(Near(f.At(90, 315), kBackground), bars) << "bottom";
        EXPECT_TRUE(Near(f.At(90, 160), kWhite));
        // Rows 105 and 112 lie on either side of the upper edge: (320 - 101.25) / 2 is about
        // 109.4. Together they fix the bar's height to within a few pixels.
        EXPECT_EQ(Near(f.At(90, 105), kBackground), bars);
        EXPECT_TRUE(Near(f.At(90, 112), kWhite));
    }
}

TEST(Renderer, DebugLinesReadOnAnyBackground) {
    Frame f;
    f.Sprite("sky", "white").size = {100, 100};
    f.engine.DrawDebugLine({-4, -3}, {4, -3}, {0.6f, 0.6f, 1, 1});  // pale blue on white
    // This first Draw is needed because it creates the renderer that SetDebugView is called on.
    f.Draw();
    f.renderer->SetDebugView(true);
    f.Draw();
    // Two pixels of the line's colour with a dark stroke along them.
    int dark = 0, line = 0;
    // The line at y = -3 crosses this column at row 144. Scanning 6 rows to each side finds the
    // line and its stroke without depending on which side the stroke falls.
    for (int y = 138; y <= 150; ++y) {
        Color c = f.At(160, y);
        dark += c.r < 0.3f && c.b < 0.3f;
        line += Near(c, {0.6f, 0.6f, 1, 1});
    }
    EXPECT_GE(line, 2);
    EXPECT_GE(dark, 1);
}

TEST(Renderer, PixelTextIsOutlinedSoItReadsOnABrightBackground) {
    PixelFont font;
    ASSERT_TRUE(font.LoadFile(world::FindAssetsDir() + "/fonts/pixel.txt"));
    Frame f;
    f.font = &font;
    f.Sprite("moon", "white").size = {100, 100};
    auto& label = f.engine.CreateObject("coins").Add<Label>();
    label.SetText("0123");
    label.color = {1, 0.85f, 0.3f, 1};  // the coin balance's gold
    label.fontSize = 160;               // 40 pixels on this quarter-size screen: 4 a font pixel
    label.size = {1200, 300};
    f.Draw();
    int gold = 0, dark = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            Color c = f.At(x, y);
            gold += Near(c, label.color);
            dark += c.r < 0.15f && c.g < 0.15f;
        }
    EXPECT_GT(gold, 100);
    EXPECT_GT(dark, gold / 3) << "an outline parts the text from the white behind it";
}

// Typed text with a character the pixel font lacks: that character alone
// comes from the vector font, in its place; the rest stays pixel text.
TEST(Renderer, OnlyTheCharacterThePixelFontLacksFallsBack) {
    PixelFont font;
    ASSERT_TRUE(font.LoadFile(world::FindAssetsDir() + "/fonts/pixel.txt"));
    ASSERT_FALSE(font.Has(U'\u03BB'));
    ASSERT_FALSE(font.Has(U'\u0436'));
    auto draw = [&](const char* text) {
        Frame f;
        f.font = &font;
        auto& field = f.engine.CreateObject("body").Add<TextField>();
        field.text = text;
        field.multiline = false;
        field.fontSize = 96;  // 24 pixels on this quarter-size screen
        field.size = {1200, 400};
        f.Draw();
        std::vector<Color> pixels;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) pixels.push_back(f.At(x, y));
        return pixels;
    };
    auto differing = [](const std::vector<Color>& a, const std::vector<Color>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += !Near(a[i], b[i]);
        return n;
    };
    std::vector<Color> plain = draw("AB"), you = draw("AB\u03BB"), good = draw("AB\u0436");
    // Everything "AB" drew is drawn the same beside the foreign character.
    int lost = 0;
    for (size_t i = 0; i < plain.size(); ++i) lost += plain[i].r > 0.5f && !Near(plain[i], you[i]);
    EXPECT_EQ(lost, 0) << "the pixel letters changed";
    // Two foreign characters look different: real glyphs, not one box.
    EXPECT_GT(differing(you, good), 20);
    EXPECT_GT(differing(you, plain), 20);
}

TEST(Renderer, ChosenButtonReadsAsCurrentNotAsBroken) {
    Frame f;
    auto& o = f.engine.CreateObject("skin button");
    auto& button = o.Add<Button>();
    button.size = {400, 200};
    button.color = kBlue;
    f.Draw();
    // 100 x 50 pixels about the centre: the left edge is at x = 110.
    Color edge = f.At(110, 90), inside = f.At(160, 70);
    // Being not interactable is what marks a button as the current choice here, so it must gain an
    // outline as well as a dimmer fill.
    button.interactable = false;
    f.Draw();
    Color chosenEdge = f.At(110, 90), chosenInside = f.At(160, 70);
    EXPECT_FALSE(Near(edge, chosenEdge)) << "an outline marks the choice";
    // The button's own blue has no red or green, so high values of both can only come from the
    // outline.
    EXPECT_GT(chosenEdge.r, 0.8f) << Describe(chosenEdge);
    EXPECT_GT(chosenEdge.g, 0.6f) << Describe(chosenEdge);
    EXPECT_LT(chosenInside.b, inside.b) << "and the fill is dimmed";
}

// The device's own screens cover the game as a phone's do: nothing of the
// screen beneath shows through, so their text never reads over the menu's
// or the results' text.
TEST(Renderer, AdvertAndLeaderboardHideTheScreenBeneath) {
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*open)(Engine&);
    };
    const Case cases[] = {
        {"the leaderboard", [](Engine& e) { sdk::LeaderboardScreen::Open(e, {}); }},
        {"an advert", [](Engine& e) { sdk::AdOverlay::Open(e, sdk::AdOverlay::Kind::Interstitial, 5, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws the same device screen over a full-size image of the given colour and returns one
        // pixel. If the cover let even a tenth of the light through, white and black beneath would
        // differ by 0.1, far beyond the 3/255 that Near allows.
        auto beneath = [&](Color under) {
            Frame f;
            auto& screen = f.engine.CreateObject("screen beneath").Add<Image>();
            // Larger than the 1280 x 720 reference screen in both directions, so the colour
            // beneath reaches the probed pixel.
            screen.size = {4000, 4000};
            screen.color = under;
            c.open(f.engine);
            f.Draw();
            return f.At(10, 90);  // left of every text and control
        };
        Color overWhite = beneath(kWhite), overBlack = beneath(kBackground);
        EXPECT_TRUE(Near(overWhite, overBlack))
            << Describe(overWhite) << " over white, " << Describe(overBlack) << " over black";
    }
}

TEST(Renderer, UnknownPictureShowsThePlaceholderAndIsLoggedOnce) {
    Frame f;
    f.Sprite("typo", "no_such_picture").pixelsPerUnit = 1;
    // The capture must begin before the first Draw, where the missing picture is first noticed.
    // Drawing twice then shows that the message comes once and not with every frame.
    Log::Capture log;
    f.Draw();
    f.Draw();
    EXPECT_TRUE(Near(f.At(160, 90), {1, 0, 1, 1})) << Describe(f.At(160, 90));
    EXPECT_EQ(log.Count("Picture 'no_such_picture' is missing; using the placeholder"), 1u);
}

TEST(Renderer, ScreenshotIsAPngOfTheFrame) {
    char pattern[] = "/tmp/slowmo-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string path = std::string(pattern) + "/frame.png";
    Frame f;
    f.Sprite("sprite", "two_tone");
    f.Draw();
    ASSERT_TRUE(targets::SaveScreenshot(f.target.renderer(), path));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 320);
    EXPECT_EQ(rgba->h, 180);
    auto* px = static_cast<Uint8*>(rgba->pixels) + 90 * rgba->pitch + 142 * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove_all(pattern);

    // Saved only when the file is written and closed whole: a device that
    // is always full takes the open but not the bytes.
    for (const char* nowhere : {"/nonexistent/folder/frame.png", "/dev/full"}) {
        engine::Log::Capture log;
        EXPECT_FALSE(targets::SaveScreenshot(f.target.renderer(), nowhere)) << nowhere;
        EXPECT_EQ(log.Count("Screenshot saved: " + std::string(nowhere)), 0u) << nowhere;
    }
}
