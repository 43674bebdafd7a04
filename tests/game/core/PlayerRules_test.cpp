#include "LevelFixture.h"

#include "game/core/EnvironmentManager.h"
#include "game/core/EstrayedBehaviour.h"
#include "game/core/LevelData.h"
#include "game/tuning/MyAdsManager.h"
#include "game/tuning/RemoteConfigBootstrap.h"
#include "platform/engine/Rendering.h"

namespace {
/// Closes the panel of gate `gate` on the player's rule, as the selection panel does.
void CloseGate(int gate)
{
    GameManager::Instance()->dressIndex = gate - 1;
    GameManager::OnDressApply().Raise();
}

std::size_t InGameAds(Engine::Application& app, int level)
{
    std::size_t n = 0;
    for (auto& e : app.Journal().Calls("GameAnalytics", "design"))
        if (e["args"]["event"] == "InGameAdd:Level" + std::to_string(level)) ++n;
    return n;
}
} // namespace

TEST_F(LevelFixture, InGameInterstitialComesAtTheSecondGateOfLaterLevels)
{
    BootToStartScreen();
    struct Case
    {
        int level, perLevel, gate;
        bool shown;
    };
    const Case cases[] = {
        {5, 1, 2, false}, {6, 1, 2, true}, {6, 1, 1, false}, {6, 1, 3, false}, {7, 1, 2, true},
        {7, 2, 2, false}, {8, 2, 2, true}, {9, -1, 2, true}, {9, 0, 2, false},
    };
    for (const Case& c : cases) {
        GameConstants::Instance().selectedLevel = c.level;
        GameConstants::InGameAdsPerLevel() = c.perLevel;
        app.Journal().ClearKept();
        CloseGate(c.gate);
        app.RunFor(3.4);
        EXPECT_EQ(InGameAds(app, c.level), 0u) << "nothing before 3.5 s";
        app.RunFor(0.2);
        EXPECT_EQ(InGameAds(app, c.level), c.shown ? 1u : 0u)
            << "level " << c.level << " every " << c.perLevel << " gate " << c.gate;
    }
}

TEST_F(LevelFixture, AlternatingModeTakesTurnsBetweenNetworks)
{
    BootToStartScreen();
    GameConstants::Instance().selectedLevel = 6;
    RemoteConfigBootstrap::ShowAlternatIngameInter() = true;
    std::vector<bool> maxAllowed;
    for (int i = 0; i < 3; ++i) {
        CloseGate(2);
        maxAllowed.push_back(MyAdsManager::canShowMaxInter());
        app.RunFor(7);
    }
    EXPECT_EQ(maxAllowed, (std::vector<bool>{true, false, true}));
}

TEST_F(LevelFixture, WithoutMaxForInGameAdsMaxIsAllowedAgainThreeSecondsAfterTheAd)
{
    BootToStartScreen();
    GameConstants::Instance().selectedLevel = 6;
    RemoteConfigBootstrap::canShowIngameMaxInter() = false;
    CloseGate(2);
    EXPECT_FALSE(MyAdsManager::canShowMaxInter());
    app.RunFor(3.6);
    EXPECT_FALSE(MyAdsManager::canShowMaxInter());
    app.RunFor(3.0);
    EXPECT_TRUE(MyAdsManager::canShowMaxInter());
}

TEST_F(LevelFixture, StartLayoutShowsTheLevelsGatesItemAndBackdropStepByStep)
{
    BootToStartScreen();
    app.RunFor(1.0);
    const bool accessory = player().IsAccessoryOn();
    EXPECT_EQ(gm().top->activeSelf(), !accessory);
    EXPECT_EQ(gm().pyjama->activeSelf(), !accessory);
    EXPECT_EQ(gm().dress->activeSelf(), accessory);
    EXPECT_EQ(gm().accessory->activeSelf(), accessory);
    auto& setting = player().levelsData->levelBgSetting[static_cast<std::size_t>(player().GetBgEnvironmentIndex())];
    EXPECT_TRUE(setting.bgEnvironment->activeSelf());
    const auto item = player().lvl_Player->level.spacialItem;
    if (item == SpacialItem::none) {
        EXPECT_FALSE(gm().spacialItems[0]->parent()->parent()->activeSelf());
    } else {
        EXPECT_TRUE(gm().spacialItems[static_cast<std::size_t>(item) - 1]->activeSelf());
    }
    auto& render = Engine::RenderSettings::Get();
    EXPECT_EQ(render.skybox, setting.skybox);
    EXPECT_EQ(render.fogColor, setting.fogColor);
}

TEST_F(LevelFixture, AdvancingAsksForTheLevelCompleteInterstitialOnlyPastTheThreshold)
{
    struct Case
    {
        int showAfter, selectedBefore;
        bool asked;
    };
    for (Case c : {Case{0, 0, true}, Case{3, 0, false}, Case{3, 2, false}, Case{3, 3, true}}) {
        BootToStartScreen();
        GameConstants::showAdsAfterLvl() = c.showAfter;
        GameConstants::Instance().selectedLevel = c.selectedBefore;
        app.Logger().Clear();
        gm().NextLevel();
        app.RunFor(2.0);
        EXPECT_EQ(app.Logger().Contains("ShowDelayedInter"), c.asked) << c.showAfter << "/" << c.selectedBefore;
        app.RunFor(0.5);
    }
}

TEST_F(LevelFixture, ACompanionKeepsOneSubscriptionPerEventAndJoinsThePlayer)
{
    BootToStartScreen();
    auto& companion = Engine::CreateGameObject("Puppy").AddComponent<EstrayedBehaviour>();
    companion.gameObject().SetActive(false);
    companion.gameObject().SetActive(true);
    const auto before = GameManager::OnSpacialItemPicked().SubscriberCount();
    companion.gameObject().SetActive(false);
    EXPECT_EQ(GameManager::OnSpacialItemPicked().SubscriberCount(), before - 1);
    companion.gameObject().SetActive(true);
    GameManager::OnSpacialItemPicked().Raise();
    EXPECT_EQ(companion.gameObject().parent(), &player().gameObject());
    EXPECT_EQ(companion.gameObject().localPosition, companion.postionWhenChild);
    const auto world = companion.gameObject().position();
    GameManager::OnGameFinish().Raise();
    EXPECT_EQ(companion.gameObject().parent(), nullptr);
    EXPECT_EQ(companion.gameObject().position(), world) << "it stays where it stands";
}

TEST(Environment, ProfilesSetFogAndReplaceTheirParticles)
{
    Engine::Application app;
    auto& cameraObject = Engine::CreateGameObject("Main Camera");
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    auto& manager = Engine::CreateGameObject("Environment").AddComponent<EnvironmentManager>();
    auto& fxTemplate = Engine::CreateGameObject("fx_snow");
    fxTemplate.AddComponent<Engine::ParticleSystem>();
    fxTemplate.SetActive(false);

    EnvironmentProfile plain;
    plain.enableFog = false;
    manager.ApplyEnvironment(&plain);
    EXPECT_FALSE(Engine::RenderSettings::Get().fog);
    EXPECT_FALSE(manager.spawnedParticles) << "a profile without particles spawns none";
    EXPECT_EQ(camera.clearFlags, Engine::CameraClearFlags::SolidColor);

    EnvironmentProfile snowy;
    snowy.fogDensity = 0.05f;
    snowy.bgParticles = &fxTemplate;
    manager.ApplyEnvironment(&snowy);
    Engine::Ref<Engine::ParticleSystem> first = manager.spawnedParticles;
    ASSERT_TRUE(first);
    manager.ApplyEnvironment(&snowy);
    app.Step();
    EXPECT_FALSE(first) << "the second profile replaces the first one's particles";
    EXPECT_TRUE(manager.spawnedParticles);
    EXPECT_FLOAT_EQ(Engine::RenderSettings::Get().fogDensity, 0.05f);
    manager.ApplyEnvironment(nullptr);
    EXPECT_TRUE(manager.spawnedParticles) << "no profile changes nothing";
}
