#pragma once

#include "game/core/LevelEvents.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <string>
#include <vector>

class Controller;
namespace Engine {
class Camera;
}

/// The level controller of the "Gameplay" scene: starts both contestants, lays out gates,
/// special item and backdrop, runs the AI selection and grading, and advances progress.
class GameManager : public Engine::Component
{
public:
    static GameManager* Instance();

    Engine::Ref<Engine::Camera> mainCam;
    Engine::Ref<Engine::GameObject> gadsmeAds;
    bool testingLevel = false;
    int levelIndex = 0;
    Engine::Ref<Engine::GameObject> top, dress, pyjama, accessory;
    Engine::Ref<Controller> player;
    Engine::Ref<Controller> aiPlayer1;
    Engine::Ref<Controller> winner;
    int winnerScore = 0;
    int dressIndex = 0;
    bool isStarted = false;
    std::vector<std::string> aiNames;
    float likeCounts = 0;
    /// Set to 3 when the special item is claimed.
    int spacialItemScore = 0;
    bool canShowLevelCompleteInter = true;
    std::vector<std::string> levelPrefabNames;
    std::vector<Engine::Ref<Engine::GameObject>> spacialItems;
    Engine::Ref<Engine::GameObject> ConfettiParticals;
    /// The template loaded at start; nothing reads it (the contestants load their own).
    Engine::Ref<Engine::GameObject> loadedLevelPrefabe;

    // The process-wide level events.
    static Engine::Event<>& OnGameStart() { return LevelEvents::Get().OnGameStart; }
    static Engine::Event<>& OnAiSelectionStart() { return LevelEvents::Get().OnAiSelectionStart; }
    static Engine::Event<>& OnAiSelectionDone() { return LevelEvents::Get().OnAiSelectionDone; }
    static Engine::Event<>& OnDressApply() { return LevelEvents::Get().OnDressApply; }
    static Engine::Event<>& OnSpacialItemPicked() { return LevelEvents::Get().OnSpacialItemPicked; }
    static Engine::Event<>& OnGameFinish() { return LevelEvents::Get().OnGameFinish; }
    static Engine::Event<>& OnWin() { return LevelEvents::Get().OnWin; }
    static Engine::Event<>& OnGetHit() { return LevelEvents::Get().OnGetHit; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadLevelPrefabe();
    void InitPlayers();
    void Init();
    Engine::Routine SetupStartDresses();
    void ShowBanner();
    void AiSelectionStart();
    void GameFinish();
    Engine::Routine StartGrading();
    void NextLevel();
    void LoadGamePlay();
    void LoadNextLevel() { LoadGamePlay(); }
    int GetNumberOfLevels() const;

    /// The level index the rules choose for this scene (fixed when testing a level).
    int ChooseLevelIndex() const;

private:
    Engine::Routine AiSelectionRoutine();
};
