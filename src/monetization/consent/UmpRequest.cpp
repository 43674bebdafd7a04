/*
 * Turns the consent settings into a request for the consent SDK; GetRequestParameters builds it
 * and takes the region from GetDebugGeography.
 */
#include "monetization/consent/UmpRequest.h"

namespace Monetization::Runtime::Consent {

Partners::UmpDebugGeography GetDebugGeography(DebugGeography geography)
{
    switch (geography) {
    case DebugGeography::GDPR:
        return Partners::UmpDebugGeography::EEA;
    case DebugGeography::Other:
        return Partners::UmpDebugGeography::Other;
    case DebugGeography::Disabled:
        break;
    }
    return Partners::UmpDebugGeography::Disabled;
}

Partners::UmpRequestParameters GetRequestParameters(const ConsentConfiguration& settings)
{
    Partners::UmpRequestParameters parameters;
    // Returning here leaves the parameters as they were built, so DeviceIds in the settings have
    // no effect while Geography is Disabled.
    if (settings.Geography == DebugGeography::Disabled) return parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugSettings = Partners::UmpDebugSettings{GetDebugGeography(settings.Geography), settings.DeviceIds};
    return parameters;
}

} // namespace Monetization::Runtime::Consent
