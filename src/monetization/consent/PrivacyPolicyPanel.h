#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

#include <functional>

namespace Engine {
class GameObject;
}

namespace Monetization::Runtime::Consent {

/// The first-run privacy-policy panel: its acceptance starts the SDK's consent and network
/// start-up. It shows the hidden log switch while it is up. Built in code as a scene object
/// ("PrivacyPolicyPanel") with an "AcceptButton" and a "VisitPolicyButton". Main thread.
class PrivacyPolicyPanel : public Engine::Component
{
public:
    /// The panel's visible part; hidden (the panel stays in the scene) once accepted.
    Engine::Ref<Engine::GameObject> m_Canvas;

    /// The policy-accepted event: a handler subscribed once the policy was accepted runs
    /// at once and is not kept (id 0).
    static Engine::SubscriptionId AddOnPolicyAccepted(std::function<void()> handler);
    static void RemoveOnPolicyAccepted(Engine::SubscriptionId id);

    /// Builds the panel in the active scene.
    static PrivacyPolicyPanel& Create();
    /// Runs `onAccepted` at once when the policy was accepted before (null then);
    /// otherwise builds the panel and runs `onAccepted` when it is accepted.
    static PrivacyPolicyPanel* Show(std::function<void()> onAccepted);
    /// What "visit policy" does: the bootstrap's privacy-policy link operation, which
    /// checks and opens the configured address. Until one is set the press only logs.
    static void SetVisitLinkAction(std::function<void()> action);

    /// Bound to the accept button.
    void Accept();
    /// Bound to the visit-policy button.
    void VisitLink();

protected:
    /// Creates the hidden log switch and reports that the panel is shown.
    void Start() override;
    void OnDestroy() override;

private:
    bool accepted_ = false;
};

/// A settings-screen button that reopens the consent SDK's privacy-options form: a press of
/// the Button on its object opens it. Its `buttonParent` is shown only when the user may
/// change their choices (read once, at start). Main thread.
class ConsentPreferencesButton : public Engine::Component
{
public:
    Engine::Ref<Engine::GameObject> buttonParent;
    bool isLoading = false;

    /// Bound to the button's click; ignored while a form request is under way.
    void OpenSettings();

protected:
    void Start() override;
};

} // namespace Monetization::Runtime::Consent
