#pragma once

#include "monetization/sdk/MonetizationInitializeOnLoad.h"
#include "platform/engine/Application.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UiHit.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxPartners.h"
#include "platform/sandbox/SandboxScenario.h"
#include "platform/sandbox/SandboxUmp.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace StartupTest {

using Monetization::Runtime::Sdk::MonetizationInitializeOnLoad;

/// A process launched as the platform launches the app: every sandbox installed from the
/// scenario, the SDK's code-load step, an empty first scene, the after-first-scene step.
struct StartupApp
{
    Engine::Application app;

    explicit StartupApp(nlohmann::json knobs = nlohmann::json::object(),
                        nlohmann::json remote = nlohmann::json::object(), Engine::Application::Options options = {})
        : app(options)
    {
        // Exact sandbox times, so that the steps can be told apart by the clock.
        if (!knobs["UMP"].contains("latencyJitter")) knobs["UMP"]["latencyJitter"] = 0.0;
        Sandbox::SetCurrentScenario(Sandbox::Scenario(std::move(knobs), std::move(remote), 7));
        Sandbox::InstallAll();
        app.Scenes().Register("Boot", [](Engine::Scene&) {});
    }

    void Launch()
    {
        MonetizationInitializeOnLoad::Activate();
        app.Scenes().LoadNow("Boot");
        MonetizationInitializeOnLoad::OnGameInitialized();
    }

    Sandbox::SandboxUmp& Ump() { return dynamic_cast<Sandbox::SandboxUmp&>(Partners::Get<Partners::IUmp>()); }

    /// The real time at which the native logger first got a line containing `text`.
    std::optional<double> LoggedAt(std::string_view text)
    {
        for (const auto& entry : app.Journal().Calls("Android", "logMessage"))
            if (entry["args"]["message"].get<std::string>().find(text) != std::string::npos)
                return entry["realtime"].get<double>();
        return std::nullopt;
    }
    /// Lines of any level the native logger got containing `text`.
    int Logged(std::string_view text)
    {
        int count = 0;
        for (const auto& entry : app.Journal().Entries("Android"))
            if (entry["args"].contains("message"))
                count += entry["args"]["message"].get<std::string>().find(text) != std::string::npos;
        return count;
    }
    std::optional<double> CalledAt(std::string_view sdk, std::string_view call)
    {
        auto calls = app.Journal().Calls(sdk, call);
        if (calls.empty()) return std::nullopt;
        return calls.front()["realtime"].get<double>();
    }
    int Calls(std::string_view sdk, std::string_view call)
    {
        return static_cast<int>(app.Journal().Calls(sdk, call).size());
    }

    /// Taps the middle of the live button named `name`, as a person would; false when there
    /// is none or something else is on top of it.
    bool Tap(std::string_view name)
    {
        for (auto* button : app.World().FindAll<Engine::Button>()) {
            if (button->gameObject().name() != name || !button->isActiveAndEnabled()) continue;
            auto rect = button->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
            if (Engine::UiHit::Tap({rect.x + rect.width / 2, rect.y + rect.height / 2}) == button) return true;
        }
        return false;
    }

    bool RunUntilFormShows(int maxFrames = 60 * 60)
    {
        return app.RunUntil([this] { return Ump().VisibleForm() != nullptr; }, maxFrames);
    }
};

} // namespace StartupTest
