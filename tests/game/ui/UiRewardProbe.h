#pragma once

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
