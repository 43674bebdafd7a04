#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <string>
#include <vector>

namespace Engine {
class Image;
}

/// The finishing-move choice of a won fight, in slow motion. Locked moves are unlocked by
/// a rewarded video; when the countdown runs out, move 0 is played.
class FinalActionPanel : public Engine::Component
{
public:
    static constexpr int kMoveCount = 4;
    static constexpr float kSlowTimeScale = 0.25f;
    /// Real seconds before the countdown bar starts to fall.
    static constexpr float kCountdownStartDelay = 0.5f;
    /// The bar falls by kCountdownStep every kCountdownTick seconds of game time.
    static constexpr float kCountdownTick = 0.01f;
    static constexpr float kCountdownStep = 0.01f;

    /// Countdown bar, fill 1 to 0.
    Engine::Ref<Engine::Image> selectionPanelFillBar;
    /// The panel's body, hidden when the countdown runs out.
    Engine::Ref<Engine::GameObject> actionPanel;
    /// The button image of each move, 0 to 3.
    std::vector<Engine::Ref<Engine::Image>> actionButtons;
    /// Button sprites of an unlocked and of a locked move.
    std::string applyBtn;
    std::string UnlockBtn;

    /// A move's button (and the countdown, with 0): plays the move when it is unlocked,
    /// otherwise asks for the rewarded video that unlocks it.
    void ApplyAction(int animationIndex);
    /// The reward of a locked move's video: the move is unlocked and, while the panel is
    /// still up, played.
    void ActionUnlockRewarded(int animationIndex);
    /// Move 0 is the countdown's fallback and is always playable, whatever the save says.
    static bool IsUnlocked(int animationIndex);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine Countdown();
    void PlayAction(int animationIndex);
    void RestoreTime();

    bool slowedTime_ = false;
};
