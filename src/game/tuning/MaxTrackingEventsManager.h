#pragma once

#include <string_view>

/// The events the game reports to MAX's event tracking; each member's name is the event
/// name sent.
enum class MaxTrackingEventName
{
    rewarded_ad_opportunity,
    ad_view,
    ad_clicked,
    level_start,
    level_complete,
    virtual_resource_transaction,
    tutorial_complete,
    energy_depleted,
    use_prop,
    game_shop_enter,
};

/// The event name sent for `eventName`.
std::string_view ToString(MaxTrackingEventName eventName);

/// Reports game and ad events to MAX's event tracking.
class MaxTrackingEventsManager
{
public:
    /// Sends the event with one parameter, for example level_start with "LevelNo" = "0".
    static void TrackMaxEvent(MaxTrackingEventName eventName, std::string_view parametername,
                              std::string_view parametervalue);
    /// Sends the event with no parameters.
    static void TrackMaxEvent(MaxTrackingEventName eventName);
};
