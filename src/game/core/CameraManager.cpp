#include "game/core/CameraManager.h"

#include "game/core/GameManager.h"
#include "platform/engine/Application.h"

namespace {
struct CameraManagerState
{
    CameraManager* instance = nullptr;
};
void SwitchOn(const Engine::Ref<Engine::VirtualCamera>& cam, bool on)
{
    if (cam) cam->gameObject().SetActive(on);
}
} // namespace

CameraManager* CameraManager::Instance() { return Engine::Application::Current().Context<CameraManagerState>().instance; }

void CameraManager::Awake() { Engine::Application::Current().Context<CameraManagerState>().instance = this; }

void CameraManager::OnDestroy()
{
    auto& state = Engine::Application::Current().Context<CameraManagerState>();
    if (state.instance == this) state.instance = nullptr;
}

void CameraManager::Start()
{
    GameManager::OnGameStart().Subscribe(*this, [this] {
        SwitchOn(gamePlayCamera, true);
        SwitchOn(startCam, false);
    });
    GameManager::OnAiSelectionDone().Subscribe(*this, [] {});
}

void CameraManager::SetBattleCam() { SwitchOn(afterGradingCam, true); }
