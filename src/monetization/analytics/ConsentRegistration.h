#pragma once

namespace Monetization::Runtime::Analytics {

/// Registers the network's consent-settings service with the consent manager, which
/// applies the current consent at once and again whenever consent changes.
void RegisterFirebaseConsent();
void RegisterAdjustConsent();

} // namespace Monetization::Runtime::Analytics
