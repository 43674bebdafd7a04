/*
 * Two consent services that report plain text. AdvancedAdmobConsent loads and shows the form in
 * separate steps, races a timeout, hides banners meanwhile and gives its callback up after the
 * first report. AdmobConsentManagement leaves loading and showing to one SDK call, has no timeout
 * and keeps its callback. In both, results of SDK completions pass through the main-thread queue
 * before they touch preferences or reach the caller.
 */
#include "monetization/consent/TextConsentServices.h"

#include "monetization/consent/ConsentManager.h"
#include "monetization/consent/NewAdmobConsent.h"
#include "monetization/consent/TcfPurposes.h"
#include "monetization/consent/UmpRequest.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"

namespace Monetization::Runtime::Consent {

using Logger::Message;
using Logger::Tag;
using Partners::UmpFormError;
using Utilities::DelayedActionManager;
using Utilities::ThreadDispatcher;

namespace {

struct BannerHandlers
{
    std::function<void()> hideAll;
    std::function<void()> resumeAll;
};

BannerHandlers& Banners() { return Engine::Application::Current().Context<BannerHandlers>(); }

template <class T, class F> void OnMain(const std::weak_ptr<T>& weak, F action)
{
    ThreadDispatcher::Enqueue([weak, action = std::move(action)]() mutable {
        if (auto self = weak.lock()) action(*self);
    });
}

bool PrivacyOptionsRequiredByUmp()
{
    // Any status other than Required gives false.
    return Partners::Get<Partners::IUmp>().PrivacyOptionsRequirementStatus() ==
           Partners::UmpPrivacyOptionsRequirementStatus::Required;
}

/// The privacy-options form; the result, and `afterSuccess`, run on the main thread.
void ShowPrivacyOptions(IUserMessagingPlatformService::TextCallback onComplete, void (*afterSuccess)())
{
    Partners::Get<Partners::IUmp>().ShowPrivacyOptionsForm(
        [onComplete = std::move(onComplete), afterSuccess](std::optional<UmpFormError> error) {
            ThreadDispatcher::Enqueue([onComplete, afterSuccess, error] {
                // On an error the preferences stay as they were, and `afterSuccess` is skipped.
                if (error) {
                    if (onComplete) onComplete(error->message);
                    return;
                }
                // Called without a null check, so callers must pass a real function. It runs ahead
                // of the callback, which then sees the recomputed preferences.
                afterSuccess();
                if (onComplete) onComplete(std::nullopt);
            });
        });
}

} // namespace

void ConsentBanners::Set(std::function<void()> hideAll, std::function<void()> resumeAll)
{
    // Replaces both handlers together. An empty function switches its operation off, since HideAll
    // and ResumeAll skip empty ones.
    Banners() = {std::move(hideAll), std::move(resumeAll)};
}

void ConsentBanners::HideAll()
{
    if (auto& hide = Banners().hideAll) hide();
}

void ConsentBanners::ResumeAll()
{
    if (auto& resume = Banners().resumeAll) resume();
}

// AdvancedAdmobConsent

void AdvancedAdmobConsent::Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete)
{
    m_ConsentSettings = settings;
    m_OnComplete = std::move(onComplete);
    const std::weak_ptr<AdvancedAdmobConsent> weak = weak_from_this();
    // The stored flag makes the report immediate, inside this call, and uses the callback up. The
    // update request below is still sent and may still lead to a form, but its result no longer
    // reaches the caller.
    if (MonetizationPreferences::HasUserConsent_UMP.Get()) {
        InvokeCompletion("Has user consent");
    } else {
        DelayedActionManager::Add(
            [weak] {
                if (auto self = weak.lock()) self->OnTimeout();
            },
            static_cast<float>(m_ConsentSettings.UMPLoadingTimeout), std::string(NewAdmobConsent::kTimeoutActionName));
    }
    Partners::Get<Partners::IUmp>().RequestConsentInfoUpdate(GetRequestParameters(m_ConsentSettings),
                                                             [weak](std::optional<UmpFormError> error) {
                                                                 if (auto self = weak.lock()) self->OnUpdated(error);
                                                             });
}

void AdvancedAdmobConsent::OnTimeout()
{
    if (m_ConsentLoaded) {
        Message::LogWarning(Tag::UMP, "Skipping consent timeout because form is already loaded, showed or accepted");
        return;
    }
    // Reports without setting HasUserConsent_UMP, unlike the other endings. The SDK chain goes on:
    // a form that loads later is still shown and its result saves the flag, but the callback has
    // been spent.
    InvokeCompletion("Forced consent timeout");
}

void AdvancedAdmobConsent::OnUpdated(std::optional<UmpFormError> error)
{
    Message::Log(Tag::UMP, "Updating consent form");
    if (error) {
        InvokeAndSaveConsent("UpdateError: " + error->message);
        return;
    }
    auto& ump = Partners::Get<Partners::IUmp>();
    if (ump.CanRequestAds()) {
        InvokeAndSaveConsent("CanRequestAds");
        return;
    }
    Message::Log(Tag::UMP, "Loading consent form");
    const std::weak_ptr<AdvancedAdmobConsent> weak = weak_from_this();
    ump.LoadConsentForm([weak](std::shared_ptr<Partners::IUmpConsentForm> form, std::optional<UmpFormError> e) {
        if (auto self = weak.lock()) self->OnLoaded(std::move(form), std::move(e));
    });
}

void AdvancedAdmobConsent::OnLoaded(std::shared_ptr<Partners::IUmpConsentForm> form, std::optional<UmpFormError> error)
{
    // A null form without an error is a failure too and reports "LoadError: no form".
    if (error || !form) {
        InvokeAndSaveConsent("LoadError: " + (error ? error->message : std::string("no form")));
        return;
    }
    // The loaded flag, the ads manager and the form all belong to the main thread.
    OnMain(weak_from_this(), [form](AdvancedAdmobConsent& self) {
        // Raised before the form appears, so a timeout that fires while the user is still deciding
        // is skipped.
        self.m_ConsentLoaded = true;
        // Paired with the ResumeAll that OnDismissed queues, which runs whether the form ended
        // well or with an error.
        ConsentBanners::HideAll();
        const std::weak_ptr<AdvancedAdmobConsent> weak = self.weak_from_this();
        form->Show([weak](std::optional<UmpFormError> e) {
            if (auto owner = weak.lock()) owner->OnDismissed(std::move(e));
        });
    });
}

void AdvancedAdmobConsent::OnDismissed(std::optional<UmpFormError> error)
{
    // Queued ahead of the error check so that banners come back in both cases. After a success the
    // queue holds, in order, banners, recomputed consent, then the report.
    ThreadDispatcher::Enqueue(ConsentBanners::ResumeAll);
    if (error) {
        InvokeAndSaveConsent("ShowError: " + error->message);
        return;
    }
    // Bound to no object, so the new consent is stored and pushed even if this service is gone by
    // the time the queue runs.
    ThreadDispatcher::Enqueue(CheckPurposeConsent);
    InvokeAndSaveConsent("Obtained Successfully");
}

void AdvancedAdmobConsent::CheckPurposeConsent()
{
    // Must come first: UpdateAllServices sends the consent as the preferences hold it at that
    // moment, so the other order would push the old one.
    UpdateAdServingMode();
    ConsentManager::UpdateAllServices();
}

void AdvancedAdmobConsent::InvokeCompletion(const std::string& message)
{
    if (!m_OnComplete) return;
    // Taken out of the member before the call, so it runs at most once, and a callback that starts
    // a new Initialize does not have its fresh callback erased afterwards. The explicit null
    // matters because a moved-from std::function may still hold something.
    auto onComplete = std::move(m_OnComplete);
    m_OnComplete = nullptr;
    onComplete(message);
}

void AdvancedAdmobConsent::InvokeAndSaveConsent(std::string message)
{
    OnMain(weak_from_this(), [message = std::move(message)](AdvancedAdmobConsent& self) {
        // Saved even when an earlier report has used the callback up, and before a remaining one
        // runs.
        MonetizationPreferences::HasUserConsent_UMP.Set(true);
        self.InvokeCompletion(message);
    });
}

void AdvancedAdmobConsent::ShowPrivacyOptionsForm(TextCallback onComplete)
{
    // Success here also pushes the new consent to the registered partner SDKs, because
    // CheckPurposeConsent does both steps.
    ShowPrivacyOptions(std::move(onComplete), CheckPurposeConsent);
}

bool AdvancedAdmobConsent::PrivacyOptionsRequired() { return PrivacyOptionsRequiredByUmp(); }

// AdmobConsentManagement

void AdmobConsentManagement::Initialize(const ConsentConfiguration& settings, std::function<void(std::string)> onComplete)
{
    consentSettings = settings;
    // The wrapper saves the flag after any reported text, errors included, and does so even when
    // the caller passed an empty function. The caller's function runs first and so still sees the
    // flag's previous value.
    m_OnComplete = [onComplete = std::move(onComplete)](std::string message) {
        if (onComplete) onComplete(std::move(message));
        MonetizationPreferences::HasUserConsent_UMP.Set(true);
    };
    const std::weak_ptr<AdmobConsentManagement> weak = weak_from_this();
    // Sent without looking at the stored flag, so a finished earlier attempt does not shorten this
    // one.
    Partners::Get<Partners::IUmp>().RequestConsentInfoUpdate(
        GetRequestParameters(consentSettings), [weak](std::optional<UmpFormError> error) {
            // Locked once for the whole completion, which keeps the service alive through each of
            // the branches below.
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                self->Complete("UpdateError : " + error->message);
                return;
            }
            if (Partners::Get<Partners::IUmp>().CanRequestAds()) {
                self->Complete("CanRequestAds");
                return;
            }
            Message::Log(Tag::UMP, "Trying to load and show consent form.");
            // Showing a form needs the main thread.
            OnMain(weak, [](AdmobConsentManagement& owner) {
                const std::weak_ptr<AdmobConsentManagement> again = owner.weak_from_this();
                // One SDK call covers both loading and showing, so a form that fails to load is
                // also reported with the "ShowError : " prefix.
                Partners::Get<Partners::IUmp>().LoadAndShowConsentFormIfRequired(
                    [again](std::optional<UmpFormError> showError) {
                        auto me = again.lock();
                        if (!me) return;
                        if (showError) {
                            me->Complete("ShowError : " + showError->message);
                            return;
                        }
                        // Queued before Complete queues its report, so the callback finds the
                        // preferences already recomputed.
                        ThreadDispatcher::Enqueue(UpdateAdServingMode);
                        me->Complete("Obtained Successfully");
                    });
            });
        });
}

void AdmobConsentManagement::Complete(std::string message)
{
    OnMain(weak_from_this(), [message = std::move(message)](AdmobConsentManagement& self) {
        // The callback stays in place after the call, so a later result would be reported again.
        if (self.m_OnComplete) self.m_OnComplete(message);
    });
}

void AdmobConsentManagement::ShowPrivacyOptionsForm(TextCallback onComplete)
{
    // Recomputes the preferences only; unlike AdvancedAdmobConsent, it does not push the change to
    // the partner SDKs.
    ShowPrivacyOptions(std::move(onComplete), UpdateAdServingMode);
}

bool AdmobConsentManagement::PrivacyOptionsRequired() { return PrivacyOptionsRequiredByUmp(); }

} // namespace Monetization::Runtime::Consent
