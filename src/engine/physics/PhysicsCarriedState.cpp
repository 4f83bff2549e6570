// What an emptied physics world carries into the next scene. Box2D keeps
// its proxy tree's node pool and its last step's rate private, yet both
// shape what follows: proxy ids come off the pool's free list in the order
// earlier scenes freed them, and the ids order the pairs and so the
// contacts. A template instantiated with a member pointer may name private
// members, which reads and sets them without changing Box2D.
#include <box2d/box2d.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

template <class Tag, typename Tag::type Member>
struct Reach {
    friend typename Tag::type MemberOf(Tag) { return Member; }
};

struct TreeOfBroadPhase {
    using type = b2DynamicTree b2BroadPhase::*;
    friend type MemberOf(TreeOfBroadPhase);
};
struct NodesOfTree {
    using type = b2TreeNode* b2DynamicTree::*;
    friend type MemberOf(NodesOfTree);
};
struct RootOfTree {
    using type = int32 b2DynamicTree::*;
    friend type MemberOf(RootOfTree);
};
struct CountOfTree {
    using type = int32 b2DynamicTree::*;
    friend type MemberOf(CountOfTree);
};
struct CapacityOfTree {
    using type = int32 b2DynamicTree::*;
    friend type MemberOf(CapacityOfTree);
};
struct FreeListOfTree {
    using type = int32 b2DynamicTree::*;
    friend type MemberOf(FreeListOfTree);
};
struct LastRateOfWorld {
    using type = float b2World::*;
    friend type MemberOf(LastRateOfWorld);
};

template struct Reach<TreeOfBroadPhase, &b2BroadPhase::m_tree>;
template struct Reach<NodesOfTree, &b2DynamicTree::m_nodes>;
template struct Reach<RootOfTree, &b2DynamicTree::m_root>;
template struct Reach<CountOfTree, &b2DynamicTree::m_nodeCount>;
template struct Reach<CapacityOfTree, &b2DynamicTree::m_nodeCapacity>;
template struct Reach<FreeListOfTree, &b2DynamicTree::m_freeList>;
template struct Reach<LastRateOfWorld, &b2World::m_inv_dt0>;

b2DynamicTree& TreeOf(b2World& world) {
    auto& manager = const_cast<b2ContactManager&>(world.GetContactManager());
    return manager.m_broadPhase.*MemberOf(TreeOfBroadPhase{});
}

}  // namespace

std::optional<PhysicsWorld::CarriedState> PhysicsWorld::Carried() const {
    b2World& world = impl_->world;
    b2DynamicTree& tree = TreeOf(world);
    if (world.GetBodyCount() != 0 || tree.*MemberOf(RootOfTree{}) != b2_nullNode || tree.*MemberOf(CountOfTree{}) != 0)
        return std::nullopt;
    CarriedState state;
    state.lastStepRate = world.*MemberOf(LastRateOfWorld{});
    const b2TreeNode* nodes = tree.*MemberOf(NodesOfTree{});
    int32 capacity = tree.*MemberOf(CapacityOfTree{});
    for (int32 at = tree.*MemberOf(FreeListOfTree{}); at != b2_nullNode; at = nodes[at].next) {
        if (at < 0 || at >= capacity || state.freeNodes.size() >= size_t(capacity)) return std::nullopt;
        state.freeNodes.push_back(at);
    }
    if (state.freeNodes.size() != size_t(capacity)) return std::nullopt;
    return state;
}

std::string PhysicsWorld::Restore(const CarriedState& state) {
    b2World& world = impl_->world;
    b2DynamicTree& tree = TreeOf(world);
    if (world.GetBodyCount() != 0 || tree.*MemberOf(CountOfTree{}) != 0) return "the physics world is not empty";
    // Every node of the pool once, and the pool no smaller than Box2D starts it.
    size_t capacity = state.freeNodes.size();
    std::vector<bool> seen(capacity, false);
    for (int32_t node : state.freeNodes) {
        if (node < 0 || size_t(node) >= capacity || seen[size_t(node)])
            return "the physics nodes are not each node of the pool once";
        seen[size_t(node)] = true;
    }
    if (capacity < 16) return "the physics pool is smaller than Box2D's";
    b2TreeNode*& nodes = tree.*MemberOf(NodesOfTree{});
    b2Free(nodes);
    nodes = static_cast<b2TreeNode*>(b2Alloc(int32(capacity * sizeof(b2TreeNode))));
    memset(static_cast<void*>(nodes), 0, capacity * sizeof(b2TreeNode));
    for (size_t i = 0; i < capacity; ++i) {
        b2TreeNode& node = nodes[state.freeNodes[i]];
        node.next = i + 1 < capacity ? state.freeNodes[i + 1] : b2_nullNode;
        node.height = -1;
    }
    tree.*MemberOf(CapacityOfTree{}) = int32(capacity);
    tree.*MemberOf(FreeListOfTree{}) = state.freeNodes.front();
    tree.*MemberOf(RootOfTree{}) = b2_nullNode;
    world.*MemberOf(LastRateOfWorld{}) = state.lastStepRate;
    return {};
}

}  // namespace engine
