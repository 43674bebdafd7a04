#include "game/ui/UiManager.h"

#include "game/core/GameConstants.h"
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace {
struct UiManagerState
{
    UiManager* instance = nullptr;
};
void Show(const Engine::Ref<Engine::GameObject>& o, bool on)
{
    if (o) o->SetActive(on);
}
} // namespace

UiManager* UiManager::Instance() { return Engine::Application::Current().Context<UiManagerState>().instance; }

void UiManager::Awake()
{
    Engine::Application::Current().Context<UiManagerState>().instance = this;
    GameManager::OnGameFinish().Subscribe(*this, [this] { OnGameFinish(); });
    GameManager::OnAiSelectionDone().Subscribe(*this, [this] { OnAiSelectionComplete(); });
}

void UiManager::OnDestroy()
{
    auto& state = Engine::Application::Current().Context<UiManagerState>();
    if (state.instance == this) state.instance = nullptr;
}

void UiManager::Init()
{
    Show(startPanel, true);
    Show(gamePanel, false);
    if (levelText) levelText->text = "Level " + std::to_string(GameConstants::Instance().selectedLevel + 1);
}

void UiManager::StartGame()
{
    auto* gm = GameManager::Instance();
    if (!gm || gm->isStarted) return;
    gm->isStarted = true;
    Show(startPanel, false);
    Show(gamePanel, true);
    GameManager::OnGameStart().Raise();
}

void UiManager::EnableSelectionPanel(int gateNumber)
{
    if (auto* gm = GameManager::Instance()) gm->dressIndex = gateNumber - 1;
    Show(selectionPanel, true);
}

void UiManager::ShowRatingPanel() {}

void UiManager::OnGameFinish() { Show(gamePanel, false); }

void UiManager::OnAiSelectionComplete() {}
