#pragma once

#include "monetization/sdk/GenericSingletonClass.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Copies the game's Firebase Remote Config values into the tuning values of GameConstants
/// and the SDK's ad switches after every completed fetch. A persistent singleton.
///
/// Only a value the server sent counts: a key the server lacks reads as 0, false or "",
/// which would stop the walk or turn the ads off, so it leaves its value as it is. A value
/// that does not read as its type, or is out of range, does the same with one warning
/// naming the key.
class FirebaseRemote : public GenericSingletonClass<FirebaseRemote>
{
public:
    /// The fastest walking-speed factor a remote value may set (the walk is tuned around 1).
    static constexpr double kMaxMoveSpeed = 10.0;

    /// "MaxAdmob_Impression" as sent; 1 sets GameConstants MaxAdmobImpression.
    int adMobImpression = 1;
    bool canShowAdsWithVersion = true;
    /// "Version_Number" as sent: the app version that "Show_Ads_With_Version" gates.
    static std::string& versionNumber();

    /// Applies the fetched values (the SDK's fetch-complete event, main thread).
    void SetRecievedData();

protected:
    void Awake() override;
};
