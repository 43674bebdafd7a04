#include "monetization/analytics/ConsentRegistration.h"

#include "monetization/consent/ConsentManager.h"
#include "monetization/consent/ConsentSettingsServices.h"

#include <memory>

namespace Monetization::Runtime::Analytics {

void RegisterFirebaseConsent()
{
    Consent::ConsentManager::AddAndUpdateConsentService(std::make_shared<Consent::FirebaseConsentSettings>());
}

void RegisterAdjustConsent()
{
    Consent::ConsentManager::AddAndUpdateConsentService(std::make_shared<Consent::AdjustConsentSettings>());
}

} // namespace Monetization::Runtime::Analytics
