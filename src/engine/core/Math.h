#pragma once
// Vector, rotation and colour types shared by the engine and the game.
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Zero stays zero, as a direction toward the point itself has no length.
    Vec2 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
    bool operator==(const Vec3&) const = default;
    Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
};

// A rotation about the z axis kept as a unit quaternion (x, y, z, w).
struct Rotation {
    float x = 0, y = 0, z = 0, w = 1;
    static Rotation Identity() { return {}; }
    // Euler angles in degrees; only the z angle turns anything in the plane.
    static Rotation FromEulerDegrees(Vec3 angles) {
        float half = angles.z * 0.5f * 0.017453292f;
        Rotation r;
        r.z = std::sin(half);
        r.w = std::cos(half);
        return r;
    }
    static Rotation FromDegrees(float degrees) { return FromEulerDegrees({0, 0, degrees}); }
    float Degrees() const { return 2.0f * std::atan2(z, w) * 57.29578f; }
    Rotation operator*(Rotation o) const {
        // Both rotate about z, so the product adds the angles.
        return {0, 0, w * o.z + z * o.w, w * o.w - z * o.z};
    }
    Vec2 Rotate(Vec2 v) const {
        float a = 2.0f * std::atan2(z, w);
        float c = std::cos(a), s = std::sin(a);
        return {v.x * c - v.y * s, v.x * s + v.y * c};
    }
    bool operator==(const Rotation&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color White() { return {1, 1, 1, 1}; }
    bool operator==(const Color&) const = default;
};

constexpr float kRadToDeg = 57.29578f;

}  // namespace engine
