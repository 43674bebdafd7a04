#pragma once

#include "monetization/sdk/AdUnitsConfiguration.h"
#include "platform/partners/GoogleMobileAds.h"

#include <optional>
#include <string>

namespace Monetization::Runtime::Sdk {

/// The SDK's platform flags and small platform utilities.
class MonetizationConstants
{
public:
    /// Verbose logging of the partner SDKs and the engine: always in the editor; on a device
    /// once the hidden switch has stored the integer 1 under "UseLogs".
    static bool UseLogs();
    /// The hidden switch: tells the user, stores "UseLogs" and flushes the store at once.
    static void EnableLogs();
    /// The device's advertising id from the SDK's Android library; nothing when the bridge
    /// or the Java side fails.
    static std::optional<std::string> GetAdvertisingID();
    /// Every AdMob request: "npa" is "0" with personalised ads consented, "1" without.
    static Partners::AdmobAdRequest CreateAdRequest();
    /// The sample AdMob units used in test mode; there is no app-open sample, so no AdMob
    /// app-open ad loads in test mode.
    static Configurations::AdNetworkInfo GetAdmobTestAds();
};

} // namespace Monetization::Runtime::Sdk
