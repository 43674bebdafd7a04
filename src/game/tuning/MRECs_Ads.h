#pragma once

#include "platform/engine/Component.h"
#include "platform/partners/MaxSdk.h"

/// On a panel that carries an MREC: while the panel is on screen the MREC is placed and
/// shown, and it is hidden when the panel goes.
class MRECs_Ads : public Engine::Component
{
public:
    Partners::MaxAdViewPosition mrecPositionl = Partners::MaxAdViewPosition::TopCenter;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
