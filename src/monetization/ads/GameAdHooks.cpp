/*
 * Keeps the game's MAX interstitial flag and its event tracker in the application context, and
 * sends a tracked event to the bound tracker or, without one, to the MAX SDK. The tracker sits
 * behind a mutex because events may come from other threads; the flag is handed out as a plain
 * reference without a lock.
 */
#include "monetization/ads/GameAdHooks.h"

#include "platform/engine/Application.h"
#include "platform/partners/MaxSdk.h"

#include <map>
#include <mutex>
#include <string>

namespace Monetization::Runtime::Ads {

namespace {
struct State
{
    bool canShowMaxInter = true;
    std::mutex trackerMutex;
    std::shared_ptr<const GameAdHooks::Tracker> tracker;
};
State& Current()
{
    return Engine::Application::Current().Context<State>();
}
} // namespace

bool& GameAdHooks::CanShowMaxInter()
{
    return Current().canShowMaxInter;
}

void GameAdHooks::SetMaxEventTracker(Tracker tracker)
{
    auto& state = Current();
    std::lock_guard lock(state.trackerMutex);
    // An empty function is stored as null, so passing one unbinds the tracker.
    state.tracker = tracker ? std::make_shared<const Tracker>(std::move(tracker)) : nullptr;
}

void GameAdHooks::TrackMaxEvent(std::string_view eventName, std::string_view parameterName,
                                std::string_view parameterValue)
{
    auto& state = Current();
    std::shared_ptr<const Tracker> tracker;
    {
        // Only the pointer is copied under the lock. The tracker runs after the release, so it may
        // call back into this class, and the copy keeps it alive if another thread replaces it
        // meanwhile.
        std::lock_guard lock(state.trackerMutex);
        tracker = state.tracker;
    }
    if (tracker) {
        (*tracker)(eventName, parameterName, parameterValue);
        return;
    }
    Partners::Get<Partners::IMaxSdk>().TrackEvent(
        eventName, std::map<std::string, std::string>{{std::string(parameterName), std::string(parameterValue)}});
}

} // namespace Monetization::Runtime::Ads
