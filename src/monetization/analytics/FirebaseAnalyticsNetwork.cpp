#include "monetization/analytics/FirebaseAnalyticsNetwork.h"

#include "monetization/analytics/AnalyticsJson.h"
#include "monetization/analytics/ConsentRegistration.h"
#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"

#include <fmt/format.h>
#include <limits>

namespace Monetization::Runtime::Analytics {

using Logger::Message;
using Logger::Tag;

namespace {
constexpr std::string_view kAdImpression = "ad_impression";
constexpr std::string_view kErrorCodesAddress = "https://firebase.google.com/docs/analytics/errors";
} // namespace

FirebaseAnalyticsNetwork::Dependencies& FirebaseAnalyticsNetwork::Shared()
{
    return Engine::Application::Current().Context<Dependencies>();
}

bool FirebaseAnalyticsNetwork::DependenciesAvailable()
{
    auto& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.available;
}

void FirebaseAnalyticsNetwork::CheckAndFixDependenciesAsync(std::function<void()> onComplete)
{
    {
        auto& shared = Shared();
        std::lock_guard lock(shared.mutex);
        shared.available = false;
    }
    Message::Log(Tag::Firebase, "CheckAndFixDependenciesAsync");
    Partners::Get<Partners::IFirebaseApp>().CheckAndFixDependenciesAsync(
        [onComplete = std::move(onComplete)](Partners::FirebaseDependencyStatus status) {
            Message::Log(Tag::Firebase, fmt::format("DependencyStatus: {}", Partners::ToString(status)));
            if (status != Partners::FirebaseDependencyStatus::Available) return;
            std::vector<std::weak_ptr<FirebaseAnalyticsNetwork>> waiting;
            {
                auto& shared = Shared();
                std::lock_guard lock(shared.mutex);
                shared.available = true;
                waiting.swap(shared.waiting);
            }
            if (onComplete) {
                try {
                    onComplete();
                } catch (const std::exception& e) {
                    Message::LogException(Tag::Firebase, e);
                }
            }
            for (const auto& weak : waiting)
                if (auto network = weak.lock()) network->Initialize();
        });
}

void FirebaseAnalyticsNetwork::Initialize()
{
    if (IsInitialized()) return;
    {
        auto& shared = Shared();
        std::lock_guard lock(shared.mutex);
        if (!shared.available) {
            // The check has not reported yet (or failed): start when it reports Available.
            shared.waiting.push_back(weak_from_this());
            Message::LogWarning(Tag::Firebase, "Dependencies not available yet; analytics starts once they are");
            return;
        }
    }
    isInitialized_ = true;
    Partners::Get<Partners::IFirebaseAnalytics>().SetAnalyticsCollectionEnabled(true);
    RegisterFirebaseConsent();
    Message::Log(Tag::Firebase, "Analytics collection enabled");

    std::vector<FirebaseEvent> cached;
    std::size_t dropped;
    {
        std::lock_guard lock(mutex_);
        cached.swap(cacheEvents_);
        cacheEvents_.shrink_to_fit();
        dropped = droppedEvents_;
    }
    for (const auto& event : cached) {
        Message::Log(Tag::Firebase, "Sending cached event '" + event.name + "'");
        SendEvent(event.name, event.parameters);
    }
    if (dropped > 0)
        Message::LogWarning(Tag::Firebase, fmt::format("{} events sent before initialisation were dropped", dropped));
}

void FirebaseAnalyticsNetwork::SendEvent(std::string_view name)
{
    SendEvent(name, nullptr);
}

void FirebaseAnalyticsNetwork::SendEvent(std::string_view name, const AnalyticsParameters& parameters)
{
    if (name == kAdImpression) return; // logged by ReportAdRevenue only
    if (IsInitialized()) {
        Send(name, parameters);
        return;
    }
    std::lock_guard lock(mutex_);
    if (IsInitialized()) {
        // Initialised while we waited for the lock; its flush has taken the cache.
    } else if (cacheEvents_.size() < kMaxCachedEvents) {
        Message::Log(Tag::Firebase, fmt::format("Cached event '{}'", name));
        cacheEvents_.push_back({std::string(name), parameters});
        return;
    } else {
        if (droppedEvents_++ == 0)
            Message::LogWarning(Tag::Firebase, fmt::format("Event cache is full ({} events); dropping '{}' and later events "
                                                           "until Firebase is initialised",
                                                           kMaxCachedEvents, name));
        return;
    }
    Send(name, parameters);
}

void FirebaseAnalyticsNetwork::Send(std::string_view name, const AnalyticsParameters& parameters)
{
    auto& firebase = Partners::Get<Partners::IFirebaseAnalytics>();
    auto converted = ConvertToFirebaseParameters(parameters);
    if (converted.empty())
        firebase.LogEvent(name);
    else
        firebase.LogEvent(name, converted);
}

std::vector<Partners::FirebaseParameter>
FirebaseAnalyticsNetwork::ConvertToFirebaseParameters(const AnalyticsParameters& parameters)
{
    std::vector<Partners::FirebaseParameter> fbParams;
    if (!parameters.is_object()) return fbParams;
    fbParams.reserve(parameters.size());
    for (const auto& [name, value] : parameters.items()) {
        switch (value.type()) {
        case AnalyticsParameters::value_t::null:
        case AnalyticsParameters::value_t::object:
            Message::LogWarning(Tag::Firebase, "Parameter '" + name +
                                                   "' is a dictionary, and will be ignored. See error code '21' at " +
                                                   std::string(kErrorCodesAddress));
            break;
        case AnalyticsParameters::value_t::number_integer:
            fbParams.push_back({name, value.get<std::int64_t>()});
            break;
        case AnalyticsParameters::value_t::number_unsigned:
            if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                fbParams.push_back({name, value.get<std::int64_t>()});
            else
                fbParams.push_back({name, std::to_string(value.get<std::uint64_t>())});
            break;
        case AnalyticsParameters::value_t::number_float:
            fbParams.push_back({name, value.get<double>()});
            break;
        case AnalyticsParameters::value_t::boolean:
            fbParams.push_back({name, std::string(value.get<bool>() ? "True" : "False")});
            break;
        case AnalyticsParameters::value_t::string:
            fbParams.push_back({name, value.get<std::string>()});
            break;
        default: // arrays and binary: their text
            fbParams.push_back({name, ParameterDepth(value) > kMaxParameterDepth
                                          ? std::string("[...]")
                                          : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
            break;
        }
    }
    return fbParams;
}

void FirebaseAnalyticsNetwork::ReportAdRevenue(const Ads::AdRevenueInfo& info)
{
    if (!IsInitialized()) return;
    // Its own parameter array: this may run on an ad network's thread.
    const Partners::FirebaseParameter parameters[] = {
        {"ad_platform", info.Platform},
        {"ad_source", info.AdSource},
        {"ad_unit_name", info.AdUnitName},
        {"ad_format", std::string(Ads::ToString(info.AdFormat))},
        {"value", info.Revenue},
        {"currency", info.Currency},
        {"ad_placement", info.AdPlacement},
    };
    Partners::Get<Partners::IFirebaseAnalytics>().LogEvent(kAdImpression, parameters);
}

std::size_t FirebaseAnalyticsNetwork::CachedEventCount() const
{
    std::lock_guard lock(mutex_);
    return cacheEvents_.size();
}

std::size_t FirebaseAnalyticsNetwork::DroppedEventCount() const
{
    std::lock_guard lock(mutex_);
    return droppedEvents_;
}

} // namespace Monetization::Runtime::Analytics
