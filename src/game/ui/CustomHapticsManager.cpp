#include "game/ui/CustomHapticsManager.h"

#include "game/core/GameConstants.h"
#include "platform/engine/Application.h"

CustomHapticsManager& CustomHapticsManager::Instance()
{
    return Engine::Application::Current().Context<CustomHapticsManager>();
}

void CustomHapticsManager::DOHaptics(HapticTypes type)
{
    if (!GameConstants::Instance().isHypticsOn) return;
    switch (type) {
    case HapticTypes::Selection:
    case HapticTypes::Success:
    case HapticTypes::Warning:
    case HapticTypes::Failure:
    case HapticTypes::LightImpact:
    case HapticTypes::MediumImpact:
    case HapticTypes::HeavyImpact:
    case HapticTypes::RigidImpact:
    case HapticTypes::SoftImpact:
        Instance().played_.push_back(type);
        break;
    case HapticTypes::None:
        break;
    }
}

const std::vector<HapticTypes>& CustomHapticsManager::Played()
{
    return Instance().played_;
}
