#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class Button;
class ParticleSystem;
class Text;
class Transform;
} // namespace Engine

/// The customization screen's controller, in the "Customization" scene that
/// UiManager::OpenCustomization loads over the gameplay scene. The player picks the model
/// that walks the catwalk and the preview's animation, and unlocks locked ones by rewarded
/// videos: the basic (0 to 3) and star (4 to 7) tiers one random entry per video through a
/// shared button, the premium entries by counting down their own videos.
///
/// Every change goes to the in-memory record only; the game's next save writes it.
/// Buttons by index carry their lock mark as child 1 and their selection mark as child 2.
/// An array entry left empty by the scene is an entry the screen does not offer.
class CustomizationManager : public Engine::Component
{
public:
    Engine::Ref<Engine::ParticleSystem> selectionVFX;
    /// The preview models by model index; exactly one is shown.
    std::vector<Engine::Ref<Engine::GameObject>> basicModles;
    /// Model buttons by model index (the premium models' buttons included).
    std::vector<Engine::Ref<Engine::GameObject>> selectionBtns;
    std::vector<Engine::Ref<Engine::GameObject>> modelPanels;
    std::vector<Engine::Ref<Engine::GameObject>> panelBtns;
    Engine::Ref<Engine::GameObject> basicAdBtn;
    Engine::Ref<Engine::GameObject> starAdBtn;
    /// The premium model buttons, by premium index 0 to 3.
    std::vector<Engine::Ref<Engine::GameObject>> premiumSelectionBtn;
    std::vector<Engine::Ref<Engine::GameObject>> premiumAdsBtn;
    std::vector<Engine::Ref<Engine::Text>> premiumAdsCountText;
    /// The model index each premium button selects.
    std::vector<int> premiumModelIndex;
    int curActiveModel = 0;
    int curPanel = 0;
    Engine::Ref<Engine::Animator> tAnimator;
    std::vector<std::string> basicAnimationsNames;
    std::vector<Engine::Ref<Engine::GameObject>> animationBtns;
    std::vector<Engine::Ref<Engine::GameObject>> animationsPanels;
    std::vector<Engine::Ref<Engine::GameObject>> anim_panelBtns;
    /// May be absent.
    Engine::Ref<Engine::GameObject> basicAnimAdBtn;
    Engine::Ref<Engine::GameObject> starAnimAdBtn;
    /// By animation index; entries the scene leaves empty have no premium counter shown.
    std::vector<Engine::Ref<Engine::GameObject>> premiumAnimSelectionBtn;
    std::vector<Engine::Ref<Engine::GameObject>> premiumAnimAdsBtn;
    std::vector<Engine::Ref<Engine::Text>> premiumAnimAdsCountText;
    int curActiveAnim = 0;
    int curPanel_anim = 0;

    static constexpr float kRetrySeconds = 0.1f;
    static constexpr float kTabSeconds = 0.15f;
    static constexpr float kTabScale = 1.12f;
    static constexpr const char* kHiState = "Armature_hi_start";

    void selectModelPane(int index);
    void selectAnimPane(int index);
    void SelectModle(int index);
    void SelectAnim(int index);
    void ModleSelectionBtnClick();
    void AnimationSelectionBtnClicked();
    void UnlockBasic_Ads();
    void UnlockStar_Ads();
    void UnlockBasicAnim_Ads();
    void UnlockStarAnim_Ads();
    void UnlockPremiumModle_Ads(int btnIndex);
    void UnlockPremiumAnim_Ads(int btnIndex);
    void ExitCustomization();

    void InitCustomizations();
    void InitAnimCustomizations();
    void UpdatePremiumBtnUi(int i);
    void UpdatePremiumAnimBtnUi(int i);

    /// A tier of the random unlock.
    enum class Tier
    {
        BasicModel,
        StarModel,
        BasicAnim,
        StarAnim,
    };

protected:
    void OnEnable() override;

private:
    friend struct CustomizationRewardProbe;

    /// What each rewarded button grants once its video has been watched.
    void TierRewarded(Tier tier);
    void PremiumModelRewarded(int btnIndex);
    void PremiumAnimRewarded(int btnIndex);
    /// Asks the ad glue for a rewarded video; `onReward` runs only if this screen is still
    /// there when the reward arrives. Nothing happens without the glue.
    void AskForReward(std::function<void(CustomizationManager&)> onReward);

    bool IsUnlocked(Tier tier, int index) const;
    void InitTier(Tier tier);
    bool TierHasLocked(Tier tier) const;
    Engine::Routine RandomUnlock(Tier tier);
    void SwitchPage(std::vector<Engine::Ref<Engine::GameObject>>& pages,
                    std::vector<Engine::Ref<Engine::GameObject>>& tabs, int& current, int index);
};
