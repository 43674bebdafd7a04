#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <vector>

namespace Engine {
class Animator;
class GameObject;
class Text;
} // namespace Engine

/// The controller of the ranking event scene "Event": a ladder of opponents ranked by
/// stars, on which the player's marker climbs by the stars won since the last visit.
class SuperLevelVCManager : public Engine::Component
{
public:
    /// True when the event scene was opened by the player's event button. False at launch.
    static bool& manuallyEnterace();
    /// The controller of the event scene on show, or null.
    static SuperLevelVCManager* Instance();

    Engine::Ref<Engine::GameObject> playerCrown;
    Engine::Ref<Engine::GameObject> trackCrown;
    /// Leaves the scene; shown 5 s after start.
    Engine::Ref<Engine::GameObject> newBattleBtn;
    /// The stars won since the last visit.
    Engine::Ref<Engine::GameObject> stars;
    /// The ladder steps, fewest stars first; child 0 of child 0 of each carries its star count.
    std::vector<Engine::Ref<Engine::GameObject>> lastRamp;
    Engine::Ref<Engine::GameObject> crownPosition;
    /// Rank labels, one per step; label 0 keeps its own text.
    std::vector<Engine::Ref<Engine::Text>> stepValues;
    int _1stStepValue = 441;
    Engine::Ref<Engine::Text> playerStarsText;
    /// One per step, ascending; raised by 250 per pass of the ladder at every visit.
    std::vector<int> opponentsStarsCount;
    /// The player's marker; its child 1 carries a particle effect.
    Engine::Ref<Engine::GameObject> player;
    std::vector<Engine::Vec2> path;
    Engine::Ref<Engine::Animator> animator;
    int indexCount = 23;
    int temp1stValue = 451;

    /// Adds the stars won since the last visit and starts the climb; once per visit.
    void MoveToTargetPoint();
    void MovePlayer();
    void ActivateBtn();
    /// Leaves for "Gameplay"; an interstitial first when the scene was opened by hand.
    void NextLevel();

    /// The marker has arrived, or the player left before it: this visit's climb is applied.
    bool settled() const { return settled_; }

    /// The first rank label for this many passes of the ladder; never below 1.
    static int RankBase(int firstStepValue, int passes);

protected:
    void Start() override;

private:
    Engine::Routine Climb();
    /// The saved progress of the climb, applied once: on arrival, or on leaving before it.
    void Settle();
    int Steps() const { return static_cast<int>(lastRamp.size()); }
    int Entries() const { return static_cast<int>(opponentsStarsCount.size()); }
    Engine::Vec2 StepPosition(int step) const;
    void PlayParticles();

    bool moved_ = false;
    bool settled_ = false;
    bool leaving_ = false;
};
