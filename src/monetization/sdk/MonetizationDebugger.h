#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Monetization::Runtime::Utilities {

/// The hidden log switch: an invisible button over the bottom-right corner of the screen.
/// Five presses within the object's ten seconds of life turn verbose logging on for good.
class MonetizationDebugger : public Engine::Component
{
public:
    static constexpr int kPressesToEnable = 5;
    static constexpr float kLifetimeSeconds = 10;

    int logsCount = 0;
    /// Button size as fractions of the screen's width and height.
    float width = 0.2f;
    float height = 0.25f;
    /// Screen rectangles (y downward from the top), taken from the screen size at construction.
    Engine::Rect topMid;
    Engine::Rect bottomLeft;
    Engine::Rect bottomRight;
    Engine::Color transparent{1, 1, 1, 0};

    MonetizationDebugger();

protected:
    /// Schedules the end of its own scene object.
    void Start() override;
    /// Draws the button and counts its presses.
    void OnGUI() override;
};

} // namespace Monetization::Runtime::Utilities
