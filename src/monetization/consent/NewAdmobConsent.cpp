/*
 * Runs one consent attempt as a chain of SDK completions: information update, form load, form
 * display. Each step either ends the chain with a result or starts the next one, while a delayed
 * timeout races it until a form has loaded. Apart from the immediate HasConsent, results go
 * through the main-thread queue, where the stored flag is set before the callback runs. The
 * callback is kept after a report, so a Timeout can be followed by the form's own result.
 */
#include "monetization/consent/NewAdmobConsent.h"

#include "monetization/consent/ConsentManager.h"
#include "monetization/consent/TcfPurposes.h"
#include "monetization/consent/UmpRequest.h"
#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "monetization/sdk/ThreadDispatcher.h"

namespace Monetization::Runtime::Consent {

using Logger::Message;
using Logger::Tag;
using Utilities::DelayedActionManager;
using Utilities::ThreadDispatcher;

namespace {
/// Runs `action` on the main thread if the service is still there by then.
template <class F> void OnMain(const std::weak_ptr<NewAdmobConsent>& weak, F action)
{
    // The pointer is locked when the action runs, not when it is queued. An object destroyed in
    // between drops the action, and one still alive is held until the action ends.
    ThreadDispatcher::Enqueue([weak, action = std::move(action)]() mutable {
        if (auto self = weak.lock()) action(*self);
    });
}
} // namespace

void NewAdmobConsent::Initialize(const ConsentConfiguration& settings, std::function<void(UMPResult)> onComplete)
{
    m_ConsentSettings = settings;
    // Stored before anything else, because the HasConsent branch below calls it inside this very
    // call.
    m_OnComplete = std::move(onComplete);
    // Needs an object owned by a shared_ptr. Otherwise this pointer is empty and every later
    // completion is silently dropped.
    const std::weak_ptr<NewAdmobConsent> weak = weak_from_this();
    if (MonetizationPreferences::HasUserConsent_UMP.Get()) {
        if (m_OnComplete) m_OnComplete(UMPResult(UMPStatus::HasConsent, "OK"));
    } else {
        // Added only when no earlier attempt has finished. The update request further down is sent
        // in both cases, so HasConsent may be followed by a second result such as CanRequestAds.
        DelayedActionManager::Add(
            [weak] {
                if (auto self = weak.lock()) self->OnTimeout();
            },
            static_cast<float>(m_ConsentSettings.UMPLoadingTimeout), std::string(kTimeoutActionName));
    }
    Partners::Get<Partners::IUmp>().RequestConsentInfoUpdate(
        GetRequestParameters(m_ConsentSettings), [weak](std::optional<Partners::UmpFormError> error) {
            if (auto self = weak.lock()) self->OnConsentInfoUpdated(std::move(error));
        });
}

void NewAdmobConsent::Initialize(const ConsentConfiguration&, std::function<void(std::string)>) {}

void NewAdmobConsent::OnTimeout()
{
    // Only a loaded form sets this flag. An attempt that ended earlier, with CanRequestAds for
    // example, leaves it false, so a Timeout can still be reported after it.
    if (m_ConsentLoaded) {
        Message::LogWarning(Tag::UMP, "Skipping consent timeout because form is already loaded, showed or accepted");
        return;
    }
    InvokeCompletion(UMPResult(UMPStatus::Timeout, "OK"));
}

void NewAdmobConsent::OnConsentInfoUpdated(std::optional<Partners::UmpFormError> error)
{
    Message::Log(Tag::UMP, "Updating consent form");
    if (error) {
        InvokeCompletion(UMPResult(UMPStatus::UpdateError, error->message));
        return;
    }
    auto& ump = Partners::Get<Partners::IUmp>();
    if (ump.CanRequestAds()) {
        InvokeCompletion(UMPResult(UMPStatus::CanRequestAds, "OK"));
        return;
    }
    Message::Log(Tag::UMP, "Loading consent form");
    const std::weak_ptr<NewAdmobConsent> weak = weak_from_this();
    ump.LoadConsentForm([weak](std::shared_ptr<Partners::IUmpConsentForm> form,
                               std::optional<Partners::UmpFormError> loadError) {
        if (auto self = weak.lock()) self->OnFormLoaded(std::move(form), std::move(loadError));
    });
}

void NewAdmobConsent::OnFormLoaded(std::shared_ptr<Partners::IUmpConsentForm> form,
                                   std::optional<Partners::UmpFormError> error)
{
    // A null form without an error also counts as a load failure and gets a fixed text, since
    // there is no error message to pass on.
    if (error || !form) {
        InvokeCompletion(UMPResult(UMPStatus::LoadError, error ? error->message : "No consent form"));
        return;
    }
    // The loaded flag is what the timeout reads, and a form is a window of the app: both
    // belong to the main thread.
    OnMain(weak_from_this(), [form](NewAdmobConsent& self) {
        // Set before the form is shown, so the time a user spends reading does not count as a
        // timeout. With the default 10 seconds, a form loaded at second 4 and answered at second
        // 30 reports only its own result.
        self.m_ConsentLoaded = true;
        const std::weak_ptr<NewAdmobConsent> weak = self.weak_from_this();
        form->Show([weak](std::optional<Partners::UmpFormError> showError) {
            if (auto owner = weak.lock()) owner->OnFormDismissed(std::move(showError));
        });
    });
}

void NewAdmobConsent::OnFormDismissed(std::optional<Partners::UmpFormError> error)
{
    if (error) {
        InvokeCompletion(UMPResult(UMPStatus::ShowError, error->message));
        return;
    }
    // The same first-in-first-out queue as the result: preferences are recomputed first.
    ThreadDispatcher::Enqueue(UpdateAdServingMode);
    InvokeCompletion(UMPResult(UMPStatus::ShowSuccess, "OK"));
}

void NewAdmobConsent::InvokeCompletion(UMPResult result)
{
    OnMain(weak_from_this(), [result = std::move(result)](NewAdmobConsent& self) {
        // Records that an attempt ended, not that the user agreed: errors and timeouts set it too,
        // and the next attempt then reports HasConsent at once. It comes before the callback,
        // which can therefore rely on it.
        MonetizationPreferences::HasUserConsent_UMP.Set(true);
        if (self.m_OnComplete) self.m_OnComplete(result);
    });
}

void NewAdmobConsent::ShowPrivacyOptionsForm(TextCallback onComplete)
{
    Partners::Get<Partners::IUmp>().ShowPrivacyOptionsForm(
        [onComplete = std::move(onComplete)](std::optional<Partners::UmpFormError> error) {
            ThreadDispatcher::Enqueue([onComplete, error] {
                // A failed form leaves the preferences and the partner SDKs untouched; only the
                // error text is handed on.
                if (error) {
                    if (onComplete) onComplete(error->message);
                    return;
                }
                UpdateAdServingMode();
                // A consent withdrawn here must reach the partner SDKs now, not next launch.
                ConsentManager::UpdateAllServices();
                if (onComplete) onComplete(std::nullopt);
            });
        });
}

bool NewAdmobConsent::PrivacyOptionsRequired()
{
    return Partners::Get<Partners::IUmp>().PrivacyOptionsRequirementStatus() ==
           Partners::UmpPrivacyOptionsRequirementStatus::Required;
}

} // namespace Monetization::Runtime::Consent
