#pragma once

#include "monetization/consent/ConsentTypes.h"
#include "platform/partners/Ump.h"

#include <functional>
#include <memory>

namespace Monetization::Runtime::Consent {

/// The consent service the consent manager runs: one consent-SDK attempt per launch that
/// reports UMPResult values, with a timeout ("UMP Timeout") for a form that never loads.
/// Every result except the immediate HasConsent reaches the callback on the main thread;
/// the consent SDK's completions only hand work to the dispatcher, since the store, the
/// form and this object's state belong to the main thread. Start it on the main thread.
class NewAdmobConsent final : public IAdvanceUMPService, public std::enable_shared_from_this<NewAdmobConsent>
{
public:
    static constexpr std::string_view kTimeoutActionName = "UMP Timeout";

    void Initialize(const ConsentConfiguration& settings, std::function<void(UMPResult)> onComplete) override;
    /// Text results are not this service's form: the call does nothing.
    void Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete) override;
    /// After a successful form the new consent is recomputed and pushed to every registered
    /// SDK before `onComplete` runs, so a withdrawal takes effect at once.
    void ShowPrivacyOptionsForm(TextCallback onComplete) override;
    bool PrivacyOptionsRequired() override;

    /// A consent form has loaded in this process (main thread).
    bool ConsentLoaded() const { return m_ConsentLoaded; }

private:
    void OnConsentInfoUpdated(std::optional<Partners::UmpFormError> error);
    void OnFormLoaded(std::shared_ptr<Partners::IUmpConsentForm> form, std::optional<Partners::UmpFormError> error);
    void OnFormDismissed(std::optional<Partners::UmpFormError> error);
    void OnTimeout();
    /// Any thread: sets `HasUserConsent_UMP` and reports, on the main thread.
    void InvokeCompletion(UMPResult result);

    ConsentConfiguration m_ConsentSettings;
    std::function<void(UMPResult)> m_OnComplete;
    bool m_ConsentLoaded = false;
};

} // namespace Monetization::Runtime::Consent
