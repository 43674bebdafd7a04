/*
 * Builds the default set of two ad networks, pairing five new units with a network service and
 * that network's section of the configuration.
 */
#include "monetization/ads/AdNetworkController.h"
#include "monetization/ads/admob/AdNetworkAdmob.h"
#include "monetization/ads/admob/AdmobAppOpen.h"
#include "monetization/ads/admob/AdmobBanner.h"
#include "monetization/ads/admob/AdmobInterstitial.h"
#include "monetization/ads/admob/AdmobMRec.h"
#include "monetization/ads/admob/AdmobRewarded.h"
#include "monetization/ads/max/AdNetworkAppLovin.h"
#include "monetization/ads/max/ApplovinAppopen.h"
#include "monetization/ads/max/ApplovinBanner.h"
#include "monetization/ads/max/ApplovinInterstitial.h"
#include "monetization/ads/max/ApplovinMRec.h"
#include "monetization/ads/max/ApplovinRewarded.h"

namespace Monetization::Runtime::Ads {

/// MAX first, AdMob second; units in the order interstitial, rewarded, app-open, banner, MREC.
std::vector<std::shared_ptr<AdNetworkController>> DefaultAdNetworks(const Configurations::AdUnitsConfiguration& config)
{
    // The controller has to be owned by a shared_ptr: its Initialize calls weak_from_this, and
    // without an owner the SDK's completion would find nothing to lock. The units have no ids yet;
    // they get them in OnCompelete.
    auto max = std::make_shared<AdNetworkController>(
        std::vector<std::shared_ptr<AdUnit>>{std::make_shared<ApplovinInterstitial>(), std::make_shared<ApplovinRewarded>(),
                                             std::make_shared<ApplovinAppopen>(), std::make_shared<ApplovinBanner>(),
                                             std::make_shared<ApplovinMRec>()},
        std::make_shared<AdNetworkAppLovin>(), config.Applovin);
    // config.Admob is used as passed in, so AdsManager::SetUp can put the test ids there
    // beforehand.
    auto admob = std::make_shared<AdNetworkController>(
        std::vector<std::shared_ptr<AdUnit>>{std::make_shared<AdmobInterstitial>(), std::make_shared<AdmobRewarded>(),
                                             std::make_shared<AdmobAppOpen>(), std::make_shared<AdmobBanner>(),
                                             std::make_shared<AdmobMRec>()},
        std::make_shared<AdNetworkAdmob>(), config.Admob);
    return {max, admob};
}

} // namespace Monetization::Runtime::Ads
