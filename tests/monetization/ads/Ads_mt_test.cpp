// The ads manager and both adapters against the sandbox MAX and AdMob SDKs, whose
// callbacks arrive on their own threads with every fault knob on.
#include "AdsTestSupport.h"
#include "monetization/ads/AdsManager.h"
#include "platform/sandbox/SandboxAdmob.h"
#include "platform/sandbox/SandboxMaxSdk.h"
#include "support/TempDir.h"

#include <atomic>
#include <fstream>
#include <set>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Monetization::Runtime::Ads::AdsManager;
using Sandbox::AdKind;
using Sandbox::AdNetworkKnobs;

/// Every fault a real SDK is known to show, at rates high enough to meet each one often.
AdNetworkKnobs Faulty(std::uint64_t seed)
{
    AdNetworkKnobs k;
    k.seed = seed;
    k.initLatency = 0.3;
    k.latencyJitter = 0.3;
    k.rewardedCompletionRate = 0.75;
    k.autoCloseSeconds = 0.5;
    // The test ends by asking that repeated closes, repeated rewards, late rewards, missing
    // rewards and refused shows each turned up at least once over three seeds, so lowering these
    // rates can make that check fail.
    k.duplicateHiddenRate = 0.25;
    k.duplicateRewardRate = 0.25;
    k.rewardAfterHiddenRate = 0.25;
    k.noRewardRate = 0.15;
    k.alreadyShowingRate = 0.1;
    k.callbackAfterDestroyRate = 0.2;
    for (auto kind : Sandbox::kAdKinds) {
        k[kind].fillRate = 0.8;
        k[kind].loadLatency = 0.4;
        k[kind].showFailureRate = 0.1;
        k[kind].ecpmMin = 5;
        k[kind].ecpmMax = 30;
    }
    // Set after the loop, which gives every kind the same base values.
    k[AdKind::Rewarded].duration = 1.5;
    k[AdKind::Interstitial].closeDelay = 0.5;
    k[AdKind::Banner].refreshSeconds = 2;
    k[AdKind::MRec].refreshSeconds = 2;
    return k;
}

constexpr const char* kUnits = R"({
  "ShowAppopenOnLoad": true, "TestAds": false,
  "Applovin": {"AppKey": "k", "AdUnitsInfo": [
    {"AdType": "Interstitial", "AdUnitId": "max-inter"}, {"AdType": "Rewarded", "AdUnitId": "max-rewarded"},
    {"AdType": "AppOpen", "AdUnitId": "max-open"}, {"AdType": "Banner", "AdUnitId": "max-banner"},
    {"AdType": "MRec", "AdUnitId": "max-mrec"}]},
  "Admob": {"AppKey": "k", "AdUnitsInfo": [
    {"AdType": "Interstitial", "AdUnitId": "ca-app-pub-1/1"}, {"AdType": "Rewarded", "AdUnitId": "ca-app-pub-1/2"},
    {"AdType": "AppOpen", "AdUnitId": "ca-app-pub-1/3"}, {"AdType": "Banner", "AdUnitId": "ca-app-pub-1/4"},
    {"AdType": "MRec", "AdUnitId": "ca-app-pub-1/5"}]}
})";

/// Rewarded shows the sandbox went on to reward at least once: the rewards paid if every
/// completed video pays exactly once.
int RewardedShowsWithAReward(const std::vector<nlohmann::json>& entries, const std::string& show,
                             const std::string& reward)
{
    int rewarded = 0;
    // inShow stays true after the first rewarded show, so a reward that arrives late, even after a
    // show of another format, is still put down to the latest rewarded one. For show, reward,
    // reward, show the result is 1: the repeat is skipped by counted and the second show got
    // nothing.
    bool inShow = false, counted = false;
    for (const auto& entry : entries) {
        const std::string call = entry["call"];
        // The format is read only once the call name matches, since other entries need not carry
        // that argument.
        if (call == show && entry["args"]["format"] == "Rewarded") {
            inShow = true;
            counted = false;
        } else if (call == reward && inShow && !counted) {
            counted = true;
            ++rewarded;
        }
    }
    return rewarded;
}

} // namespace

TEST(AdsThreads, LoadsAndShowsWithCallbacksOnTheSdkThreadsPayEachCompletedVideoOnceOnTheMainThread)
{
    // Collected over all seeds and checked after the loop, because a single run may miss a kind.
    std::set<std::string> faults;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TestSupport::TempDir content;
        std::filesystem::create_directories(content / "Resources/Configurations");
        // The temporary stream closes at the end of the statement, so the settings are fully
        // written before the application starts on this directory.
        std::ofstream(content / "Resources/Configurations/AdUnitsSettings.json") << kUnits;
        Engine::Application::Options options;
        options.contentDir = content.Path();
        AdsTest::AdsApp ads(options);
        Sandbox::SandboxMaxSdk::Options maxOptions;
        maxOptions.knobs = Faulty(seed);
        auto max = std::make_shared<Sandbox::SandboxMaxSdk>(maxOptions);
        // Offset so the two SDKs do not share a seed: run 1 uses 1 for MAX and 101 for AdMob.
        auto admob = std::make_shared<Sandbox::SandboxAdmob>(Faulty(seed + 100));
        Partners::Install<Partners::IMaxSdk>(max);
        Partners::Install<Partners::IGoogleMobileAds>(admob);

        const auto mainThread = std::this_thread::get_id();
        // Atomic because the failure it looks for is an increment made from another thread.
        std::atomic<int> offMain = 0;
        std::vector<int> paidPerShow;
        int closes = 0;

        AdsManager::Initialize();
        AdsManager::ShowBanner();
        AdsManager::ShowMRec();
        // Of the 60 rounds, the 20 divisible by 3 show an interstitial and the other 40 ask for a
        // rewarded video. An app-open ad is added in rounds 7, 14, 28, 35, 49 and 56.
        for (int round = 0; round < 60; ++round) {
            ads.app.RunFor(1.5);
            if (round % 3 == 0) {
                AdsManager::ResetInterstitialTime();
                AdsManager::ShowInterstitial("round", [&] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    ++closes;
                });
                continue;
            }
            if (round % 7 == 0) AdsManager::ShowAppOpen();
            // The callback keeps an index rather than a reference, as later push_backs may move
            // the vector's storage. The slot exists before the show, so even an immediate reward
            // has a place to land.
            const std::size_t show = paidPerShow.size();
            paidPerShow.push_back(0);
            AdsManager::ShowRewarded("round", [&, show] {
                if (std::this_thread::get_id() != mainThread) ++offMain;
                ++paidPerShow[show];
            });
        }
        // Leaves time for the last videos and their late callbacks to arrive before anything is
        // counted.
        ads.app.RunFor(10);

        for (const char* sdk : {"MAX", "AdMob"})
            for (const auto& entry : ads.app.Journal().Calls(sdk, "fault")) faults.insert(entry["args"]["kind"]);
        EXPECT_EQ(offMain.load(), 0);
        int paid = 0;
        for (std::size_t i = 0; i < paidPerShow.size(); ++i) {
            // Zero is allowed, since a show can be refused, fail or end without a reward.
            EXPECT_LE(paidPerShow[i], 1) << "show " << i;
            paid += paidPerShow[i];
        }
        const auto& journal = ads.app.Journal();
        const int expected = RewardedShowsWithAReward(journal.Entries("MAX"), "showAd", "onAdReceivedReward") +
                             RewardedShowsWithAReward(journal.Entries("AdMob"), "show", "userEarnedReward");
        // Comparing with the journal also catches a lost reward, which the limit of one per show
        // would let through.
        EXPECT_EQ(paid, expected);
        EXPECT_GT(paid, 0) << "some videos were watched to the end";
        EXPECT_GT(closes, 0);

        // Every paid impression reached analytics with the value the sandbox paid.
        double sandboxRevenue = 0;
        std::size_t impressions = 0;
        for (const auto& entry : journal.Calls("MAX", "onAdRevenuePaid")) {
            sandboxRevenue += entry["args"]["revenue"].get<double>();
            ++impressions;
        }
        for (const auto& entry : journal.Calls("AdMob", "adPaid")) {
            // AdMob's amounts are in millionths and MAX's are not, so 12300 here adds 0.0123.
            sandboxRevenue += static_cast<double>(entry["args"]["valueMicros"].get<std::int64_t>()) / 1e6;
            ++impressions;
        }
        const auto records = ads.Revenue();
        double reported = 0;
        for (const auto& record : records) reported += record.Revenue;
        // Checked apart from the sum, since a missing record worth nothing would not change the
        // total.
        EXPECT_EQ(records.size(), impressions);
        // The two totals may add the same doubles in a different order, so tiny rounding
        // differences are accepted.
        EXPECT_NEAR(reported, sandboxRevenue, 1e-9);
        EXPECT_GT(impressions, 0u);
    }
    for (const char* kind : {"alreadyShowing", "noReward", "duplicateReward", "duplicateHidden", "rewardAfterHidden"})
        EXPECT_TRUE(faults.count(kind)) << kind << " never happened: the runs prove nothing about it";
}
