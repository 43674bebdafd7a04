#include "play/Projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FashionDuel::Play {

namespace {
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

float Dot(Engine::Vec3 a, Engine::Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

Projection::Projection(Engine::Vec3 position, Engine::Vec3 euler, float fov, Engine::Vec2 screen)
    : position_(position), screen_(screen)
{
    const float pitch = euler.x * kRadians, yaw = euler.y * kRadians, roll = euler.z * kRadians;
    forward_ = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    const Engine::Vec3 right{std::cos(yaw), 0, -std::sin(yaw)};
    // up = forward x right
    const Engine::Vec3 up{forward_.y * right.z - forward_.z * right.y,
                          forward_.z * right.x - forward_.x * right.z,
                          forward_.x * right.y - forward_.y * right.x};
    right_ = right * std::cos(roll) + up * std::sin(roll);
    up_ = up * std::cos(roll) - right * std::sin(roll);
    const float halfFov = std::clamp(fov, 1.0f, 179.0f) * 0.5f * kRadians;
    focal_ = screen.y * 0.5f / std::tan(halfFov);
}

Engine::Vec3 Projection::ToView(Engine::Vec3 world) const
{
    const Engine::Vec3 d = world - position_;
    return {Dot(d, right_), Dot(d, up_), Dot(d, forward_)};
}

Engine::Vec2 Projection::ViewToScreen(Engine::Vec3 v) const
{
    const float z = std::max(v.z, kNear);
    return {screen_.x * 0.5f + focal_ * v.x / z, screen_.y * 0.5f - focal_ * v.y / z};
}

std::optional<Engine::Vec2> Projection::ToScreen(Engine::Vec3 world) const
{
    const Engine::Vec3 v = ToView(world);
    if (v.z < kNear) return std::nullopt;
    return ViewToScreen(v);
}

std::vector<Engine::Vec3> Projection::ClipNear(const std::vector<Engine::Vec3>& polygon)
{
    std::vector<Engine::Vec3> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Engine::Vec3 a = polygon[i];
        const Engine::Vec3 b = polygon[(i + 1) % n];
        const bool aIn = a.z >= kNear, bIn = b.z >= kNear;
        if (aIn) out.push_back(a);
        if (aIn != bIn) {
            const float t = (kNear - a.z) / (b.z - a.z);
            out.push_back(Engine::Vec3::Lerp(a, b, t));
        }
    }
    return out;
}

} // namespace FashionDuel::Play
