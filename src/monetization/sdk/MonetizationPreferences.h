#pragma once

#include "monetization/sdk/Preferences.h"

/// Every value the SDK keeps on the device, declared once with its key and default. The
/// keys are part of the device data and never change; the four network switches carry no
/// SDK prefix.
struct MonetizationPreferences
{
    template <class T> using Preferences = Monetization::Runtime::Preferences<T>;

    static inline const Preferences<bool> PrivacyPolicy{"VornPrefs_PrivacyPolicy", false};
    static inline const Preferences<bool> ConsentEuropeanArea{"VornPrefs_ConsentEuropeanArea", false};
    static inline const Preferences<int> SessionCount{"VornPrefs_SessionCount", 0};
    static inline const Preferences<bool> CanShowMaxAds{"CanShowMaxAds", true};
    static inline const Preferences<bool> CanShowMaxAppopen{"CanShowMaxAppopen", true};
    static inline const Preferences<bool> CanShowAdmobeAds{"CanShowAdmobeAds", true};
    static inline const Preferences<bool> CanShowAdmobeAppopen{"CanShowAdmobeAppopen", true};
    static inline const Preferences<bool> HasUserConsent_UMP{"VornPrefs_HasUserConsent_UMP", false};
    static inline const Preferences<bool> PersonalizedAds{"VornPrefs_PersonalizedAds", true};
};
