#pragma once

#include "platform/engine/Component.h"

/// The model-guide panel, shown after the AI has chosen on some levels with both
/// contestants stopped. For now the player can only decline, which lets the walk go on;
/// the star and her rewarded claim come with the panel itself.
class ModelsGuaidePanelManager : public Engine::Component
{
public:
    /// The claim button: not built yet, it only logs.
    void UseHerCollection();
    /// The decline button: both contestants walk again and the panel closes.
    void NothanksBtn();

protected:
    /// Hiding the panel gives the level its normal speed back.
    void OnDisable() override;
};
