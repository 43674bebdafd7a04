#include "monetization/consent/ConsentManager.h"

#include "monetization/consent/NewAdmobConsent.h"
#include "monetization/sdk/InternetPanelManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"
#include "platform/engine/Platform.h"

namespace Monetization::Runtime::Consent {

using Logger::Message;
using Logger::Tag;

struct ConsentManager::State
{
    std::shared_ptr<NewAdmobConsent> ump = std::make_shared<NewAdmobConsent>();
    std::vector<std::shared_ptr<IConsentSettingsService>> services = [] {
        std::vector<std::shared_ptr<IConsentSettingsService>> list;
        list.reserve(4);
        return list;
    }();
    std::optional<UMPResult> firstResult;
    std::vector<std::function<void(const UMPResult&)>> firstResultHandlers;
};

ConsentManager::State& ConsentManager::Current() { return Engine::Application::Current().Context<State>(); }

IAdvanceUMPService& ConsentManager::UMP() { return *Current().ump; }


void ConsentManager::Deliver(const UMPResult& result)
{
    auto& state = Current();
    if (state.firstResult) return;
    state.firstResult = result;
    auto handlers = std::move(state.firstResultHandlers);
    state.firstResultHandlers.clear();
    for (auto& handler : handlers) handler(result);
}

void ConsentManager::InitializeAsync(std::function<void(UMPResult)> onComplete)
{
    Internet::InternetPanelManager::WaitForInternetAsync([onComplete = std::move(onComplete)] {
        const auto settings = ConsentConfiguration::Load();
        Current().ump->Initialize(settings, [onComplete](UMPResult result) {
            Deliver(result);
            if (onComplete) onComplete(std::move(result));
        });
    });
}

void ConsentManager::InitializeAsync(std::function<void(std::string)> onComplete)
{
    Internet::InternetPanelManager::WaitForInternetAsync([onComplete = std::move(onComplete)] {
        IUserMessagingPlatformService& service = *Current().ump;
        service.Initialize(ConsentConfiguration::Load(), onComplete);
    });
}

ConsentInfo ConsentManager::CreateConsentInfo()
{
    return ConsentInfo(MonetizationPreferences::ConsentEuropeanArea.Get(), MonetizationPreferences::PersonalizedAds.Get());
}

void ConsentManager::AddAndUpdateConsentService(std::shared_ptr<IConsentSettingsService> service)
{
    if (!service) {
        Message::LogWarning(Tag::UMP, "A null consent service was not registered");
        return;
    }
    service->ApplySettings(CreateConsentInfo());
    Current().services.push_back(std::move(service));
}

void ConsentManager::UpdateAllServices()
{
    Message::Log(Tag::UMP, "Updating all consent services");
    const auto info = CreateConsentInfo();
    // A service may register another while it applies: walk the ones there now.
    const auto services = Current().services;
    for (const auto& service : services) service->ApplySettings(info);
}

void ConsentManager::Dispose() { Current().services.clear(); }

std::size_t ConsentManager::ServiceCount() { return Current().services.size(); }

std::optional<UMPResult> ConsentManager::FirstResult() { return Current().firstResult; }

void ConsentManager::OnFirstResult(std::function<void(const UMPResult&)> handler)
{
    if (!handler) return;
    auto& state = Current();
    if (state.firstResult) {
        handler(*state.firstResult);
        return;
    }
    state.firstResultHandlers.push_back(std::move(handler));
}

} // namespace Monetization::Runtime::Consent
