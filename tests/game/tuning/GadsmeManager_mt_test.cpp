/*
 * Checks how GadsmeManager drives the ad SDK, using a SandboxGadsme that records calls in the
 * application's journal and can simulate events. The sandbox has to be installed as
 * Partners::IGadsme before the first frame, because that frame starts the manager. Starting passes
 * on the camera, initialises the SDK and hands over the consent string from the device store;
 * later consent updates pass the string again. Impressions come back on another thread and end up
 * in the log.
 */
#include "game/tuning/GadsmeManager.h"
#include "monetization/consent/ConsentTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Rendering.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxGadsme.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {
const Partners::GadsmeImpression kImpression{
    "placement_catwalk_banner", "fd-game-01", "DE", "EUR", 0.0125, "programmatic", "Android",
};
// One log entry with line breaks inside it and none at the end. The values follow the field order
// of kImpression, so the two have to be changed together.
constexpr const char* kImpressionLog = "IMPRESSION EVENT:\n"
                                       "  placementId: placement_catwalk_banner\n"
                                       "  gameId: fd-game-01\n"
                                       "  countryCode: DE\n"
                                       "  currency: EUR\n"
                                       "  netRevenue: 0.0125\n"
                                       "  lineItemType: programmatic\n"
                                       "  platform: Android";

// Leaves a manager that is fully set up but not started, so each test decides when the first frame
// runs.
struct GadsmeFixture : ::testing::Test
{
    Engine::Application app;
    std::shared_ptr<Sandbox::SandboxGadsme> gadsme = std::make_shared<Sandbox::SandboxGadsme>();
    GadsmeManager* manager = nullptr;

    // The partner, the consent string and the camera all have to be in place before a frame runs,
    // since the manager picks them up when it starts.
    void SetUp() override
    {
        Partners::Install<Partners::IGadsme>(gadsme);
        app.Store().SetString(GadsmeManager::kPurposeConsentsKey, "1111111111");
        auto& camera = Engine::CreateGameObject("Main Camera").AddComponent<Engine::Camera>();
        manager = &Engine::CreateGameObject("GadsmeManager").AddComponent<GadsmeManager>();
        manager->mainCam = &camera;
    }
};

// Reduces each journal entry to a pair such as ["setMainCamera", {"camera": "Main Camera"}], so
// one comparison checks names, arguments and order.
std::vector<nlohmann::json> CallsAndArgs(Engine::Application& app)
{
    std::vector<nlohmann::json> out;
    for (auto& e : app.Journal().Entries("Gadsme"))
        out.push_back({e["call"], e["args"]});
    return out;
}
} // namespace

TEST_F(GadsmeFixture, StartHandsTheCameraAndTheDeviceConsentToTheSdk)
{
    EXPECT_FALSE(gadsme->SimulateImpression(kImpression)); // nothing is delivered before Init
    app.RunFrames(1);

    // The whole list is compared, so an extra or reordered call fails: the camera goes before
    // init, the consent calls after it.
    EXPECT_EQ(CallsAndArgs(app), (std::vector<nlohmann::json>{
                                     {"setMainCamera", {{"camera", "Main Camera"}}},
                                     {"init", nlohmann::json::object()},
                                     {"setGdprApplies", {{"applies", true}}},
                                     {"setGdprConsentString", {{"consent", "1111111111"}}},
                                 }));

    // Starting a second time (a recreated manager) does not initialise the SDK again.
    manager->InitializeGadsme();
    EXPECT_EQ(app.Journal().Calls("Gadsme", "init").size(), 1u);

    auto& other = Engine::CreateGameObject("Ending Camera").AddComponent<Engine::Camera>();
    manager->ChangeMainCam(&other);
    EXPECT_EQ(gadsme->MainCamera(), "Ending Camera");
}

TEST_F(GadsmeFixture, ImpressionsAreLoggedFromTheSdkThread)
{
    app.RunFrames(1);
    // A default-constructed id stands for no thread, so the first check below proves that the
    // callback ran and the second that it ran elsewhere.
    std::thread::id deliveredOn;
    gadsme->impression.Subscribe(
        [&](const Partners::GadsmeImpression&) { deliveredOn = std::this_thread::get_id(); });

    ASSERT_TRUE(gadsme->SimulateImpression(kImpression));
    ASSERT_TRUE(gadsme->SimulateAdContentFailed("placement_gate_poster"));
    // Has to come before deliveredOn and the log are read, because another thread writes them.
    gadsme->WaitForCallbacks();

    EXPECT_NE(deliveredOn, std::thread::id());
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
    EXPECT_EQ(app.Logger().Count(kImpressionLog), 1u);
    // Count looks for a fragment; this loop also makes sure that nothing stands before or after
    // the expected text.
    bool exact = false;
    for (auto& line : app.Logger().Lines())
        exact = exact || line.text == kImpressionLog;
    EXPECT_TRUE(exact);
    // A failed placement is heard and ignored.
    EXPECT_EQ(app.Journal().Calls("Gadsme", "adContentFailed").size(), 1u);
    EXPECT_FALSE(app.Logger().Contains("placement_gate_poster"));
}

TEST(GadsmeManagerConsent, NoStoredConsentPassesAnEmptyString)
{
    Engine::Application app;
    auto gadsme = std::make_shared<Sandbox::SandboxGadsme>();
    Partners::Install<Partners::IGadsme>(gadsme);
    // Gets neither a camera nor a stored consent string. The SDK is still initialised and still
    // told that GDPR applies.
    Engine::CreateGameObject("GadsmeManager").AddComponent<GadsmeManager>();
    app.RunFrames(1);
    EXPECT_TRUE(gadsme->IsInitialized());
    EXPECT_TRUE(gadsme->GdprApplies());
    EXPECT_EQ(gadsme->GdprConsentString(), "");
    EXPECT_EQ(gadsme->MainCamera(), ""); // no camera assigned
}

TEST(GadsmeManagerConsent, AFirstLaunchHandsTheConsentOnceTheFormIsAnsweredAndOnEachUpdate)
{
    Sandbox::SandboxUmp::Options options;
    // Makes the consent flow show a form, so that the answer arrives only after the manager has
    // started.
    options.outcome = Sandbox::SandboxUmp::Outcome::Form;
    options.geography = "EEA";
    ConsentTest::ConsentApp run(options);
    auto gadsme = std::make_shared<Sandbox::SandboxGadsme>();
    Partners::Install<Partners::IGadsme>(gadsme);
    Engine::CreateGameObject("GadsmeManager").AddComponent<GadsmeManager>();
    // Runs the manager's start before run.Start() begins the consent flow, so the first string
    // handed over is the empty one.
    run.app.RunFrames(1);
    ASSERT_EQ(gadsme->GdprConsentString(), ""); // the SDK starts before the form

    run.Start();
    ASSERT_TRUE(run.WaitForForm());
    ASSERT_TRUE(run.Tap("ConsentButton"));
    run.app.RunUntil([&] { return !run.results.empty(); }, 600);
    ASSERT_EQ(run.Statuses(), std::vector<ConsentTest::UMPStatus>{ConsentTest::UMPStatus::ShowSuccess});
    // Compared with the store and then with a literal, which checks both that the stored string
    // was passed on and that the answer produced eleven ones.
    EXPECT_EQ(gadsme->GdprConsentString(), run.app.Store().GetString(GadsmeManager::kPurposeConsentsKey));
    EXPECT_EQ(gadsme->GdprConsentString(), "11111111111");

    // The choice withdrawn in the privacy options reaches the partners through the consent manager.
    run.app.Store().SetString(GadsmeManager::kPurposeConsentsKey, "00000000000");
    // The key was changed directly in the store; this call makes the running manager read it again
    // and pass it on.
    Monetization::Runtime::Consent::ConsentManager::UpdateAllServices();
    EXPECT_EQ(gadsme->GdprConsentString(), "00000000000");
    // Each string once: "", the answer, the withdrawal.
    EXPECT_EQ(run.app.Journal().Calls("Gadsme", "setGdprConsentString").size(), 3u);
}
