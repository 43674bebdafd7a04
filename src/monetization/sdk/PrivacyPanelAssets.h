#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Monetization::Runtime::Sdk {

/// The panel assets the SDK instantiates by the path its configuration names. The
/// privacy-policy and connectivity panels are there from the start; other panels
/// register their builder. A builder creates the panel's objects in the active scene.
/// Main thread.
class PrivacyPanelAssets
{
public:
    using Builder = std::function<Engine::GameObject&()>;
    static constexpr std::string_view kPrivacyPolicyPanel = "Panels/PrivacyPolicyPanel";

    static void Register(std::string path, Builder builder);
    /// The new panel, or null when nothing is registered under `path`.
    static Engine::GameObject* Instantiate(std::string_view path);
};

} // namespace Monetization::Runtime::Sdk
