// The privacy-policy panel and the consent-preferences button as a person uses them: real
// taps on their scene objects. The button's form comes from the sandbox consent SDK,
// whose completions arrive on its own thread.
#include "monetization/analytics/AnalyticsManager.h"
#include "monetization/consent/ConsentTestSupport.h"
#include "monetization/consent/PrivacyPolicyPanel.h"
#include "monetization/sdk/MobileToast.h"
#include "monetization/sdk/MonetizationDebugger.h"
#include "monetization/sdk/MonetizationPreferences.h"

#include <gtest/gtest.h>

namespace {

using ConsentTest::ConsentApp;
using Monetization::Runtime::Consent::ConsentManager;
using Monetization::Runtime::Consent::ConsentPreferencesButton;
using Monetization::Runtime::Consent::PrivacyPolicyPanel;
using Prefs = MonetizationPreferences;

// Looks below the given root for the first button of that name and taps its centre: a rect at x
// 100 with width 300 is tapped at x 250. The result is true only when the hit test returns that
// same button, so a covered button counts as a failed tap.
bool TapButton(Engine::GameObject& root, std::string_view name)
{
    for (auto* button : root.GetComponentsInChildren<Engine::Button>()) {
        if (button->gameObject().name() != name) continue;
        auto rect = button->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
        return Engine::UiHit::Tap({rect.x + rect.width / 2, rect.y + rect.height / 2}) == button;
    }
    return false;
}

// Keeps only the events that mention PrivacyPolicy, in journal order, so other analytics traffic
// cannot disturb the counts and the index tells which event came first.
std::vector<std::string> PrivacyPolicyEvents(Engine::Application& app)
{
    std::vector<std::string> out;
    for (const auto& e : app.Journal().Calls("AppMetrica", "reportEvent"))
        if (e["args"].dump().find("PrivacyPolicy") != std::string::npos) out.push_back(e["args"].dump());
    return out;
}

TEST(PrivacyPolicyPanel, ATapOnAcceptStartsTheSdkOnceAndHidesThePanel)
{
    SdkTest::SdkApp sdk;
    // The panel's events are expected in the AppMetrica journal, so the analytics manager is made
    // before the panel is shown.
    Monetization::Runtime::Analytics::AnalyticsManager::Create();
    int accepted = 0;
    auto* panel = PrivacyPolicyPanel::Show([&] { ++accepted; });
    ASSERT_NE(panel, nullptr);
    sdk.app.Step();
    EXPECT_NE(Engine::FindFirst<Monetization::Runtime::Utilities::MonetizationDebugger>(), nullptr)
        << "the hidden log switch comes with the panel";
    ASSERT_EQ(PrivacyPolicyEvents(sdk.app).size(), 1u);
    EXPECT_NE(PrivacyPolicyEvents(sdk.app)[0].find("Show"), std::string::npos);

    ASSERT_TRUE(TapButton(panel->gameObject(), "AcceptButton"));
    // The tap has already run the accept path. This second call must change nothing: the callback
    // count stays at 1 and the event count at 2.
    panel->Accept(); // a second press before the panel is gone
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(Prefs::PrivacyPolicy.Get());
    // Accepting switches off the canvas and leaves the panel object alive, which is why it can
    // still be found afterwards.
    EXPECT_FALSE(panel->m_Canvas->activeSelf());
    EXPECT_NE(Engine::FindFirst<PrivacyPolicyPanel>(), nullptr) << "the panel stays in the scene";
    ASSERT_EQ(PrivacyPolicyEvents(sdk.app).size(), 2u);
    EXPECT_NE(PrivacyPolicyEvents(sdk.app)[1].find("Accept"), std::string::npos);

    // After acceptance a subscriber runs at once and is not kept.
    int late = 0;
    // The returned id 0 means that nothing was stored, so there is nothing to unsubscribe.
    EXPECT_EQ(PrivacyPolicyPanel::AddOnPolicyAccepted([&] { ++late; }), 0u);
    EXPECT_EQ(late, 1);
    // The callback given to Show still runs once although no panel is made, so a caller must
    // expect it during the call and must be ready for a null result.
    EXPECT_EQ(PrivacyPolicyPanel::Show([&] { ++late; }), nullptr) << "an accepted policy shows no panel";
    EXPECT_EQ(late, 2);
}

TEST(PrivacyPolicyPanel, VisitPolicyRunsTheLinkOperationAndAGonePanelForgetsItsSubscribers)
{
    SdkTest::SdkApp sdk;
    auto& panel = PrivacyPolicyPanel::Create();
    sdk.app.Step();
    ASSERT_TRUE(TapButton(panel.gameObject(), "VisitPolicyButton"));
    // Without a link action the tap only logs; this must be the newest line in the log.
    EXPECT_EQ(sdk.NativeLog().back(), "[SDK] No privacy-policy link operation is set; nothing opened");
    int visits = 0;
    PrivacyPolicyPanel::SetVisitLinkAction([&] { ++visits; });
    ASSERT_TRUE(TapButton(panel.gameObject(), "VisitPolicyButton"));
    EXPECT_EQ(visits, 1);
    EXPECT_FALSE(Prefs::PrivacyPolicy.Get()) << "visiting is not accepting";

    int accepted = 0;
    // The subscription goes through the class, not through a panel, yet it has to end with the
    // panel that exists now. If it outlived that panel, accepting on the next one would raise the
    // count to 1.
    PrivacyPolicyPanel::AddOnPolicyAccepted([&] { ++accepted; });
    Engine::Destroy(&panel.gameObject());
    sdk.app.Step();
    auto& again = PrivacyPolicyPanel::Create();
    sdk.app.Step();
    ASSERT_TRUE(TapButton(again.gameObject(), "AcceptButton"));
    EXPECT_EQ(accepted, 0);
}

struct ButtonRun : ConsentApp
{
    Engine::GameObject* parent = nullptr;
    ConsentPreferencesButton* button = nullptr;

    /// The first launch's form is answered; then the settings screen opens.
    explicit ButtonRun(Sandbox::SandboxUmp::Options options = {}) : ConsentApp(options)
    {
        Start();
        // A fixed two seconds of frames suits both kinds of run: a form that appears is answered,
        // and where none comes the loop simply ends. Waiting for a form would fail outside the
        // EEA.
        for (int frame = 0; frame < 60 * 2; ++frame) {
            app.Step();
            if (ump->VisibleForm()) Tap("ConsentButton");
        }
        parent = &Engine::CreateGameObject("ConsentPreferences");
        auto& o = Engine::CreateGameObject("ConsentPreferencesButton", parent);
        // TapButton takes its point from this rect, so the button needs a real place and size on
        // the screen.
        auto& rect = o.AddComponent<Engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.anchoredPosition = {200, 200};
        rect.sizeDelta = {300, 120};
        o.AddComponent<Engine::Button>();
        button = &o.AddComponent<ConsentPreferencesButton>();
        // Set before the next frame is stepped. This is the object that is shown or hidden, so the
        // tests look at the parent's active state and not at the button's.
        button->buttonParent = parent;
        app.Step();
    }
};

TEST(ConsentPreferencesButton, ShowsOnlyWhenThereAreOptionsToChange)
{
    ButtonRun asked;
    EXPECT_TRUE(asked.parent->activeSelf());
    Sandbox::SandboxUmp::Options outside;
    outside.geography = "notEEA";
    // Building the second run installs its consent SDK in place of the first one's, so everything
    // about the first run is checked before this line.
    ButtonRun notAsked(outside);
    EXPECT_FALSE(notAsked.parent->activeSelf());
}

TEST(ConsentPreferencesButton, TwoQuickTapsOpenOneFormWithOneToast)
{
    ButtonRun run;
    const auto toastsBefore = Monetization::Runtime::Utilities::MobileToast::Shown().size();
    ASSERT_TRUE(TapButton(*run.parent, "ConsentPreferencesButton"));
    // The form now covers the screen; a second tap that came in the same frame reaches the button.
    run.button->OpenSettings();
    // The first tap has set isLoading, which makes the second request end early: one new toast and
    // one call to the SDK. The earlier toast count is subtracted because the list may already hold
    // some.
    EXPECT_EQ(Monetization::Runtime::Utilities::MobileToast::Shown().size(), toastsBefore + 1);
    EXPECT_EQ(Monetization::Runtime::Utilities::MobileToast::Shown().back().message, "Loading Consent!");
    EXPECT_EQ(run.app.Journal().Calls("UMP", "showPrivacyOptionsForm").size(), 1u);
    ASSERT_TRUE(run.Tap("DoNotConsentButton"));
    // The flag falls only when the form's completion has come back to the main loop. Until then
    // another press is ignored.
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.button->isLoading; }, 120));
    EXPECT_FALSE(Prefs::PersonalizedAds.Get());
    run.button->OpenSettings();
    EXPECT_EQ(run.app.Journal().Calls("UMP", "showPrivacyOptionsForm").size(), 2u) << "it opens again once answered";
}

TEST(ConsentPreferencesButton, AFailedFormIsLoggedAndTheButtonWorksAgain)
{
    Sandbox::SandboxUmp::Options outside;
    outside.geography = "notEEA";
    ButtonRun run(outside);
    // Called directly because outside the EEA the parent is hidden and a tap could not reach the
    // button.
    run.button->OpenSettings();
    // An error must clear the flag as well, or the button would ignore every later press.
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.button->isLoading; }, 120));
    const auto log = run.NativeLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "[UMP] Failed to show privacy options with error : Sandbox: the privacy options form is not required"),
              log.end());
}

} // namespace
