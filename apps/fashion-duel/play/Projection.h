#pragma once

#include "platform/engine/Math.h"

#include <optional>
#include <vector>

namespace FashionDuel::Play {

/// A pinhole view of the world from a camera's position and Euler angles (pitch down
/// positive, yaw from +z toward +x, roll), onto the device screen. View space: x right,
/// y up, z forward; the vertical field of view spans the screen's height.
class Projection
{
public:
    static constexpr float kNear = 0.1f;

    Projection(Engine::Vec3 position, Engine::Vec3 eulerDegrees, float verticalFovDegrees,
               Engine::Vec2 screen);

    Engine::Vec3 ToView(Engine::Vec3 world) const;
    /// A view-space point in front of the near plane, on the screen (it may lie off it).
    Engine::Vec2 ViewToScreen(Engine::Vec3 view) const;
    /// The screen point of a world point; nothing when it is behind the near plane.
    std::optional<Engine::Vec2> ToScreen(Engine::Vec3 world) const;
    /// Screen pixels per world unit at a view depth.
    float PixelsPerUnit(float depth) const { return focal_ / depth; }
    /// The distance from the camera, for fog.
    float DistanceTo(Engine::Vec3 world) const { return Engine::Vec3::Distance(position_, world); }

    const Engine::Vec3& position() const { return position_; }
    const Engine::Vec3& forward() const { return forward_; }
    Engine::Vec2 screen() const { return screen_; }

    /// The part of a convex view-space polygon in front of the near plane (Sutherland-Hodgman).
    static std::vector<Engine::Vec3> ClipNear(const std::vector<Engine::Vec3>& polygon);

private:
    Engine::Vec3 position_;
    Engine::Vec3 right_, up_, forward_;
    Engine::Vec2 screen_;
    float focal_;
};

} // namespace FashionDuel::Play
