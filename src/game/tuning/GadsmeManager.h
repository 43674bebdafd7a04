#pragma once

#include "monetization/sdk/GenericSingletonClass.h"
#include "platform/partners/Gadsme.h"

#include <string>

namespace Engine {
class Camera;
}

/// Starts the in-game ad SDK for the branded surfaces of the level scene and hands it the
/// camera they are seen through. A persistent singleton.
class GadsmeManager : public GenericSingletonClass<GadsmeManager>
{
public:
    /// The device store key of the IAB TCF purpose consents, written by the consent flow.
    static constexpr const char* kPurposeConsentsKey = "IABTCF_PurposeConsents";

    /// The camera through which the in-game placements are seen.
    Engine::Ref<Engine::Camera> mainCam;

    /// Subscribes to the SDK's events, hands it the camera, starts it and passes on the
    /// GDPR consent, now and after every consent update the consent manager pushes to the
    /// partner SDKs. Runs once per process: the SDK keeps its subscribers, so a second run
    /// would log every impression twice.
    void InitializeGadsme();
    /// Hands another camera to the SDK.
    void ChangeMainCam(Engine::Ref<Engine::Camera> cam);

    /// The log entry of one impression: "IMPRESSION EVENT:" and a line per field.
    static std::string ImpressionLogText(const Partners::GadsmeImpression& impression);

protected:
    /// Loads the saved game state, then starts the SDK.
    void Start() override;
};
