#pragma once
#include <cstdint>

namespace engine {

// Layers are numbered 0 to kLayerCount - 1, one bit each in a mask.
inline constexpr int kLayerCount = 32;

// A set of the layers, by layer index.
struct LayerMask {
    uint32_t bits = 0;
    static LayerMask All() { return {0xFFFFFFFFu}; }
    static LayerMask Of(int layer) { return {1u << layer}; }
    bool Contains(int layer) const { return (bits >> layer) & 1u; }
    LayerMask With(int layer) const { return {bits | (1u << layer)}; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
