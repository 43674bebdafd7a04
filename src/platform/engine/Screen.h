#pragma once

#include "platform/engine/Math.h"

namespace Engine {

/// The device screen: its size in pixels (portrait phone by default) and how long it may
/// stay lit without input. Process-wide; the window sets the size it draws at.
class Screen
{
public:
    /// `sleepTimeout` values: the screen never dims, or it follows the device setting.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    int width = 1080;
    int height = 1920;
    int sleepTimeout = SystemSetting;
    /// Frames a second the app asks for (-1: the platform's default) and whether frames wait
    /// for the display's refresh (vertical-sync count; 0 turns it off).
    int targetFrameRate = -1;
    int vSyncCount = 1;

    static Screen& Get();

    /// The whole screen as a rectangle, origin at the top-left corner.
    Rect rect() const { return {0, 0, static_cast<float>(width), static_cast<float>(height)}; }
};

} // namespace Engine
