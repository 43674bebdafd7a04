#pragma once

#include "monetization/consent/ConsentTypes.h"
#include "platform/partners/Ump.h"

#include <functional>
#include <memory>
#include <string>

namespace Monetization::Runtime::Consent {

/// Hides the banner and MREC that are on screen while a consent form is up, and brings
/// them back; the ads manager installs them (nothing happens until it does). Main thread.
struct ConsentBanners
{
    static void Set(std::function<void()> hideAll, std::function<void()> resumeAll);
    static void HideAll();
    static void ResumeAll();
};

/// A consent attempt that reports one text on the main thread: "Has user consent" at once
/// when consent was given before, "CanRequestAds", "Obtained Successfully", an error with
/// the consent SDK's text, or "Forced consent timeout". Banners are hidden while its form
/// is up. A successful form, and a successful privacy-options form, push the new consent
/// to every registered SDK. Hold it in a shared_ptr; start it on the main thread.
class AdvancedAdmobConsent final : public IUserMessagingPlatformService,
                                   public std::enable_shared_from_this<AdvancedAdmobConsent>
{
public:
    void Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete) override;
    void ShowPrivacyOptionsForm(TextCallback onComplete) override;
    bool PrivacyOptionsRequired() override;

private:
    void OnUpdated(std::optional<Partners::UmpFormError> error);
    void OnLoaded(std::shared_ptr<Partners::IUmpConsentForm> form, std::optional<Partners::UmpFormError> error);
    void OnDismissed(std::optional<Partners::UmpFormError> error);
    void OnTimeout();
    static void CheckPurposeConsent();
    /// Main thread: reports `message` when the attempt has not reported yet.
    void InvokeCompletion(const std::string& message);
    /// Any thread: on the main thread, sets `HasUserConsent_UMP`, then reports.
    void InvokeAndSaveConsent(std::string message);

    ConsentConfiguration m_ConsentSettings;
    std::function<void(std::string)> m_OnComplete;
    bool m_ConsentLoaded = false;
};

/// A consent attempt in the consent SDK's one-call load-and-show form, without a timeout
/// or a shortcut: it reports every outcome ("CanRequestAds", "Obtained Successfully",
/// "UpdateError : ...", "ShowError : ...") on the main thread, then sets
/// `HasUserConsent_UMP`. Its purpose checks do not push to the SDKs. Hold it in a shared_ptr.
class AdmobConsentManagement final : public IUserMessagingPlatformService,
                                     public std::enable_shared_from_this<AdmobConsentManagement>
{
public:
    void Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete) override;
    void ShowPrivacyOptionsForm(TextCallback onComplete) override;
    bool PrivacyOptionsRequired() override;

private:
    /// Any thread: the caller's callback, then the preference, both on the main thread.
    void Complete(std::string message);

    ConsentConfiguration consentSettings;
    std::function<void(std::string)> m_OnComplete;
};

} // namespace Monetization::Runtime::Consent
