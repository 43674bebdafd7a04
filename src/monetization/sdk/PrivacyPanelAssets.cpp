/*
 * Keeps a map from asset path to builder function and makes a panel by running the builder found
 * under the requested path. The map lives in the application's context and starts with the SDK's
 * own two panels.
 */
#include "monetization/sdk/PrivacyPanelAssets.h"

#include "monetization/consent/PrivacyPolicyPanel.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/InternetPanelObject.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

#include <map>

namespace Monetization::Runtime::Sdk {

namespace {
struct Registry
{
    std::map<std::string, PrivacyPanelAssets::Builder, std::less<>> builders{
        {std::string(PrivacyPanelAssets::kPrivacyPolicyPanel),
         []() -> Engine::GameObject& { return Consent::PrivacyPolicyPanel::Create().gameObject(); }},
        {std::string(Internet::InternetPanelManager::kDefaultPanelPath),
         []() -> Engine::GameObject& { return Internet::InternetPanelObject::Create(); }}};
};
Registry& Builders()
{
    return Engine::Application::Current().Context<Registry>();
}
} // namespace

void PrivacyPanelAssets::Register(std::string path, Builder builder)
{
    // Assignment, not insertion: a second builder for the same path replaces the first, the
    // built-in ones included.
    Builders().builders[std::move(path)] = std::move(builder);
}

Engine::GameObject* PrivacyPanelAssets::Instantiate(std::string_view path)
{
    auto& builders = Builders().builders;
    auto it = builders.find(path);
    // An empty builder counts as no registration, so calling it never throws.
    if (it == builders.end() || !it->second) return nullptr;
    return &it->second();
}

} // namespace Monetization::Runtime::Sdk
