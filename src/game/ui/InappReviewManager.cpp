/*
 * Turns a star rating into either an analytics event or the store's review flow. A rating of three
 * or more passes through ShowRewievPopup into the routine RequestReview, which waits for a ticket,
 * launches the review with it and then schedules TurnoffPanel. The routine is spread over several
 * frames, so what it needs later is held in members and shared pointers.
 */
#include "game/ui/InappReviewManager.h"

#include "platform/engine/Log.h"
#include "platform/partners/GameAnalytics.h"
#include "platform/partners/Partners.h"

#include <memory>

void InappReviewManager::RateGame(int starsGiven)
{
    // Cleared first, so that a lower second rating drops the extra stars: 4 and then 2 leaves two
    // lit.
    for (auto& star : yellowStars)
        if (star) star->SetActive(false);
    // Bounded by the list too: 7 on five stars lights five, zero or less lights none.
    for (std::size_t i = 0; i < yellowStars.size() && static_cast<int>(i) < starsGiven; ++i)
        if (yellowStars[i]) yellowStars[i]->SetActive(true);
    if (starsGiven >= 3) {
        ShowRewievPopup();
        return;
    }
    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent("inappReview:ratingCanceled:1");
}

void InappReviewManager::ShowRewievPopup()
{
    Partners::Get<Partners::IGameAnalytics>().NewDesignEvent("inappReview:Rated_3plus:1");
    StartRoutine(RequestReview());
}

Engine::Routine InappReviewManager::RequestReview()
{
    _reviewManager = &Partners::Get<Partners::IPlayReview>();
    std::shared_ptr<Partners::IReviewRequest> request = _reviewManager->RequestReviewFlow();
    // Named awaiters: a temporary holding a capturing lambda is destroyed twice by GCC 12.
    Engine::WaitUntil requested{[request] { return request->IsDone(); }};
    co_await requested;
    if (request->Error() != Partners::ReviewErrorCode::NoError) {
        Engine::Debug::LogFormat("[InappReviewManager] review request failed: {}", Partners::ToString(request->Error()));
        co_return;
    }
    _playReviewInfo = request->GetResult();
    std::shared_ptr<Partners::IReviewOperation> launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    Engine::WaitUntil launched{[launch] { return launch->IsDone(); }};
    co_await launched;
    // Dropped before the error check, so a failed launch leaves no used ticket behind.
    _playReviewInfo.reset();
    if (launch->Error() != Partners::ReviewErrorCode::NoError) {
        Engine::Debug::LogFormat("[InappReviewManager] review launch failed: {}", Partners::ToString(launch->Error()));
        co_return;
    }
    Invoke("TurnoffPanel", kTurnOffDelay, [this] { TurnoffPanel(); });
    co_await Engine::WaitForSeconds{0.1f};
}

void InappReviewManager::TurnoffPanel()
{
    if (panel) panel->SetActive(false);
}
