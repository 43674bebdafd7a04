#pragma once

#include "game/ui/CustomizationManager.h"
#include "game/ui/ModelsGuaidePanelManager.h"
#include "game/ui/NewConceptUnlock.h"
#include "game/ui/UiManager.h"

/// Grants the rewards of the UI's rewarded offers as a watched video would. No video can
/// be watched yet (the ad glue never pays), so the tests of what a reward does come here.
struct UiRewardProbe
{
    static void PerfectDress(UiManager& ui) { ui.PerfectDressRewarded(); }
    static void SpacialItem(UiManager& ui) { ui.SpacialItemRewarded(); }
    static void LikesUpgrade(UiManager& ui) { ui.LikesUpgradeRewarded(); }
    static void PrizeUpgrade(UiManager& ui) { ui.PrizeUpgradeRewarded(); }
    static void Rematch(UiManager& ui) { ui.RematchRewarded(); }
};

struct CustomizationRewardProbe
{
    using Tier = CustomizationManager::Tier;
    static void TierUnlock(CustomizationManager& m, Tier tier) { m.TierRewarded(tier); }
    static void PremiumModel(CustomizationManager& m, int btnIndex) { m.PremiumModelRewarded(btnIndex); }
    static void PremiumAnim(CustomizationManager& m, int btnIndex) { m.PremiumAnimRewarded(btnIndex); }
};

struct ConceptRewardProbe
{
    static void Reveal(NewConceptUnlock& panel) { panel.ConceptRewarded(); }
};

struct GuideRewardProbe
{
    static void Claim(ModelsGuaidePanelManager& panel) { panel.GuideClaimed(); }
};
