#pragma once

#include "monetization/consent/ConsentTypes.h"
#include "platform/partners/Ump.h"

namespace Monetization::Runtime::Consent {

/// GDPR gives the consent SDK's EEA geography, Other its geography for other regions,
/// anything else leaves it disabled.
Partners::UmpDebugGeography GetDebugGeography(DebugGeography geography);

/// Debug mode (a geography other than Disabled) attaches the debug geography and the test
/// devices and says the user is not under the age of consent; otherwise an empty request.
Partners::UmpRequestParameters GetRequestParameters(const ConsentConfiguration& settings);

} // namespace Monetization::Runtime::Consent
