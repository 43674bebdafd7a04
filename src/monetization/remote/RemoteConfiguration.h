#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Monetization::Runtime::Remote {

/// The SDK's remotely tunable ad settings; its JSON form is the remote value "AdsSettings".
struct RemoteConfiguration
{
    bool ShowInternetPopup = true;
    bool UseAdmobCollapsible = true;
    bool DelayInterstitialOnRewardedAd = true;
    bool DisableMaxOn2GBDevices = true;
    int NextInterstitialDelay = 10;

    /// Overlays an "AdsSettings" text on the record: fields present with the right type
    /// replace their values, missing ones keep theirs. A text that is empty, not JSON or
    /// not an object changes nothing; a field of the wrong type (or an integer out of
    /// range) keeps its value. Each problem is one line in `problems`, naming the field.
    /// False when anything was refused.
    bool Apply(std::string_view json, std::vector<std::string>& problems);

    /// The record as its "AdsSettings" text.
    std::string ToJson() const;
};

/// An "AdsSettings" text as the object the status event carries: nothing (and the reason
/// in `error`) when it is empty, not JSON, not an object or nested unreasonably deep.
std::optional<nlohmann::ordered_json> ParseSettingsObject(std::string_view json, std::string& error);

} // namespace Monetization::Runtime::Remote
