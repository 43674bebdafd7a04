#include "game/core/CameraManager.h"

#include "game/core/SceneInstance.h"
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"

namespace {
void SwitchOn(const Engine::Ref<Engine::VirtualCamera>& cam, bool on)
{
    if (cam) cam->gameObject().SetActive(on);
}
} // namespace

CameraManager* CameraManager::Instance() { return SceneInstance<CameraManager>::Get(); }

void CameraManager::Awake() { SceneInstance<CameraManager>::Set(this); }

void CameraManager::OnDestroy()
{
    SceneInstance<CameraManager>::Clear(this);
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
