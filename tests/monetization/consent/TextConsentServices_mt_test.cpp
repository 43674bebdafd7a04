// The two text-result consent services through the sandbox consent SDK (its completions
// come on its own thread).
#include "monetization/consent/ConsentTestSupport.h"
#include "monetization/consent/TextConsentServices.h"
#include "monetization/sdk/MonetizationPreferences.h"

#include <gtest/gtest.h>

namespace {

using ConsentTest::ConsentApp;
using Monetization::Runtime::Consent::AdmobConsentManagement;
using Monetization::Runtime::Consent::AdvancedAdmobConsent;
using Monetization::Runtime::Consent::ConsentBanners;
using Monetization::Runtime::Consent::ConsentConfiguration;
using Outcome = Sandbox::SandboxUmp::Outcome;
using Prefs = MonetizationPreferences;

// Records the result texts and the banner calls of one consent run, each with a note of the thread
// it came on. The hooks capture this object, so it must stay alive and in place while frames run.
struct TextRun : ConsentApp
{
    std::vector<std::string> texts;
    std::vector<bool> textsOnMain;
    std::vector<std::string> banners; // "hide"/"resume", with "!" when off the main thread

    explicit TextRun(Outcome outcome = Outcome::Form) : ConsentApp(WithOutcome(outcome))
    {
        ConsentBanners::Set([this] { banners.push_back(OnMain() ? "hide" : "hide!"); },
                            [this] { banners.push_back(OnMain() ? "resume" : "resume!"); });
    }
    // Static because it is called while the base class is still being built, before any member of
    // this object exists.
    static Sandbox::SandboxUmp::Options WithOutcome(Outcome outcome)
    {
        Sandbox::SandboxUmp::Options o;
        o.outcome = outcome;
        return o;
    }
    bool OnMain() const { return std::this_thread::get_id() == mainThread; }
    std::function<void(std::string)> Record()
    {
        return [this](std::string text) {
            texts.push_back(std::move(text));
            textsOnMain.push_back(OnMain());
        };
    }
    // Runs the full time even after a form was answered, 40 seconds being 2400 frames, so a second
    // report that comes late is still caught. A name that matches no button leaves the form
    // unanswered.
    void AnswerFormsFor(double seconds, std::string_view button)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            app.Step();
            if (ump->VisibleForm()) Tap(button);
        }
    }
};

TEST(AdvancedAdmobConsent, ReportsOnceOnTheMainThread)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        bool consentedBefore;
        std::vector<std::string> expected;
        std::vector<std::string> banners;
    };
    // Banners are hidden and resumed in pairs, and only in the cases that get as far as showing a
    // form; a failed load touches neither. After a hang the timeout has to bring them back.
    const Case cases[] = {
        // The later timeout finds the callback cleared.
        {"no form", Outcome::NoFormRequired, false, {"CanRequestAds"}, {}},
        {"accepted", Outcome::Form, false, {"Obtained Successfully"}, {"hide", "resume"}},
        {"show fails", Outcome::ShowError, false, {"ShowError: Sandbox: the consent form could not be shown"}, {"hide", "resume"}},
        {"load fails", Outcome::LoadError, false, {"LoadError: Sandbox: the consent form could not be loaded"}, {}},
        {"hang", Outcome::Hang, false, {"Forced consent timeout"}, {"hide", "resume"}},
        // The update still runs, its outcome is dropped.
        {"consented before", Outcome::Form, true, {"Has user consent"}, {"hide", "resume"}},
    };
    for (const auto& c : cases) {
        TextRun run(c.outcome);
        // Set once the run exists and before Initialize, which looks at the preference to report
        // earlier consent straight away.
        if (c.consentedBefore) Prefs::HasUserConsent_UMP.Set(true);
        auto service = std::make_shared<AdvancedAdmobConsent>();
        service->Initialize(ConsentConfiguration{}, run.Record());
        // The 40 seconds reach well past the forced timeout, so the exact list of texts also
        // proves that the timeout adds nothing after a normal result.
        run.AnswerFormsFor(40, "ConsentButton");
        EXPECT_EQ(run.texts, c.expected) << c.name;
        for (bool onMain : run.textsOnMain) EXPECT_TRUE(onMain) << c.name;
        EXPECT_EQ(run.banners, c.banners) << c.name;
        // Earlier consent does not save the update request: exactly one is sent in every case.
        EXPECT_EQ(run.app.Journal().Calls("UMP", "requestConsentInfoUpdate").size(), 1u) << c.name;
    }
}

TEST(AdvancedAdmobConsent, TheTimeoutDoesNotSetThePreference)
{
    TextRun run(Outcome::Hang);
    auto service = std::make_shared<AdvancedAdmobConsent>();
    service->Initialize(ConsentConfiguration{}, run.Record());
    // Nobody answers a form here, and 11 is long enough for the timeout to report.
    run.app.RunFor(11);
    EXPECT_EQ(run.texts, std::vector<std::string>{"Forced consent timeout"});
    // Giving up on the form lets the caller go on but must not be stored as consent, or the next
    // launch would report "Has user consent".
    EXPECT_FALSE(Prefs::HasUserConsent_UMP.Get());
}

// Unlike AdvancedAdmobConsent, this service sets HasUserConsent_UMP after every outcome, errors
// and refusal included. Here the preference says that the flow has ended; the user's choice is in
// PersonalizedAds.
TEST(AdmobConsentManagement, ReportsEveryOutcomeOnTheMainThreadThenSetsThePreference)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        const char* tap;
        std::string expected;
        bool personalized;
    };
    // A form that fails to load is reported as "ShowError : ", with a space before the colon,
    // while the other service says "LoadError: ". Code that compares these texts must keep them
    // apart.
    const Case cases[] = {
        {"update error", Outcome::UpdateError, nullptr,
         "UpdateError : Sandbox: the consent information could not be updated (network error)", true},
        {"no form", Outcome::NoFormRequired, nullptr, "CanRequestAds", true},
        {"refused", Outcome::Form, "DoNotConsentButton", "Obtained Successfully", false},
        {"load fails", Outcome::LoadError, nullptr, "ShowError : Sandbox: the consent form could not be loaded", true},
    };
    for (const auto& c : cases) {
        TextRun run(c.outcome);
        // Starts as true so that a callback which never runs fails the check below. The callback
        // itself must still find the preference unset.
        bool preferenceSetBeforeCallback = true;
        auto record = run.Record();
        auto service = std::make_shared<AdmobConsentManagement>();
        service->Initialize(ConsentConfiguration{}, [&](std::string text) {
            preferenceSetBeforeCallback = Prefs::HasUserConsent_UMP.Get();
            record(std::move(text));
        });
        // The cases without a button pass "none", which matches no button, so nothing is ever
        // tapped in them.
        run.AnswerFormsFor(20, c.tap ? c.tap : "none");
        EXPECT_EQ(run.texts, std::vector<std::string>{c.expected}) << c.name;
        for (bool onMain : run.textsOnMain) EXPECT_TRUE(onMain) << c.name;
        EXPECT_FALSE(preferenceSetBeforeCallback) << c.name;
        EXPECT_TRUE(Prefs::HasUserConsent_UMP.Get()) << c.name;
        // Only the refusal turns personalised ads off; after an error or without a form the
        // preference stays on.
        EXPECT_EQ(Prefs::PersonalizedAds.Get(), c.personalized) << c.name;
    }
}

} // namespace
