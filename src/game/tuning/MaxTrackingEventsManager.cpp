/*
 * Turns an event enumerator into the text name MAX receives and sends it with one parameter or
 * none. Both overloads take the name from the same switch and pass straight to the SDK, with no
 * state kept here.
 */
#include "game/tuning/MaxTrackingEventsManager.h"

#include "platform/partners/MaxSdk.h"
#include "platform/partners/Partners.h"

#include <map>
#include <string>

std::string_view ToString(MaxTrackingEventName eventName)
{
    // There is no default label, so a compiler that checks enum switches can warn when a new
    // enumerator has no case.
    switch (eventName) {
    case MaxTrackingEventName::rewarded_ad_opportunity:
        return "rewarded_ad_opportunity";
    case MaxTrackingEventName::ad_view:
        return "ad_view";
    case MaxTrackingEventName::ad_clicked:
        return "ad_clicked";
    case MaxTrackingEventName::level_start:
        return "level_start";
    case MaxTrackingEventName::level_complete:
        return "level_complete";
    case MaxTrackingEventName::virtual_resource_transaction:
        return "virtual_resource_transaction";
    case MaxTrackingEventName::tutorial_complete:
        return "tutorial_complete";
    case MaxTrackingEventName::energy_depleted:
        return "energy_depleted";
    case MaxTrackingEventName::use_prop:
        return "use_prop";
    case MaxTrackingEventName::game_shop_enter:
        return "game_shop_enter";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

void MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName eventName, std::string_view parametername,
                                             std::string_view parametervalue)
{
    const std::map<std::string, std::string> parameters{
        {std::string(parametername), std::string(parametervalue)}};
    Partners::Get<Partners::IMaxSdk>().TrackEvent(ToString(eventName), parameters);
}

void MaxTrackingEventsManager::TrackMaxEvent(MaxTrackingEventName eventName)
{
    Partners::Get<Partners::IMaxSdk>().TrackEvent(ToString(eventName), {});
}
