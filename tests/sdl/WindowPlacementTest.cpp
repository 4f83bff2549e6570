// A new window fits the display's usable area, keeping its shape, and sits
// centred on it.
#include <gtest/gtest.h>

#include "targets/sdl/SdlWindow.h"
#include "targets/sdl/WindowPlacement.h"

using namespace targets;

TEST(WindowPlacement, ASizeThatDoesNotFitShrinksToTheUsableAreaInItsShape) {
    struct Case {
        int wantW, wantH;
        WindowRect usable;
        WindowRect placed;
    } cases[] = {
        {1280, 720, {0, 0, 1920, 1050}, {320, 165, 1280, 720}},  // fits: as asked, centred
        {1280, 720, {0, 0, 1366, 728}, {88, 29, 1190, 669}},     // a laptop's panel-less area
        {1280, 720, {0, 0, 720, 1280}, {29, 454, 662, 372}},     // a portrait screen
        {1280, 720, {0, 0, 800, 480}, {32, 33, 736, 414}},
        {720, 1280, {0, 0, 1920, 1040}, {691, 42, 538, 956}},                  // a portrait window on a wide screen
        {1280, 720, {1920, 30, 1280, 994}, {1920 + 51, 30 + 166, 1177, 662}},  // a second display, a top panel
        {1280, 720, {0, 0, 0, 0}, {0, 0, 1280, 720}},                          // no display known: as asked
    };
    for (const auto& c : cases) {
        WindowRect r = PlaceWindow(c.wantW, c.wantH, c.usable);
        SCOPED_TRACE(std::to_string(c.wantW) + "x" + std::to_string(c.wantH) + " on " + std::to_string(c.usable.width) +
                     "x" + std::to_string(c.usable.height));
        EXPECT_EQ(r.x, c.placed.x);
        EXPECT_EQ(r.y, c.placed.y);
        EXPECT_EQ(r.width, c.placed.width);
        EXPECT_EQ(r.height, c.placed.height);
        if (c.usable.width > 0) {
            EXPECT_GE(r.x, c.usable.x);
            EXPECT_GE(r.y, c.usable.y);
            EXPECT_LE(r.x + r.width, c.usable.x + c.usable.width);
            EXPECT_LE(r.y + r.height, c.usable.y + c.usable.height);
            EXPECT_NEAR(float(r.width) / r.height, float(c.wantW) / c.wantH, 0.01f);
            EXPECT_LE(std::abs((r.x - c.usable.x) * 2 + r.width - c.usable.width), 1);
            EXPECT_LE(std::abs((r.y - c.usable.y) * 2 + r.height - c.usable.height), 1);
        }
    }
}

TEST(WindowPlacement, TheGamesWindowOpensWithinTheDisplay) {
    targets::SdlWindow window("test", 4000, 2250);
    ASSERT_TRUE(window.ok());
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window(), &w, &h);
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    EXPECT_NEAR(float(w) / h, 16.f / 9.f, 0.01f);
}
