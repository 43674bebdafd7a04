#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

class BettalEndingManager;
namespace Engine {
class Text;
}

/// The victory panel: a swinging pointer sets a coin multiplier that the player claims
/// with a rewarded video, or the player takes the plain reward. Each win pays once.
class WinMultiplier : public Engine::Component
{
public:
    /// Coins added to every win per prize level.
    static constexpr int kPrizePerLevel = 20;
    static constexpr float kRewardedNextDelay = 2.0f;
    static constexpr float kPlainNextDelay = 0.25f;
    static constexpr float kRefreshDelay = 2.0f;

    /// The current coin multiplier, set by the pointer.
    float multiplyVal = 3;
    /// True once the player has pressed a claim button; the pointer stands still.
    bool m_stop = false;
    /// True once a reward has been paid.
    bool once = false;
    /// Given to the multiplied-coins text every frame while not stopped.
    Engine::Color textColor{1, 1, 1, 1};
    /// The level's coin reward.
    Engine::Ref<Engine::Text> levelScoreText;
    /// The multiplied reward under the pointer.
    Engine::Ref<Engine::Text> multiplyCoinsText;
    /// The likes-counting ending that takes over once the coins are collected; with none,
    /// the panel hands over to the concept panel or the next level itself.
    Engine::Ref<BettalEndingManager> ending;

    void Refresh();
    /// The multiply button: asks for the rewarded video.
    void GetRewardedCoins();
    /// The reward of the multiply button's video. Pays nothing once a reward was paid.
    void RewardedCoinsRecieved();
    /// The plain claim button.
    void GetCoins();
    void Next();
    void StopPointer();
    void WatchVideo(int val);

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    /// `score` += coins + the prize of the prize level; shown on the UI's coin label.
    void Pay(int coins);
};
