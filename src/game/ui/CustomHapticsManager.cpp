#include "game/ui/CustomHapticsManager.h"

#include "game/core/GameConstants.h"
#include "game/ui/HapticsManager.h"
#include "platform/engine/Application.h"

CustomHapticsManager& CustomHapticsManager::Instance()
{
    return Engine::Application::Current().Context<CustomHapticsManager>();
}

void CustomHapticsManager::DOHaptics(HapticTypes type)
{
    if (!GameConstants::Instance().isHypticsOn) return;
    using Style = HapticsManager::ImpactStyle;
    using Note = HapticsManager::NotificationType;
    switch (type) {
    case HapticTypes::Selection:
    case HapticTypes::MediumImpact:
    case HapticTypes::SoftImpact:
        HapticsManager::Impact(Style::Medium);
        break;
    case HapticTypes::LightImpact:
    case HapticTypes::HeavyImpact:
        HapticsManager::Impact(Style::Heavy);
        break;
    case HapticTypes::RigidImpact:
        HapticsManager::Impact(Style::Rigid);
        break;
    case HapticTypes::Success:
        HapticsManager::Notification(Note::Success);
        break;
    case HapticTypes::Warning:
        HapticsManager::Notification(Note::Warning);
        break;
    case HapticTypes::Failure:
        HapticsManager::Notification(Note::Error);
        break;
    case HapticTypes::None:
    default:
        return;
    }
    Instance().played_.push_back(type);
}

const std::vector<HapticTypes>& CustomHapticsManager::Played()
{
    return Instance().played_;
}
