#pragma once

#include "platform/engine/Application.h"
#include "platform/engine/Event.h"
#include "platform/partners/Partners.h"

#include <string>
#include <string_view>

namespace Partners {

/// One paid impression of an in-game placement, as the Gadsme SDK reports it.
struct GadsmeImpression
{
    std::string placementId;
    std::string gameId;
    std::string countryCode;
    std::string currency;
    double netRevenue = 0;
    std::string lineItemType;
    std::string platform;
};

/// The Gadsme in-game ad SDK: branded surfaces inside the 3D scene, seen through one main
/// camera. Calls come from the main thread; both events are raised on the SDK's own
/// threads, so their handlers must not touch game state directly.
class IGadsme
{
public:
    virtual ~IGadsme() = default;

    /// The do-nothing SDK of the current process (its events never fire).
    static IGadsme& Null();

    /// The camera through which the placements are seen, by its scene object's name;
    /// empty for none.
    virtual void SetMainCamera(std::string_view cameraName) = 0;
    virtual void Init() = 0;
    virtual void SetGdprApplies(bool applies) = 0;
    /// The IAB TCF purpose-consent string of the device.
    virtual void SetGdprConsentString(std::string_view consent) = 0;

    /// A placement could not get ad content; carries the placement id.
    Engine::ThreadSafeEvent<const std::string&> adContentFailed;
    Engine::ThreadSafeEvent<const GadsmeImpression&> impression;
};

class NullGadsme final : public IGadsme
{
public:
    void SetMainCamera(std::string_view) override {}
    void Init() override {}
    void SetGdprApplies(bool) override {}
    void SetGdprConsentString(std::string_view) override {}
};

inline IGadsme& IGadsme::Null()
{
    // Per process context, so that subscriptions made to it do not outlive their Application.
    return Engine::Application::Current().Context<NullGadsme>();
}

} // namespace Partners
