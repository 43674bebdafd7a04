#include "game/tuning/GadsmeManager.h"

#include "game/core/GameConstants.h"
#include "monetization/consent/ConsentManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rendering.h"
#include "platform/partners/Partners.h"

#include <fmt/format.h>
#include <optional>

namespace {
struct GadsmeState
{
    bool initialized = false;
    std::optional<std::string> handedConsent;
};

GadsmeState& State()
{
    return Engine::Application::Current().Context<GadsmeState>();
}

/// Hands the device's stored IAB TCF purpose consents to the SDK unless it has them already.
void HandConsent()
{
    auto& state = State();
    std::string consent = Engine::Application::Current().Store().GetString(GadsmeManager::kPurposeConsentsKey);
    if (state.handedConsent == consent) return;
    Partners::Get<Partners::IGadsme>().SetGdprConsentString(consent);
    state.handedConsent = std::move(consent);
}

/// Runs each time the consent manager pushes consent to the partner SDKs: at registration,
/// after a consent form is answered and after the privacy options change.
class GadsmeConsentService final : public Monetization::Runtime::Consent::IConsentSettingsService
{
public:
    void ApplySettings(const Monetization::Runtime::Consent::ConsentInfo&) override { HandConsent(); }
};

std::string CameraName(const Engine::Ref<Engine::Camera>& cam)
{
    return cam ? cam->gameObject().name() : std::string();
}
} // namespace

void GadsmeManager::Start()
{
    if (IsDuplicate()) return;
    GameConstants::LoadData();
    InitializeGadsme();
}

void GadsmeManager::InitializeGadsme()
{
    auto& state = State();
    if (state.initialized) return;
    state.initialized = true;

    auto& sdk = Partners::Get<Partners::IGadsme>();
    sdk.adContentFailed.Subscribe([](const std::string&) {});
    sdk.SetMainCamera(CameraName(mainCam));
    sdk.Init();
    // Runs on the SDK's thread; the engine log may be written from any thread.
    sdk.impression.Subscribe([](const Partners::GadsmeImpression& impression) {
        Engine::Debug::Log(ImpressionLogText(impression));
    });
    sdk.SetGdprApplies(true);
    // A first launch starts before the consent form is answered, so the string goes again
    // after the consent results: the first (whatever it is) and every push to the partners.
    using Monetization::Runtime::Consent::ConsentManager;
    ConsentManager::AddAndUpdateConsentService(std::make_shared<GadsmeConsentService>());
    ConsentManager::OnFirstResult([](const Monetization::Runtime::Consent::UMPResult&) { HandConsent(); });
}

void GadsmeManager::ChangeMainCam(Engine::Ref<Engine::Camera> cam)
{
    mainCam = std::move(cam);
    Partners::Get<Partners::IGadsme>().SetMainCamera(CameraName(mainCam));
}

std::string GadsmeManager::ImpressionLogText(const Partners::GadsmeImpression& impression)
{
    return fmt::format("IMPRESSION EVENT:\n"
                       "  placementId: {}\n"
                       "  gameId: {}\n"
                       "  countryCode: {}\n"
                       "  currency: {}\n"
                       "  netRevenue: {}\n"
                       "  lineItemType: {}\n"
                       "  platform: {}",
                       impression.placementId, impression.gameId, impression.countryCode, impression.currency,
                       impression.netRevenue, impression.lineItemType, impression.platform);
}
