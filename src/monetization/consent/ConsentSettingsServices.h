#pragma once

#include "monetization/consent/ConsentTypes.h"

namespace Monetization::Runtime::Consent {

// What each partner SDK is told about consent. A network adapter creates its service when
// it starts and registers it with ConsentManager::AddAndUpdateConsentService. They run on
// the caller's thread: the main thread for registrations and UpdateAllServices.

/// Adjust: the "google_dma" partner sharing options eea, ad_personalization, ad_user_data.
class AdjustConsentSettings final : public IConsentSettingsService
{
public:
    void ApplySettings(const ConsentInfo& consentInfo) override;
};

/// MAX: do-not-sell unless personalised, and has-user-consent when personalised.
class ApplovinConsentSettings final : public IConsentSettingsService
{
public:
    void ApplySettings(const ConsentInfo& consentInfo) override;
};

/// Firebase: both storage types granted; ad user data and personalisation as consented.
class FirebaseConsentSettings final : public IConsentSettingsService
{
public:
    void ApplySettings(const ConsentInfo& consentInfo) override;
};

} // namespace Monetization::Runtime::Consent
