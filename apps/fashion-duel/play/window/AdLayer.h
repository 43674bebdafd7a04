#pragma once

#include "play/AdViews.h"

namespace FashionDuel::Play {

class Painter;
class TextCache;

/// What the device draws over the game's own surface: the banner and MREC views the ad
/// SDK shows (as native views, above the game's UI) and the system toasts. Full-screen ads
/// and the connectivity panel are scene objects and come with the UI.
class AdLayer
{
public:
    /// Draws this frame's ad views and toasts, and keeps where the ad views are for clicks.
    void Draw(Painter& p, TextCache& text);
    /// A click on an ad view is the ad's, not the game's.
    bool TakesClick(Engine::Vec2 at) const { return OnAdView(views_, at); }

private:
    std::vector<AdViewBox> views_;
};

} // namespace FashionDuel::Play
