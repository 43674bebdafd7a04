#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Monetization::Runtime::Consent {

/// The IAB TCF purposes personalised ads need: 1, 2, 3, 4, 7, 9 and 10 (zero-based positions
/// in "IABTCF_PurposeConsents").
inline constexpr int kPersonalizedAdsPurposes[] = {0, 1, 2, 3, 6, 8, 9};

/// False when the lengths differ, else whether every character matches.
bool CompareStringWithChars(std::string_view consent, std::string_view acquired);

/// Whether a purposes string grants every purpose personalised ads need. A missing, empty
/// or shorter than ten characters string grants nothing; only the characters at the needed
/// positions count, and anything there but '1' (another digit, a NUL, any byte) refuses.
bool GrantsPersonalizedAds(std::optional<std::string_view> purposeConsents);

/// The TCF values as the consent SDK left them in the application's store: a missing
/// string as none, a missing or non-integer gdprApplies as 0.
struct TcfValues
{
    std::optional<std::string> purposeConsents;
    int gdprApplies = 0;

    static TcfValues Read();
};

/// Re-reads the TCF values and recomputes `ConsentEuropeanArea` and `PersonalizedAds`,
/// logging "PurposeConsents = ..., gdprApplies = ...". Main thread (it writes the store).
void UpdateAdServingMode();

} // namespace Monetization::Runtime::Consent
