// Consent reaching the partner SDKs: the three settings services, the registration seam
// and the privacy-options form (answered through the sandbox consent SDK, whose
// completions come on its own thread).
#include "monetization/consent/ConsentSettingsServices.h"
#include "monetization/consent/ConsentTestSupport.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/sandbox/SandboxAdjust.h"
#include "platform/sandbox/SandboxFirebase.h"
#include "platform/sandbox/SandboxMaxSdk.h"

#include <gtest/gtest.h>

namespace {

using ConsentTest::ConsentApp;
using namespace Monetization::Runtime::Consent;
using Prefs = MonetizationPreferences;

/// The three partner sandboxes journal what each service tells them.
struct PartnerApp : ConsentApp
{
    // The base constructor has already installed the consent SDK, so after these lines all four
    // partner interfaces answer from sandboxes and their calls can be read back from the journal.
    PartnerApp()
    {
        Partners::Install<Partners::IAdjust>(std::make_shared<Sandbox::SandboxAdjust>());
        Partners::Install<Partners::IFirebaseAnalytics>(std::make_shared<Sandbox::SandboxFirebase>());
        Partners::Install<Partners::IMaxSdk>(std::make_shared<Sandbox::SandboxMaxSdk>());
    }

    // Gives the arguments of the newest matching call. With no such call it gives a null json,
    // which equals neither true nor false, so a comparison in a test fails instead of passing by
    // chance.
    nlohmann::json Last(std::string_view sdk, std::string_view call)
    {
        auto calls = app.Journal().Calls(sdk, call);
        return calls.empty() ? nlohmann::json() : calls.back()["args"];
    }
    // Flattens the newest sharing call into texts such as "google_dma.eea=1", kept in the order
    // they were sent, so one comparison covers content and order. It needs an earlier
    // trackThirdPartySharing call, because indexing a const null json by key throws.
    std::vector<std::string> AdjustOptions()
    {
        std::vector<std::string> out;
        const auto sharing = Last("Adjust", "trackThirdPartySharing");
        for (const auto& o : sharing["granularOptions"])
            out.push_back(o["partner"].get<std::string>() + "." + o["key"].get<std::string>() + "=" +
                          o["value"].get<std::string>());
        return out;
    }
    // Registering also applies the current consent, so each call here already leaves entries in
    // the journal. Tests that look for a later change must take their baseline after it.
    void RegisterAll()
    {
        ConsentManager::AddAndUpdateConsentService(std::make_shared<ApplovinConsentSettings>());
        ConsentManager::AddAndUpdateConsentService(std::make_shared<AdjustConsentSettings>());
        ConsentManager::AddAndUpdateConsentService(std::make_shared<FirebaseConsentSettings>());
    }
};

TEST(ConsentSettingsServices, EachSdkHearsTheConsentInItsOwnTerms)
{
    struct Case
    {
        ConsentInfo info;
        const char* eea;
        const char* personal;
        const char* firebaseStatus;
    };
    // The first flag is the EEA, the second personalisation. {true, false} must therefore reach
    // Adjust as eea=1 with both ad options 0, and Firebase as Denied.
    for (const auto& c : {Case{{true, false}, "1", "0", "Denied"}, Case{{false, true}, "0", "1", "Granted"}}) {
        // A new app for each case keeps the calls and log lines of the first case out of the exact
        // comparisons made for the second.
        PartnerApp run;
        // The order of these three calls is the order of the log lines expected at the end of the
        // loop, so moving one means moving its line too.
        AdjustConsentSettings().ApplySettings(c.info);
        ApplovinConsentSettings().ApplySettings(c.info);
        FirebaseConsentSettings().ApplySettings(c.info);

        EXPECT_EQ(run.AdjustOptions(), (std::vector<std::string>{std::string("google_dma.eea=") + c.eea,
                                                                 std::string("google_dma.ad_personalization=") + c.personal,
                                                                 std::string("google_dma.ad_user_data=") + c.personal}));
        // The overall sharing switch stays unset; the consent travels in the granular options
        // alone.
        EXPECT_TRUE(run.Last("Adjust", "trackThirdPartySharing")["enabled"].is_null());
        // The two MAX flags are opposites: without personalisation doNotSell is true and
        // hasUserConsent is false.
        EXPECT_EQ(run.Last("MAX", "setDoNotSell")["doNotSell"], !c.info.IsPersonalized);
        EXPECT_EQ(run.Last("MAX", "setHasUserConsent")["hasUserConsent"], c.info.IsPersonalized);
        const auto consent = run.Last("Firebase", "setConsent")["consent"];
        // Both storage entries stay Granted in either case. Only AdUserData and AdPersonalization
        // follow the user's choice.
        EXPECT_EQ(consent, nlohmann::json({{"AnalyticsStorage", "Granted"},
                                           {"AdStorage", "Granted"},
                                           {"AdUserData", c.firebaseStatus},
                                           {"AdPersonalization", c.firebaseStatus}}));
        const auto log = run.NativeLog();
        const bool personal = c.info.IsPersonalized;
        // The whole log is compared, so an extra line from a service fails the test as surely as a
        // missing one.
        EXPECT_EQ(log, (std::vector<std::string>{"[Adjust] Consent Updated!",
                                                 personal ? "[Applovin] DoNotSell : False" : "[Applovin] DoNotSell : True",
                                                 personal ? "[Applovin] HasUserConsent : True"
                                                          : "[Applovin] HasUserConsent : False",
                                                 std::string("[Firebase] Consent Status: ") + c.firebaseStatus}));
    }
}

// Writes into vectors owned by the test, which must outlive every call to the service. Sharing one
// order vector between recorders shows whose turn came when.
struct Recorder final : IConsentSettingsService
{
    Recorder(std::vector<ConsentInfo>& s, int i, std::vector<int>& o) : seen(&s), id(i), order(&o) {}
    std::vector<ConsentInfo>* seen;
    int id;
    std::vector<int>* order;
    void ApplySettings(const ConsentInfo& info) override
    {
        seen->push_back(info);
        order->push_back(id);
    }
};

TEST(ConsentManagerServices, RegistrationAppliesAtOnceAndUpdatesGoInOrderUntilDispose)
{
    ConsentApp run;
    std::vector<ConsentInfo> seen;
    std::vector<int> order;
    auto first = std::make_shared<Recorder>(seen, 1, order);
    auto second = std::make_shared<Recorder>(seen, 2, order);

    ConsentManager::AddAndUpdateConsentService(first);
    // A fresh install has no answer yet: personalised, outside the EEA.
    ASSERT_EQ(seen, std::vector<ConsentInfo>{ConsentInfo(false, true)});
    ConsentManager::AddAndUpdateConsentService(second);
    ConsentManager::AddAndUpdateConsentService(first); // the same service twice is kept twice
    Prefs::ConsentEuropeanArea.Set(true);
    Prefs::PersonalizedAds.Set(false);
    // The three registrations have already recorded their own calls. Clearing both vectors leaves
    // only what UpdateAllServices causes.
    order.clear();
    seen.clear();
    ConsentManager::UpdateAllServices();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    // The preferences were changed after registration, so this shows that an update reads them
    // afresh instead of repeating the consent seen earlier.
    EXPECT_EQ(seen.back(), ConsentInfo(true, false));
    // A null service is dropped on entry: the count stays at the three registrations made above.
    ConsentManager::AddAndUpdateConsentService(nullptr);
    EXPECT_EQ(ConsentManager::ServiceCount(), 3u);
    ConsentManager::Dispose();
    order.clear();
    ConsentManager::UpdateAllServices();
    EXPECT_TRUE(order.empty());
}

TEST(PrivacyOptions, AWithdrawalReachesEverySdkBeforeTheCallback)
{
    PartnerApp run;
    run.Start();
    ASSERT_TRUE(run.WaitForForm());
    ASSERT_TRUE(run.Tap("ConsentButton"));
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.results.empty(); }, 120));
    // Registered only after the first form was accepted, so the services start from granted
    // consent. The check on the next line fixes that baseline; without it a later false would not
    // prove a change.
    run.RegisterAll();
    ASSERT_EQ(run.Last("MAX", "setHasUserConsent")["hasUserConsent"], true);
    ASSERT_TRUE(ConsentManager::UMP().PrivacyOptionsRequired());

    bool done = false;
    bool toldBeforeCallback = false;
    bool onMain = false;
    // What MAX was told is read inside the callback. Reading it after the wait would also pass if
    // the services were updated late.
    ConsentManager::UMP().ShowPrivacyOptionsForm([&](std::optional<std::string> error) {
        EXPECT_FALSE(error) << *error;
        done = true;
        onMain = std::this_thread::get_id() == run.mainThread;
        toldBeforeCallback = run.Last("MAX", "setHasUserConsent")["hasUserConsent"] == false;
    });
    ASSERT_NE(run.ump->VisibleForm(), nullptr);
    ASSERT_TRUE(run.Tap("DoNotConsentButton"));
    // The answer is completed on the consent SDK's thread and reaches the callback through the
    // main loop, so frames must run until it arrives, 120 at most.
    ASSERT_TRUE(run.app.RunUntil([&] { return done; }, 120));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(toldBeforeCallback);
    EXPECT_FALSE(Prefs::PersonalizedAds.Get());
    EXPECT_EQ(run.Last("MAX", "setDoNotSell")["doNotSell"], true);
    EXPECT_EQ(run.AdjustOptions(), (std::vector<std::string>{"google_dma.eea=1", "google_dma.ad_personalization=0",
                                                             "google_dma.ad_user_data=0"}));
    EXPECT_EQ(run.Last("Firebase", "setConsent")["consent"]["AdPersonalization"], "Denied");
}

TEST(PrivacyOptions, AnErrorIsPassedAsTextAndChangesNothing)
{
    Sandbox::SandboxUmp::Options options;
    options.geography = "notEEA"; // nobody asked: there are no options to change
    PartnerApp run;
    // PartnerApp takes no options, so the consent SDK is swapped after construction and before
    // Start. The member and the installed partner must be the same object, or the helpers would
    // watch an SDK that the manager never talks to.
    run.ump = std::make_shared<Sandbox::SandboxUmp>(options);
    Partners::Install<Partners::IUmp>(run.ump);
    run.Start();
    ASSERT_TRUE(run.app.RunUntil([&] { return !run.results.empty(); }, 120));
    run.RegisterAll();
    // Calls are counted because a needless update would send the same value again, which a look at
    // the last value could not reveal.
    const auto toldBefore = run.app.Journal().Calls("MAX", "setHasUserConsent").size();
    EXPECT_FALSE(ConsentManager::UMP().PrivacyOptionsRequired());
    std::optional<std::string> error;
    bool done = false;
    ConsentManager::UMP().ShowPrivacyOptionsForm([&](std::optional<std::string> e) {
        error = std::move(e);
        done = true;
    });
    ASSERT_TRUE(run.app.RunUntil([&] { return done; }, 120));
    // The error text arrives exactly as the SDK words it, with no prefix added on the way.
    EXPECT_EQ(error, "Sandbox: the privacy options form is not required");
    EXPECT_TRUE(Prefs::PersonalizedAds.Get());
    EXPECT_EQ(run.app.Journal().Calls("MAX", "setHasUserConsent").size(), toldBefore);
}

} // namespace
