#include "game/ui/InappReviewManager.h"

#include "platform/engine/Log.h"

void InappReviewManager::RateGame(int starsGiven)
{
    for (std::size_t i = 0; i < yellowStars.size(); ++i)
        if (yellowStars[i]) yellowStars[i]->SetActive(static_cast<int>(i) < starsGiven);
    Engine::Debug::LogFormat("[InappReviewManager] rated {} stars; the review flow is not wired in yet",
                             starsGiven);
}

void InappReviewManager::TurnoffPanel()
{
    if (panel) panel->SetActive(false);
}
