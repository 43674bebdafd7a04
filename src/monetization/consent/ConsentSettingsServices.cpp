/*
 * Translates one ConsentInfo into the consent calls of Adjust, MAX and Firebase. The services hold
 * no state and look their SDK up at the moment of the call, so a changed consent can simply be
 * applied again. IsPersonalized drives all three, while IsEuropeArea reaches Adjust alone.
 */
#include "monetization/consent/ConsentSettingsServices.h"

#include "monetization/sdk/Message.h"
#include "platform/partners/Adjust.h"
#include "platform/partners/Firebase.h"
#include "platform/partners/MaxSdk.h"

namespace Monetization::Runtime::Consent {

using Logger::Message;
using Logger::Tag;

namespace {
std::string_view Bool(bool value) { return value ? "True" : "False"; }
} // namespace

void AdjustConsentSettings::ApplySettings(const ConsentInfo& consentInfo)
{
    Partners::AdjustThirdPartySharing sharing; // enabled state left unset
    // Adjust takes its options as text. A European user who refused personalisation sends eea "1",
    // ad_personalization "0" and ad_user_data "0".
    const char* personalized = consentInfo.IsPersonalized ? "1" : "0";
    sharing.AddGranularOption("google_dma", "eea", consentInfo.IsEuropeArea ? "1" : "0");
    sharing.AddGranularOption("google_dma", "ad_personalization", personalized);
    sharing.AddGranularOption("google_dma", "ad_user_data", personalized);
    Partners::Get<Partners::IAdjust>().TrackThirdPartySharing(sharing);
    Message::Log(Tag::Adjust, "Consent Updated!");
}

void ApplovinConsentSettings::ApplySettings(const ConsentInfo& consentInfo)
{
    auto& max = Partners::Get<Partners::IMaxSdk>();
    // The two MAX flags are always opposites: without personalisation do-not-sell is true and
    // has-user-consent is false.
    const bool doNotSell = !consentInfo.IsPersonalized;
    max.SetDoNotSell(doNotSell);
    max.SetHasUserConsent(consentInfo.IsPersonalized);
    Message::LogFormat(Tag::Applovin, "DoNotSell : {0}", Bool(doNotSell));
    Message::LogFormat(Tag::Applovin, "HasUserConsent : {0}", Bool(consentInfo.IsPersonalized));
}

void FirebaseConsentSettings::ApplySettings(const ConsentInfo& consentInfo)
{
    using Partners::FirebaseConsentStatus;
    using Partners::FirebaseConsentType;
    const auto status = consentInfo.IsPersonalized ? FirebaseConsentStatus::Granted : FirebaseConsentStatus::Denied;
    Message::LogFormat(Tag::Firebase, "Consent Status: {0}", Partners::ToString(status));
    // A refusal changes only the last two entries; both storage types stay granted whatever
    // IsPersonalized says.
    Partners::Get<Partners::IFirebaseAnalytics>().SetConsent({
        {FirebaseConsentType::AnalyticsStorage, FirebaseConsentStatus::Granted},
        {FirebaseConsentType::AdStorage, FirebaseConsentStatus::Granted},
        {FirebaseConsentType::AdUserData, status},
        {FirebaseConsentType::AdPersonalization, status},
    });
}

} // namespace Monetization::Runtime::Consent
