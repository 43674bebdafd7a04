/*
 * Routes events and ad revenue from one static entry point to the registered analytics networks.
 * Networks sit in three lists by role, kept in a state object that belongs to the current
 * application and guarded by one mutex. Lists are never edited in place: registering or disposing
 * installs a new one, so a call can take a snapshot under the lock and run the networks without
 * holding it. Creation has to come before initialisation, which walks only the networks registered
 * by then.
 */
#include "monetization/analytics/AnalyticsManager.h"

#include "monetization/analytics/AdjustAnalyticsNetwork.h"
#include "monetization/analytics/AppMetricaAnalyticsNetwork.h"
#include "monetization/analytics/FirebaseAnalyticsNetwork.h"
#include "monetization/analytics/FirebaseTaichiCampaign.h"
#include "monetization/sdk/Message.h"
#include "monetization/sdk/TypeName.h"
#include "platform/engine/Application.h"

#include <fmt/format.h>

namespace Monetization::Runtime::Analytics {

using Logger::Message;
using Logger::Tag;

namespace {
// Gives an empty list instead of a null pointer, so the walks and Append can dereference a list
// without checking it.
template <class T> std::shared_ptr<const std::vector<std::shared_ptr<T>>> EmptyList()
{
    auto list = std::make_shared<std::vector<std::shared_ptr<T>>>();
    list->reserve(4);
    return list;
}

/// Calls `call` on each network; one that throws is logged and the walk goes on.
template <class T, class Call> void FanOut(const std::vector<std::shared_ptr<T>>& networks, std::string_view what, Call call)
{
    for (const auto& network : networks) {
        try {
            call(*network);
        } catch (const std::exception& e) {
            // typeid on the dereferenced pointer gives the dynamic type, so the log names the
            // concrete network and not its interface.
            Message::LogError(Tag::SDK, fmt::format("{} failed in {}: {}",
                                                    Utilities::QualifiedTypeName(typeid(*network)), what, e.what()));
        }
    }
}

// Copy on write: the current list is copied, extended and swapped in under the lock. A walk that
// holds the old list goes on over it and does not see the new network. A null network is ignored,
// so list entries are never null; duplicates are not filtered.
template <class T>
void Append(std::mutex& mutex, std::shared_ptr<const std::vector<std::shared_ptr<T>>>& list, std::shared_ptr<T> network)
{
    if (!network) return;
    std::lock_guard lock(mutex);
    auto next = std::make_shared<std::vector<std::shared_ptr<T>>>(*list);
    next->push_back(std::move(network));
    list = std::move(next);
}
} // namespace

AnalyticsManager::State::State()
{
    lists = {EmptyList<IAnalyticsInitialization>(), EmptyList<IAnalyticsEventsService>(),
             EmptyList<IAnalyticsAdRevenueService>()};
}

AnalyticsManager::State& AnalyticsManager::Current()
{
    return Engine::Application::Current().Context<State>();
}

AnalyticsManager::Lists AnalyticsManager::Snapshot()
{
    auto& state = Current();
    // Held only while three shared pointers are copied, so networks are never called under this
    // lock.
    std::lock_guard lock(state.mutex);
    return state.lists;
}

AnalyticsManager::RevenueEvent& AnalyticsManager::OnAdRevenuePaidEvent() { return Current().onAdRevenuePaid; }

void AnalyticsManager::AddInitializable(std::shared_ptr<IAnalyticsInitialization> network)
{
    auto& state = Current();
    Append(state.mutex, state.lists.initializable, std::move(network));
}

void AnalyticsManager::AddEvents(std::shared_ptr<IAnalyticsEventsService> network)
{
    auto& state = Current();
    Append(state.mutex, state.lists.events, std::move(network));
}

void AnalyticsManager::AddRevenue(std::shared_ptr<IAnalyticsAdRevenueService> network)
{
    auto& state = Current();
    Append(state.mutex, state.lists.revenue, std::move(network));
}

// The order of the Add calls is the order in which networks are called. AppMetrica is left out of
// the initialisable list because its constructor already activates it, so it starts here and not
// in Initialize. Calling this twice would register a second set and report everything twice.
void AnalyticsManager::Create()
{
    auto firebase = std::make_shared<FirebaseAnalyticsNetwork>();
    auto taichi = std::make_shared<FirebaseTaichiCampaign>();
    auto adjust = std::make_shared<AdjustAnalyticsNetwork>();
    auto appMetrica = std::make_shared<AppMetricaAnalyticsNetwork>();
    AddInitializable(firebase);
    AddInitializable(adjust);
    AddEvents(appMetrica);
    AddEvents(firebase);
    AddRevenue(firebase);
    AddRevenue(taichi);
    AddRevenue(adjust);
    AddRevenue(appMetrica);
}

void AnalyticsManager::Initialize()
{
    {
        // The flag is tested and set under one lock, so only one caller goes on. The scope ends
        // before the networks run, because a network calling back into the manager would lock the
        // same non-recursive mutex again.
        auto& state = Current();
        std::lock_guard lock(state.mutex);
        if (state.initialized) {
            Message::LogWarning(Tag::SDK, "Analytics Manager is already initialized; ignoring the second call.");
            return;
        }
        state.initialized = true;
    }
    Message::Log(Tag::SDK, "Initializing Analytics Manager...");
    FanOut(*Snapshot().initializable, "Initialize", [](IAnalyticsInitialization& n) { n.Initialize(); });
}

void AnalyticsManager::SendEvent(std::string_view eventName)
{
    FanOut(*Snapshot().events, "SendEvent", [&](IAnalyticsEventsService& n) { n.SendEvent(eventName); });
}

void AnalyticsManager::SendEvent(std::string_view eventName, const AnalyticsParameters& parameters)
{
    // An empty object is not null and still takes the form with parameters.
    if (parameters.is_null()) {
        SendEvent(eventName);
        return;
    }
    FanOut(*Snapshot().events, "SendEvent", [&](IAnalyticsEventsService& n) { n.SendEvent(eventName, parameters); });
}

void AnalyticsManager::SendAppMetricaEvent(std::string_view eventName, std::span<const std::string> parameters)
{
    for (const auto& network : *Snapshot().events)
        if (auto* metrica = dynamic_cast<AppMetricaAnalyticsNetwork*>(network.get())) {
            // The one-element list is there to reuse FanOut's exception logging. The lambda
            // ignores its argument because the overload taking words exists only on the concrete
            // type held in metrica.
            FanOut(std::vector{network}, "SendAppMetricaEvent", [&](IAnalyticsEventsService&) {
                metrica->SendEvent(eventName, parameters);
            });
            // Stops at the first AppMetrica network, so a second one would get nothing. Without
            // any, the event is dropped silently.
            return;
        }
}

// Same lookup as the overload above, but the text is handed over as given, without being parsed or
// checked here.
void AnalyticsManager::SendAppMetricaEvent(std::string_view eventName, std::string_view json)
{
    for (const auto& network : *Snapshot().events)
        if (auto* metrica = dynamic_cast<AppMetricaAnalyticsNetwork*>(network.get())) {
            FanOut(std::vector{network}, "SendAppMetricaEvent", [&](IAnalyticsEventsService&) {
                metrica->SendEvent(eventName, json);
            });
            return;
        }
}

void AnalyticsManager::ReportAdRevenue(const Ads::AdRevenueInfo& adRevenueInfo)
{
    FanOut(*Snapshot().revenue, "ReportAdRevenue", [&](IAnalyticsAdRevenueService& n) {
        const Ads::AdRevenueInfo copy = adRevenueInfo; // each receiver gets its own
        n.ReportAdRevenue(copy);
    });
    // Subscribers are told even when the revenue list is empty. A handler's exception goes to the
    // logging callback.
    auto& event = OnAdRevenuePaidEvent();
    if (!event.HasHandlers()) return;
    event.Raise([](const std::exception& e) { Message::LogException(Tag::SDK, e); }, adRevenueInfo);
}

// Resets the lists only. The initialized flag stays set, so a later Initialize just warns, and
// revenue subscribers stay attached. A network lives on while a snapshot or another owner still
// holds it.
void AnalyticsManager::Dispose()
{
    auto& state = Current();
    std::lock_guard lock(state.mutex);
    state.lists = {EmptyList<IAnalyticsInitialization>(), EmptyList<IAnalyticsEventsService>(),
                   EmptyList<IAnalyticsAdRevenueService>()};
}

} // namespace Monetization::Runtime::Analytics
