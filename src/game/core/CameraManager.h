#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/VirtualCamera.h"

/// The virtual cameras of the gameplay scene, switched at tap to play and after grading.
class CameraManager : public Engine::Component
{
public:
    static CameraManager* Instance();

    Engine::Ref<Engine::VirtualCamera> startCam;
    Engine::Ref<Engine::VirtualCamera> gamePlayCamera;
    Engine::Ref<Engine::VirtualCamera> afterGradingCam;
    Engine::Ref<Engine::VirtualCamera> fightCamera;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetBattleCam();
};
