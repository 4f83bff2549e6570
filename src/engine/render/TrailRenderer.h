#pragma once
// A fading trail behind a moving object; its material is a colour.
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

using Material = Color;

class TrailRenderer : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Trail;
    using KindRoot = TrailRenderer;
    TrailRenderer() : Component(kKind) {}

    Material material{1, 1, 1, 0.6f};
    float time = 0.25f;  // seconds a point stays
    float width = 0.15f;
    int order = 3;
    // Points recorded by the renderer (world position, game time).
    struct Point {
        Vec2 position;
        double time;
    };
    std::deque<Point> points;
    static void Declare(Declaration<TrailRenderer>& d);
};

}  // namespace engine
