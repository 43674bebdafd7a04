#pragma once

#include <functional>
#include <string_view>

namespace Monetization::Runtime::Ads {

/// The two names of the game that the ads read or call, owned here so that no SDK file
/// includes a game header: the game's interstitial network flag lives in this storage, and
/// the game binds its MAX event tracker at start-up.
class GameAdHooks
{
public:
    /// While false, interstitials may not come from MAX. True at launch. Main thread.
    static bool& CanShowMaxInter();

    using Tracker = std::function<void(std::string_view eventName, std::string_view parameterName,
                                       std::string_view parameterValue)>;
    /// Start-up: the game's tracker. Unbound, the event goes to MAX's event tracking as is.
    static void SetMaxEventTracker(Tracker tracker);
    /// Any thread: the views, clicks and opportunities of the MAX adapters.
    static void TrackMaxEvent(std::string_view eventName, std::string_view parameterName,
                              std::string_view parameterValue);
};

} // namespace Monetization::Runtime::Ads
