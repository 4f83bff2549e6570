#pragma once
// A two-point line, in world or local coordinates.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class LineRenderer : public Component {
public:
    void SetPosition(int index, Vec3 p) { (index & 1 ? point1 : point0) = p; }
    Vec3 Position(int index) const { return index & 1 ? point1 : point0; }
    Vec3 point0{};
    Vec3 point1{};
    // World coordinates, or the object's local space (moving with it).
    bool useWorldSpace = false;
    Color color{1, 0, 0, 0.8f};
    float width = 0.05f;  // world units
    int order = 5;
    static void Declare(Declaration<LineRenderer>& d);
};

}  // namespace engine
