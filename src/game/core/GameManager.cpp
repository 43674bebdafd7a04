#include "game/core/GameManager.h"

#include "game/core/SceneInstance.h"
#include "game/core/Controller.h"
#include "game/core/GameConstants.h"
#include "game/core/LevelData.h"
#include "game/core/LevelTemplates.h"
#include "game/core/PlayerProperties.h"
#include "game/core/SoundsManager.h"
#include "game/tuning/MaxTrackingEventsManager.h"
#include "game/tuning/MyAdsManager.h"
#include "game/tuning/RemoteConfigBootstrap.h"
#include "game/ui/UiManager.h"
#include "game/core/CameraManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Rendering.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Gadsme.h"
#include "platform/partners/Partners.h"

#include <string>

namespace {
/// Seconds between the steps of the start-dress layout.
constexpr float kLayoutStep = 0.1f;
constexpr float kInitPlayersDelay = 0.15f;
constexpr float kAiSelectionSeconds = 3.0f;
constexpr float kBannerDelay = 3.0f;
} // namespace

LevelEvents& LevelEvents::Get() { return Engine::Application::Current().Context<LevelEvents>(); }

GameManager* GameManager::Instance() { return SceneInstance<GameManager>::Get(); }

void GameManager::Awake()
{
    SceneInstance<GameManager>::Set(this);
    // An empty list (no default asset) would leave every level without a template.
    if (RemoteConfigBootstrap::isRemoteconfigReady() && !RemoteConfigBootstrap::levelPrefabNames().empty()) {
        levelPrefabNames = RemoteConfigBootstrap::levelPrefabNames();
        Engine::Debug::Log("[Tracking Levels init -> isRemoteconfigReady (GameManager)]");
    }
}

void GameManager::OnDestroy()
{
    SceneInstance<GameManager>::Clear(this);
}

int GameManager::ChooseLevelIndex() const
{
    if (testingLevel) return levelIndex;
    const int count = static_cast<int>(levelPrefabNames.size());
    const int selected = GameConstants::Instance().selectedLevel;
    if (selected < count - 1) return selected;
    // Past the list: a random entry, never the last one.
    return Engine::RandomRange(0, count - 1);
}

void GameManager::Start()
{
    LoadLevelPrefabe();
    if (gadsmeAds) gadsmeAds->SetActive(true);
    if (mainCam) Partners::Get<Partners::IGadsme>().SetMainCamera(mainCam->gameObject().name());
    Invoke("InitPlayers", kInitPlayersDelay, [this] { InitPlayers(); });
}

void GameManager::LoadLevelPrefabe()
{
    const auto& record = GameConstants::Instance();
    std::string name;
    const bool super = record.superLevelNumber != -1;
    if (super) {
        name = record.superLevelName;
        Engine::Debug::LogFormat("superLevelIndex -> {}", Controller::levelIndex());
        // A stored name (from an older content pack, or edited) that names no template
        // would stop every launch, since only finishing the level clears it: the list's
        // level is played instead, still as the super level.
        if (!Engine::Application::Current().Content().Exists("Levels/" + name)) {
            Engine::Debug::LogWarningFormat("GameData: superLevelName {} names no level template; the level list's "
                                            "level is played instead",
                                            nlohmann::json(name).dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace));
            name.clear();
        }
    }
    if (name.empty()) {
        const int index = Controller::levelIndex();
        if (index >= 0 && index < static_cast<int>(levelPrefabNames.size())) name = levelPrefabNames[index];
    }
    loadedLevelPrefabe = LevelTemplates::Load(name);
}

void GameManager::InitPlayers()
{
    if (player) player->InitPlayer();
    if (aiPlayer1) aiPlayer1->InitPlayer();
    if (auto* ui = UiManager::Instance()) ui->Init();
    Init();
}

void GameManager::Init()
{
    const int level = GameConstants::Instance().selectedLevel;
    if (auto* sounds = SoundsManager::InstanceIfAlive(); sounds && sounds->bgMusic) {
        sounds->bgMusic->Stop();
        sounds->bgMusic->Play();
    }
    Partners::Get<Partners::IGameAnalytics>().NewProgressionEvent(Partners::GAProgressionStatus::Start,
                                                                  "Level_" + std::to_string(level));
    MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName::level_start, "LevelNo", std::to_string(level));
    StartRoutine(SetupStartDresses());
    if (player && player->levelsData && player->lvl_Player) {
        auto& settings = player->levelsData->levelBgSetting;
        const int index = player->GetBgEnvironmentIndex();
        if (index >= 0 && index < static_cast<int>(settings.size())) {
            auto& s = settings[static_cast<std::size_t>(index)];
            auto& render = Engine::RenderSettings::Get();
            render.fogColor = s.fogColor;
            render.fogMode = s._fogMode;
            render.fogDensity = s.fogDensity;
            render.fogStartDistance = s.fogStartValue;
            render.fogEndDistance = s.fogEndValue;
            render.skybox = s.skybox;
        } else {
            Engine::Debug::LogWarningFormat("Level backdrop {} does not exist; keeping the current sky and fog", index);
        }
    }
    Invoke("ShowBanner", kBannerDelay, [this] { ShowBanner(); });
}

Engine::Routine GameManager::SetupStartDresses()
{
    const bool accessoryLevel = player && player->IsAccessoryOn();
    if (top) top->SetActive(!accessoryLevel);
    co_await Engine::WaitForSeconds{kLayoutStep};
    if (dress) dress->SetActive(accessoryLevel);
    co_await Engine::WaitForSeconds{kLayoutStep};
    if (pyjama) pyjama->SetActive(!accessoryLevel);
    co_await Engine::WaitForSeconds{kLayoutStep};
    if (accessory) accessory->SetActive(accessoryLevel);
    co_await Engine::WaitForSeconds{kLayoutStep};

    const int item = player && player->lvl_Player ? static_cast<int>(player->lvl_Player->level.spacialItem) : 0;
    if (item != 0) {
        if (item - 1 < static_cast<int>(spacialItems.size()) && spacialItems[static_cast<std::size_t>(item - 1)])
            spacialItems[static_cast<std::size_t>(item - 1)]->SetActive(true);
    } else if (!spacialItems.empty() && spacialItems[0] && spacialItems[0]->parent() &&
               spacialItems[0]->parent()->parent()) {
        spacialItems[0]->parent()->parent()->SetActive(false);
    }
    co_await Engine::WaitForSeconds{kLayoutStep};

    EnvironmentSettings* setting = nullptr;
    if (player && player->levelsData) {
        auto& settings = player->levelsData->levelBgSetting;
        const int index = player->GetBgEnvironmentIndex();
        if (index >= 0 && index < static_cast<int>(settings.size())) setting = &settings[static_cast<std::size_t>(index)];
    }
    if (setting && setting->bgEnvironment) setting->bgEnvironment->SetActive(true);
    co_await Engine::WaitForSeconds{kLayoutStep};
    if (setting && setting->bgParticals) setting->bgParticals->gameObject().SetActive(true);
}

void GameManager::ShowBanner()
{
    if (auto* ads = MyAdsManager::InstanceIfAlive()) ads->ShowBanner();
}

void GameManager::AiSelectionStart() { StartRoutine(AiSelectionRoutine()); }

Engine::Routine GameManager::AiSelectionRoutine()
{
    OnAiSelectionStart().Raise();
    co_await Engine::WaitForSeconds{kAiSelectionSeconds};
    OnAiSelectionDone().Raise();
}

void GameManager::GameFinish()
{
    if (auto* sounds = SoundsManager::InstanceIfAlive()) sounds->PlayOneShot(sounds->battleEndClip);
    OnGameFinish().Raise();
    StartRoutine(StartGrading());
}

Engine::Routine GameManager::StartGrading()
{
    co_await Engine::WaitForSeconds{1};
    if (aiPlayer1) aiPlayer1->CalculateGrades();
    co_await Engine::WaitForSeconds{5};
    if (aiPlayer1 && aiPlayer1->finalGradingExpressions) aiPlayer1->finalGradingExpressions->SetActive(false);
    if (player) player->CalculateGrades();
    co_await Engine::WaitForSeconds{5};
    if (auto* cameras = CameraManager::Instance()) cameras->SetBattleCam();
    co_await Engine::WaitForSeconds{2};
    if (player && player->finalGradingExpressions) player->finalGradingExpressions->SetActive(false);
    if (auto* ui = UiManager::Instance(); ui && ui->scoreBoardsPanel) ui->scoreBoardsPanel->SetActive(false);
    for (auto* c : {player.Get(), aiPlayer1.Get()}) {
        if (!c) continue;
        if (c->scoreBaar) c->scoreBaar->SetActive(false);
        if (c->gradingVirtualCam) c->gradingVirtualCam->SetActive(false);
    }
    if (winner) winner->HitOpponents();
}

void GameManager::NextLevel()
{
    auto& record = GameConstants::Instance();
    record.selectedLevel += 1;
    // Saved before any ad, so that progress survives the application being killed during it.
    GameConstants::SaveData();
    auto* ads = MyAdsManager::InstanceIfAlive();
    if (ads && canShowLevelCompleteInter && record.selectedLevel > GameConstants::showAdsAfterLvl())
        ads->ShowInterstitial();
    LoadGamePlay();
}

void GameManager::LoadGamePlay()
{
    const auto& record = GameConstants::Instance();
    const int n = GameConstants::levelPerRankingScene();
    const int level = record.selectedLevel;
    const bool toEvent = record.isRankingOn && level > 2 && n != 0 && (n == -1 || level % n == 0);
    Engine::Application::Current().Scenes().LoadScene(toEvent ? "Event" : "Gameplay");
}

int GameManager::GetNumberOfLevels() const
{
    if (!player || !player->levelsData) return 0;
    return static_cast<int>(player->levelsData->level.size());
}
