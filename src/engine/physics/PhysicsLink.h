#pragma once
// What the physics world knows of one scene object: its body and colliders,
// and whether they wait to be brought in line (new, to build again, or moved
// by code since the last sync). The object owns it; the world fills it.
#include <vector>

namespace engine {

class RigidBody;
class Collider;

struct PhysicsLink {
    RigidBody* body = nullptr;
    std::vector<Collider*> colliders;
    bool touched = false;
};

}  // namespace engine
