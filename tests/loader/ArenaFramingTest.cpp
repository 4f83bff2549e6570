// How the shipped arenas sit on windows of every shape: the bar at the top
// (score, health, slow motion, pause and sound) never covers a platform the
// player can stand on nor the player on it, the scenery fills the view to
// its edges wherever the camera follows the player, and a portrait window
// shows the same landscape view with bars instead of a zoomed-in one.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UiScreen.h"
#include "engine/ui/UiElement.h"
#include "game/GameComponents.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"

namespace {

using namespace engine;
namespace tag = world::contract::tag;

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    bool Holds(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
};

// The player stands about this tall (a picture 24 pixels high at 16 a unit).
constexpr float kPlayerHeight = 1.5f;
// Camera positions: it follows the player between the walls.
constexpr float kCameraReach = 15;

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{1280, 720}, {1920, 1080}, {800, 480}, {1024, 768}, {2560, 1080}, {720, 1280}, {480, 800}};

// The camera's view with the camera moved across to `x`.
WorldView WorldWithCameraAt(const Camera& camera, float x, int w, int h) {
    WorldView v = camera.ViewOn(w, h);
    v.center.x = x;
    return v;
}

class ArenaFraming : public ::testing::Test {
protected:
    ArenaFraming() {
        game::RegisterAllComponents(registry);
        world::ProgressStore::Reset();
    }
    ~ArenaFraming() override { world::ProgressStore::Reset(); }

    // Boxes in world units of what the top bar covers, for a camera at `x`.
    static std::vector<Box> TopBar(const Engine& e, const WorldView& view, int w, int h) {
        UiScreen screen = UiScreen::ForWindow(w, h);
        std::vector<Box> boxes;
        SceneObject* bar = e.FindWithTag(tag::GameScreen);
        EXPECT_NE(bar, nullptr);
        if (!bar) return boxes;
        for (SceneObject* o : bar->children())
            for (auto* element : o->GetAll<UiElement>()) {
                if (element->anchor.y < 0.5f) continue;  // the ammunition sits on the ground's edge, below
                Vec2 c = screen.ToPixels(element->CenterOn(screen.halfExtents));
                Vec2 half{element->size.x * screen.scale * 0.5f, element->size.y * screen.scale * 0.5f};
                Vec2 a = view.ToWorld({c.x - half.x, c.y + half.y}), b = view.ToWorld({c.x + half.x, c.y - half.y});
                boxes.push_back({a.x, a.y, b.x, b.y});
            }
        return boxes;
    }

    engine::ComponentRegistry registry;
};

TEST_F(ArenaFraming, TheTopBarLeavesEveryStandingPlayerInSight) {
    world::SceneLibrary library(registry, SLOWMO_SOURCE_ASSETS);
    for (int arena : {1, 2, 3}) {
        Engine e;
        library.InstallInto(e);
        ASSERT_TRUE(e.LoadSceneNow(arena));
        Camera* camera = e.MainCamera();
        ASSERT_NE(camera, nullptr);
        // Where a player may stand: on each platform, a player's height tall.
        std::vector<Box> standing;
        for (SceneObject* o : e.AllObjects()) {
            auto* box = o->Get<BoxCollider>();
            if (!o->CompareTag(tag::Enviroment) || !box || box->isTrigger) continue;
            Vec2 p = o->Position().xy(), half = box->size * 0.5f;
            if (half.x < 1.5f || half.y > 1.5f) continue;  // walls and the ceiling
            standing.push_back({p.x - half.x, p.y + half.y, p.x + half.x, p.y + half.y + kPlayerHeight});
        }
        ASSERT_GE(standing.size(), 3u);
        for (const Shape& s : kShapes)
            for (float x = -kCameraReach; x <= kCameraReach; x += 0.5f) {
                WorldView view = WorldWithCameraAt(*camera, x, s.width, s.height);
                for (const Box& hud : TopBar(e, view, s.width, s.height))
                    for (const Box& stand : standing)
                        EXPECT_FALSE(hud.Overlaps(stand))
                            << "arena " << arena << ", " << s.width << "x" << s.height << ", camera at " << x
                            << ": the top bar covers a player standing at " << stand.left << ".." << stand.right << ", "
                            << stand.bottom;
            }
    }
}

TEST_F(ArenaFraming, TheSceneryReachesEveryEdgeOfTheView) {
    world::SceneLibrary library(registry, SLOWMO_SOURCE_ASSETS);
    for (int arena : {1, 2, 3}) {
        Engine e;
        library.InstallInto(e);
        ASSERT_TRUE(e.LoadSceneNow(arena));
        Camera* camera = e.MainCamera();
        ASSERT_NE(camera, nullptr);
        // The backdrop, and what stands in front of it (earth, walls, floors).
        std::vector<Box> backdrops, solid;
        for (SceneObject* o : e.AllObjects())
            for (SpriteRenderer* sprite : o->GetAll<SpriteRenderer>()) {
                if (sprite->size.x <= 0) continue;
                Vec2 c = o->LocalToWorld(sprite->offset), half = sprite->size * 0.5f;
                Box b{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
                (sprite->order <= -10 ? backdrops : solid).push_back(b);
            }
        ASSERT_FALSE(backdrops.empty());
        auto covered = [](const std::vector<Box>& boxes, Vec2 p) {
            return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.Holds(p); });
        };
        for (const Shape& s : kShapes)
            for (float x = -kCameraReach; x <= kCameraReach; x += 0.5f) {
                WorldView view = WorldWithCameraAt(*camera, x, s.width, s.height);
                float left = view.left, right = view.left + view.pixelWidth;
                float top = view.top, bottom = view.top + view.pixelHeight - 1;
                for (float px = left; px <= right; px += 8) {
                    for (float py : {top, bottom, (top + bottom) * 0.5f}) {
                        Vec2 p = view.ToWorld({px, py});
                        EXPECT_TRUE(covered(backdrops, p)) << "arena " << arena << ", " << s.width << "x" << s.height
                                                           << ": no backdrop at " << p.x << ", " << p.y;
                    }
                    // The bottom edge shows earth, except over a pit (its floor lies below).
                    Vec2 p = view.ToWorld({px, bottom});
                    bool pit = std::abs(p.x) < 4.5f && arena == 2;
                    if (!pit) {
                        EXPECT_TRUE(covered(solid, p)) << "arena " << arena << ", " << s.width << "x" << s.height
                                                       << ": the world ends at " << p.x << ", " << p.y;
                    }
                }
            }
    }
}

TEST(WorldView, NarrowWindowsLetterboxTheLandscapeViewAndWideOnesSeeMore) {
    struct Case {
        int width, height;
        float left, top, viewWidth, viewHeight;
    } cases[] = {
        {1280, 720, 0, 0, 1280, 720},                                    // the shape the arenas are drawn for
        {1920, 1080, 0, 0, 1920, 1080},   {1920, 800, 0, 0, 1920, 800},  // wider: more of the arena across
        {720, 1280, 0, 437, 720, 405},                                   // portrait: bars above and below
        {800, 480, 0, 15, 800, 450},                                     // 5:3 is a little narrower than 16:9
        {3440, 1000, 520, 0, 2400, 1000},                                // wider than 2.4: bars at the sides
    };
    for (const auto& c : cases) {
        WorldView v = WorldView::Fit({3, 1}, 6, c.width, c.height, 16.f / 9.f, 2.4f);
        EXPECT_EQ(v.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(v.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(v.pixelWidth, c.viewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(v.pixelHeight, c.viewHeight) << c.width << "x" << c.height;
        EXPECT_EQ(v.Letterboxed(c.width, c.height), c.viewWidth < c.width || c.viewHeight < c.height);
        // The camera's centre is the view's centre, and the pixels map back.
        Vec2 mid = v.ToPixels({3, 1});
        EXPECT_NEAR(mid.x, c.left + c.viewWidth / 2, 0.01f);
        EXPECT_NEAR(mid.y, c.top + c.viewHeight / 2, 0.01f);
        Vec2 back = v.ToWorld(v.ToPixels({-2.5f, 4}));
        EXPECT_NEAR(back.x, -2.5f, 1e-4f);
        EXPECT_NEAR(back.y, 4, 1e-4f);
    }
    // A portrait window shows as much of the arena across as a landscape one: no zoom.
    EXPECT_NEAR(WorldView::Fit({}, 6, 720, 1280, 16.f / 9.f).HalfWidth(),
                WorldView::Fit({}, 6, 1280, 720, 16.f / 9.f).HalfWidth(), 0.05f);
}

}  // namespace
