#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/partners/PlayReview.h"

#include <optional>
#include <vector>

/// The rating panel: lights the stars given; three or more lead to the store's in-app
/// review flow, which closes the panel two seconds after it went through. A failed step
/// ends the flow quietly and leaves the panel up.
class InappReviewManager : public Engine::Component
{
public:
    static constexpr float kTurnOffDelay = 2.0f;

    /// The lit stars, from the first.
    std::vector<Engine::Ref<Engine::GameObject>> yellowStars;
    Engine::Ref<Engine::GameObject> panel;
    /// The store's review client of the current request.
    Partners::IPlayReview* _reviewManager = nullptr;
    /// The ticket between request and launch.
    std::optional<Partners::PlayReviewInfo> _playReviewInfo;

    /// A star button: `starsGiven` is its number of stars.
    void RateGame(int starsGiven);
    void ShowRewievPopup();
    void TurnoffPanel();

private:
    Engine::Routine RequestReview();
};
