#include "platform/sandbox/SandboxMaxSdk.h"

#include "platform/engine/Application.h"

namespace Sandbox {

void SandboxMaxSdk::TrackEvent(std::string_view name, const std::map<std::string, std::string>& parameters)
{
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters)
        params[key] = value;
    Engine::Application::Current().Journal().Record("MAX", "trackEvent",
                                                    {{"name", name}, {"params", std::move(params)}});
}

void SandboxMaxSdk::UpdateMRecPosition(std::string_view adUnitId, Partners::MaxAdViewPosition position)
{
    {
        std::lock_guard lock(mutex_);
        mrecPositions_.insert_or_assign(std::string(adUnitId), position);
    }
    Engine::Application::Current().Journal().Record(
        "MAX", "updateMRecPosition", {{"adUnitId", adUnitId}, {"position", Partners::ToString(position)}});
}

void SandboxMaxSdk::SetDoNotSell(bool doNotSell)
{
    Engine::Application::Current().Journal().Record("MAX", "setDoNotSell", {{"doNotSell", doNotSell}});
}

void SandboxMaxSdk::SetHasUserConsent(bool hasUserConsent)
{
    Engine::Application::Current().Journal().Record("MAX", "setHasUserConsent", {{"hasUserConsent", hasUserConsent}});
}

std::optional<Partners::MaxAdViewPosition> SandboxMaxSdk::MRecPosition(std::string_view adUnitId) const
{
    std::lock_guard lock(mutex_);
    if (auto it = mrecPositions_.find(adUnitId); it != mrecPositions_.end()) return it->second;
    return std::nullopt;
}

} // namespace Sandbox
