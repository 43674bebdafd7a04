#include "game/tuning/GadsmeManager.h"

#include "game/core/GameConstants.h"
#include "monetization/consent/ConsentManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rendering.h"
#include "platform/partners/Partners.h"

#include <fmt/format.h>

namespace {
struct GadsmeState
{
    bool initialized = false;
};

/// Hands the device's IAB TCF purpose consents to the in-game ad SDK each time the consent
/// manager pushes consent to the partner SDKs: at registration, after a consent form is
/// answered and after the privacy options change. A first launch has no string at start.
class GadsmeConsentService final : public Monetization::Runtime::Consent::IConsentSettingsService
{
public:
    void ApplySettings(const Monetization::Runtime::Consent::ConsentInfo&) override
    {
        Partners::Get<Partners::IGadsme>().SetGdprConsentString(
            Engine::Application::Current().Store().GetString(GadsmeManager::kPurposeConsentsKey));
    }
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
    auto& state = Engine::Application::Current().Context<GadsmeState>();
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
    Monetization::Runtime::Consent::ConsentManager::AddAndUpdateConsentService(std::make_shared<GadsmeConsentService>());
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
