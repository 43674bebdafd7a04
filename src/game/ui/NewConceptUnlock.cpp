#include "game/ui/NewConceptUnlock.h"

#include "game/core/GameConstants.h"
#include "platform/engine/Log.h"

void NewConceptUnlock::OnEnable()
{
    Engine::Debug::LogFormat("[NewConceptUnlock] concept {} shown; its filling bar is not built yet",
                             GameConstants::Instance().conceptUnlockIndex);
}
