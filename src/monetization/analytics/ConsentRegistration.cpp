#include "monetization/analytics/ConsentRegistration.h"

namespace Monetization::Runtime::Analytics {

void RegisterFirebaseConsent() {}
void RegisterAdjustConsent() {}

} // namespace Monetization::Runtime::Analytics
