/*
 * Builds the first-run privacy-policy panel in code and runs the settings button that reopens the
 * privacy options. The accepted event and the link action live in the application's context, not
 * in a panel, so callers can register before one exists. Accepting stores the preference, raises
 * the event and then hides the canvas. Once the preference is set, Show and AddOnPolicyAccepted
 * run their handler directly instead of waiting for the event.
 */
#include "monetization/consent/PrivacyPolicyPanel.h"

#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/consent/ConsentManager.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationDebugger.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Consent {

using Logger::Message;
using Logger::Tag;

namespace {

struct PanelState
{
    Engine::Event<> onPolicyAccepted;
    std::function<void()> visitLink;
};

PanelState& State() { return Engine::Application::Current().Context<PanelState>(); }

void SendPrivacyPolicyEvent(const char* what)
{
    Analytics::AnalyticsParameters parameters = Analytics::AnalyticsParameters::object();
    parameters["PrivacyPolicy"] = what;
    Analytics::AnalyticsManager::SendEvent("Monetization", parameters);
}

// Callers use two layouts: equal anchors with an explicit size for the card and its contents, and
// anchors from 0 to 1 with zero position and size for elements that cover their parent.
Engine::GameObject& Element(std::string name, Engine::GameObject* parent, Engine::Vec2 anchorMin,
                            Engine::Vec2 anchorMax, Engine::Vec2 position, Engine::Vec2 size)
{
    auto& o = Engine::CreateGameObject(std::move(name), parent);
    auto& rect = o.AddComponent<Engine::RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

Engine::Text& Words(Engine::GameObject& o, std::string text, int fontSize, Engine::Color color)
{
    auto& label = o.AddComponent<Engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = Engine::TextAnchor::MiddleCenter;
    return label;
}

} // namespace

Engine::SubscriptionId PrivacyPolicyPanel::AddOnPolicyAccepted(std::function<void()> handler)
{
    // An id of 0 means nothing was subscribed, either because the handler is empty or because it
    // has just run.
    if (!handler) return 0;
    if (MonetizationPreferences::PrivacyPolicy.Get()) {
        handler();
        return 0;
    }
    return State().onPolicyAccepted.Subscribe(std::move(handler));
}

void PrivacyPolicyPanel::RemoveOnPolicyAccepted(Engine::SubscriptionId id)
{
    // Ignoring 0 lets callers hand back whatever AddOnPolicyAccepted returned without checking it
    // first.
    if (id != 0) State().onPolicyAccepted.Unsubscribe(id);
}

void PrivacyPolicyPanel::SetVisitLinkAction(std::function<void()> action) { State().visitLink = std::move(action); }

PrivacyPolicyPanel& PrivacyPolicyPanel::Create()
{
    constexpr Engine::Color kInk{0.12f, 0.12f, 0.15f, 1};
    constexpr Engine::Color kWhite{1, 1, 1, 1};
    auto& root = Element("PrivacyPolicyPanel", nullptr, {0, 0}, {1, 1}, {}, {});
    auto& panel = root.AddComponent<PrivacyPolicyPanel>();

    auto& canvas = Element("Canvas", &root, {0, 0}, {1, 1}, {}, {});
    auto& dim = canvas.AddComponent<Engine::Image>();
    // No sprite: the window draws a plain rectangle of the colour.
    dim.color = {0, 0, 0, 0.7f};
    canvas.AddComponent<Engine::Button>(); // modal: taps beside the card go nowhere
    panel.m_Canvas = &canvas;

    auto& card = Element("Panel", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {920, 1000});
    auto& face = card.AddComponent<Engine::Image>();
    face.color = kWhite;
    Words(Element("Title", &card, {0.5f, 0}, {0.5f, 0}, {0, 110}, {840, 110}), "Privacy Policy", 56, kInk);
    // One label a line: the window fits a label's text on one line.
    const char* body[] = {"We use device identifiers to show ads", "and to measure how the game is played.",
                          "Tap Accept to agree to our Privacy Policy."};
    // The lines sit 62 units apart, at y 300, 362 and 424. With a label height of 58 that leaves a
    // gap of 4 between them.
    for (int line = 0; line < 3; ++line)
        Words(Element(fmt::format("Body{}", line + 1), &card, {0.5f, 0}, {0.5f, 0},
                      {0, 300 + 62.0f * static_cast<float>(line)}, {840, 58}),
              body[line], 36, kInk);

    // A Ref instead of a plain pointer, so that a press arriving after the panel is gone finds
    // null and does nothing.
    Engine::Ref<PrivacyPolicyPanel> self(&panel);
    // Captures the card by reference, so the helper is usable only while Create runs. The click
    // handler outlives it and therefore copies both `self` and `press`.
    auto button = [&](std::string name, std::string caption, float y, std::function<void(PrivacyPolicyPanel&)> press) {
        auto& o = Element(std::move(name), &card, {0.5f, 0}, {0.5f, 0}, {0, y}, {700, 130});
        o.AddComponent<Engine::Image>().sprite = "ui_button";
        o.AddComponent<Engine::Button>().onClick.Subscribe([self, press] {
            if (auto* p = self.Get()) press(*p);
        });
        Words(Element("Caption", &o, {0, 0}, {1, 1}, {}, {}), std::move(caption), 40, kWhite);
    };
    button("VisitPolicyButton", "Read the Privacy Policy", 680, [](PrivacyPolicyPanel& p) { p.VisitLink(); });
    button("AcceptButton", "Accept", 850, [](PrivacyPolicyPanel& p) { p.Accept(); });
    return panel;
}

PrivacyPolicyPanel* PrivacyPolicyPanel::Show(std::function<void()> onAccepted)
{
    if (MonetizationPreferences::PrivacyPolicy.Get()) {
        if (onAccepted) onAccepted();
        return nullptr;
    }
    auto& panel = Create();
    // The id is not kept, so this handler stays subscribed until a panel is destroyed and clears
    // the event. An empty `onAccepted` adds nothing, but the panel is still shown.
    AddOnPolicyAccepted(std::move(onAccepted));
    return &panel;
}

void PrivacyPolicyPanel::Start()
{
    Engine::CreateGameObject("MonetizationDebugger").AddComponent<Utilities::MonetizationDebugger>();
    SendPrivacyPolicyEvent("Show");
}

void PrivacyPolicyPanel::Accept()
{
    // A second tap in the same frame must not start the SDK twice.
    if (accepted_) return;
    accepted_ = true;
    // Stored before the event is raised: a handler that itself calls Show or AddOnPolicyAccepted
    // then sees an accepted policy and gets its answer at once, not a second panel or a late
    // subscription.
    MonetizationPreferences::PrivacyPolicy.Set(true);
    State().onPolicyAccepted.Raise();
    // The canvas goes only after all handlers have returned. Hiding it, and not the root, leaves
    // this component in place.
    if (auto* canvas = m_Canvas.Get()) canvas->SetActive(false);
    SendPrivacyPolicyEvent("Accept");
}

void PrivacyPolicyPanel::VisitLink()
{
    if (auto& visit = State().visitLink) {
        visit();
        return;
    }
    Message::LogWarning(Tag::SDK, "No privacy-policy link operation is set; nothing opened");
}

// The event is shared, so this drops every subscription, including those made through
// AddOnPolicyAccepted by other code. The visit-link action is left in place.
void PrivacyPolicyPanel::OnDestroy() { State().onPolicyAccepted.Clear(); }

void ConsentPreferencesButton::Start()
{
    // Bound to its own object's button, so a tap reaches it however the screen was built.
    if (auto* button = gameObject().GetComponent<Engine::Button>())
        button->onClick.Subscribe(*this, [this] { OpenSettings(); });
    // Hides the whole parent, not just the button, when the consent SDK does not require a
    // privacy-options entry.
    if (auto* parent = buttonParent.Get()) parent->SetActive(ConsentManager::UMP().PrivacyOptionsRequired());
}

void ConsentPreferencesButton::OpenSettings()
{
    if (isLoading) return;
    // Set before the request and released only in its callback, on success and on error alike, so
    // presses in between cannot open a second form.
    isLoading = true;
    Utilities::MobileToast::ShowShort("Loading Consent!");
    // The screen may be closed while the form is open. The callback then skips the flag but still
    // logs an error.
    Engine::Ref<ConsentPreferencesButton> self(this);
    ConsentManager::UMP().ShowPrivacyOptionsForm([self](std::optional<std::string> error) {
        if (auto* button = self.Get()) button->isLoading = false;
        if (error) Message::LogError(Tag::UMP, "Failed to show privacy options with error : " + *error);
    });
}

} // namespace Monetization::Runtime::Consent
