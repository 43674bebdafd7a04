/*
 * Ties the MREC to its panel's enabling and disabling, setting the position before asking for the
 * show.
 */
#include "game/tuning/MRECs_Ads.h"

#include "game/tuning/MyAdsManager.h"
#include "monetization/sdk/MonetizationServices.h"

void MRECs_Ads::OnEnable()
{
    auto* ads = MyAdsManager::InstanceIfAlive();
    if (!ads) return;
    ads->UpdateMrecPos(mrecPositionl);
    ads->ShowMrec();
}

void MRECs_Ads::OnDisable()
{
    MonetizationServices::Ads::HideMrec();
}
