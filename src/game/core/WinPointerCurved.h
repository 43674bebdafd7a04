#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Tween.h"

#include <vector>

class WinMultiplier;
namespace Engine {
class ContentReader;
}

/// The victory panel's pointer: swings back and forth along a curved scale of multiplier
/// zones, on game time, and tells its panel the multiplier of each zone it enters. It
/// stands still while the panel is stopped (a claim was pressed).
class WinPointerCurved : public Engine::Component
{
public:
    /// One zone of the scale: it reaches from the previous zone's end up to `until`
    /// (progress along the scale, 0 at the left edge, 1 at the right).
    struct Zone
    {
        float until;
        float multiplier;
    };
    /// The largest multiplier a designer may give a zone.
    static constexpr float kMaxMultiplier = 100;

    /// The panel the pointer reports to.
    Engine::Ref<WinMultiplier> _Pannel;
    /// The zones from left to right; the last ends at 1.
    std::vector<Zone> zones;
    /// Seconds of one pass from one edge to the other.
    float sweepSeconds = 1;
    /// How a pass speeds up and slows down between the edges.
    Engine::Ease sweepEase = Engine::Ease::InOutSine;
    /// The angle the scale spans, and the radius of its curve in UI units.
    float arcDegrees = 120;
    float radius = 300;

    /// The sweep's report of the zone it passes: shows the multiplied coins and sets the
    /// panel's multiplier.
    void Muptiplier(float a);

    /// Where the pointer is on the scale after `seconds` of sweeping.
    float ProgressAt(double seconds) const;
    /// The zone under `progress`; -1 when there are no zones.
    int ZoneAt(float progress) const;
    /// Reads and checks designer zones; ContentError naming the field when they are not
    /// in order, do not end at 1 or have a multiplier outside 0..kMaxMultiplier.
    static std::vector<Zone> ZonesFrom(const Engine::ContentReader& list);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Sweep();

    double elapsed_ = 0;
    int zone_ = -1;
};
