#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <vector>

/// The rating panel. For now it lights the stars given; the store's review flow is not
/// wired in yet.
class InappReviewManager : public Engine::Component
{
public:
    /// The lit stars, from the first.
    std::vector<Engine::Ref<Engine::GameObject>> yellowStars;
    Engine::Ref<Engine::GameObject> panel;

    /// A star button: `starsGiven` is its number of stars.
    void RateGame(int starsGiven);
    void TurnoffPanel();
};
