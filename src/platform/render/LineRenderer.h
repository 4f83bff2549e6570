#pragma once
// A two-point line, in world or local coordinates.
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace engine {

class LineRenderer : public Component {
public:
    void SetPosition(int index, Vec3 p) { points[index & 1] = p; }
    Vec3 GetPosition(int index) const { return points[index & 1]; }
    Vec3 points[2]{};
    bool useWorldSpace = false;
    Color color{1, 0, 0, 0.8f};
    float width = 0.05f;
    int order = 5;
    static void Declare(Declaration<LineRenderer>& d);
};

}  // namespace engine
