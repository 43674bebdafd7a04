#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <string>
#include <vector>

namespace Engine {
class Image;
}

/// The model-guide panel, shown after the AI has chosen on some levels with both
/// contestants stopped. It offers a star model picked at random (never the last of the
/// list); claimed by a rewarded video, her avatar marks the first option of every
/// selection panel for the rest of the level. Declining lets the walk go on.
class ModelsGuaidePanelManager : public Engine::Component
{
public:
    static constexpr float kPanelTimeScale = 1.5f;

    Engine::Ref<Engine::Image> modleAvatar;
    Engine::Ref<Engine::Image> dialogueAvatar;
    /// The guide's avatar on the guide marker; shown once claimed.
    Engine::Ref<Engine::Image> btnAvatar;
    std::vector<std::string> modelsAvatarSprites;
    /// Parallel to `modelsAvatarSprites`.
    std::vector<std::string> dialogueAvatarSprites;
    int modelIndex = 0;

    /// The claim button: asks for a rewarded video.
    void UseHerCollection();
    /// The decline button: both contestants walk again and the panel closes.
    void NothanksBtn();

protected:
    void OnEnable() override;
    /// Hiding the panel gives the level its normal speed back.
    void OnDisable() override;

private:
    friend struct GuideRewardProbe;

    /// What the claim grants once its video has been watched.
    void GuideClaimed();
    void ResumeWalk();
};
