#pragma once

#include "platform/engine/Math.h"
#include "platform/partners/MaxSdk.h"

#include <string>
#include <vector>

namespace FashionDuel::Play {

/// A banner or MREC on screen: where the window draws it and what it says.
struct AdViewBox
{
    Engine::Rect rect;
    std::string label;
    bool mrec = false;
};

/// Where a banner (full width strip) or an MREC (a rectangle) sits at `position` on a
/// screen of `screen` pixels.
Engine::Rect AdViewRect(bool mrec, Partners::MaxAdViewPosition position, Engine::Vec2 screen);

/// The banner and MREC views the sandbox MAX shows now for the game's ad units (those of
/// the ad units asset), in drawing order; none while a full-screen ad covers the screen.
std::vector<AdViewBox> VisibleAdViews(Engine::Vec2 screen);
/// The same into `out`, which keeps its storage from one call to the next.
void VisibleAdViews(Engine::Vec2 screen, std::vector<AdViewBox>& out);

/// Whether a tap at `at` lands on one of `boxes`: a native ad view takes it, the game never sees it.
bool OnAdView(const std::vector<AdViewBox>& boxes, Engine::Vec2 at);

} // namespace FashionDuel::Play
