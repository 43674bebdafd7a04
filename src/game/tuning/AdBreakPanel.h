#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

/// The ad-break panel ("Ad break" over the screen) that the glue shows just before an
/// interstitial. It closes itself when the break is over, which is when the interstitial
/// is asked for.
class AdBreakPanel : public Engine::Component
{
public:
    Engine::Ref<Engine::GameObject> adbreakCanvas;

    /// Hides `adbreakCanvas`.
    void CloseAdbreakPanel();

    /// A panel kept across scene loads, hidden, ready for the glue.
    static Engine::GameObject& Create();

protected:
    void OnEnable() override;
};
