#include "game/ui/ModelsGuaidePanelManager.h"

#include "game/core/Controller.h"
#include "game/core/GameManager.h"
#include "platform/engine/Application.h"

void ModelsGuaidePanelManager::UseHerCollection()
{
    Engine::Debug::Log("[ModelsGuaidePanelManager] the guide's claim is not built yet");
}

void ModelsGuaidePanelManager::NothanksBtn()
{
    if (auto* gm = GameManager::Instance()) {
        if (gm->player) gm->player->MovePlayer();
        if (gm->aiPlayer1) gm->aiPlayer1->MovePlayer();
    }
    gameObject().SetActive(false);
}

void ModelsGuaidePanelManager::OnDisable()
{
    Engine::SetTimeScale(1);
}
