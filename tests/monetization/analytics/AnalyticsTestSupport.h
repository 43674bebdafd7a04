/*
 * Builds the sandboxed application on which the analytics tests run, and offers readers for what
 * the code under test left behind. Constructing AnalyticsApp installs the sandbox partners and
 * hooks the SDK's tickers into the frame loop, so dispatched callbacks and delayed work move on
 * only while a test runs frames. A test then acts, settles for some frames, and reads the native
 * log, the journal or the sandbox objects themselves.
 */
#pragma once

#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"
#include "platform/partners/Partners.h"
#include "platform/sandbox/SandboxAdjust.h"
#include "platform/sandbox/SandboxAndroidBridge.h"
#include "platform/sandbox/SandboxAppMetrica.h"
#include "platform/sandbox/SandboxFirebase.h"
#include "platform/sandbox/SandboxGameAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace AnalyticsTest {

/// A fresh process with the analytics sandboxes installed (Firebase answering at once
/// unless told otherwise) and the dispatcher ticked each frame as the SDK component ticks it.
struct AnalyticsApp
{
    // Declared first, so it is built before the sandboxes and destroyed after them.
    Engine::Application app;
    std::shared_ptr<Sandbox::SandboxAndroidBridge> android = std::make_shared<Sandbox::SandboxAndroidBridge>();
    std::shared_ptr<Sandbox::SandboxAppMetrica> appMetrica = std::make_shared<Sandbox::SandboxAppMetrica>();
    std::shared_ptr<Sandbox::SandboxGameAnalytics> gameAnalytics = std::make_shared<Sandbox::SandboxGameAnalytics>();
    std::shared_ptr<Sandbox::SandboxAdjust> adjust;
    std::shared_ptr<Sandbox::SandboxFirebase> firebase;

    explicit AnalyticsApp(Sandbox::SandboxFirebase::Options firebaseOptions = Immediate(),
                          Sandbox::SandboxAdjust::Options adjustOptions = {})
        : adjust(std::make_shared<Sandbox::SandboxAdjust>(std::move(adjustOptions))),
          firebase(std::make_shared<Sandbox::SandboxFirebase>(std::move(firebaseOptions)))
    {
        Partners::Install<Partners::IAndroidBridge>(android);
        Partners::Install<Partners::IAppMetrica>(appMetrica);
        Partners::Install<Partners::IGameAnalytics>(gameAnalytics);
        Partners::Install<Partners::IAdjust>(adjust);
        // One sandbox object answers for all three Firebase interfaces, so the dependency status,
        // the logged events and the remote values a test sees come from the same state.
        Partners::Install<Partners::IFirebaseApp>(firebase);
        Partners::Install<Partners::IFirebaseAnalytics>(firebase);
        Partners::Install<Partners::IFirebaseRemoteConfig>(firebase);
        // Within a frame the dispatched callbacks run before the delayed actions.
        app.AddTick(Engine::Application::Phase::AfterUpdate, [] {
            Monetization::Runtime::Utilities::ThreadDispatcher::GetTickable().Tick();
            Monetization::Runtime::Utilities::DelayedActionManager::GetTickable().Tick();
        });
    }

    // Static because it supplies a default constructor argument, before an object exists. Tests
    // also start from it and change one option, such as a dependency latency of 0.5.
    static Sandbox::SandboxFirebase::Options Immediate()
    {
        Sandbox::SandboxFirebase::Options options;
        options.dependencyLatency = 0;
        options.fetchLatency = 0;
        options.fetchLatencyJitter = 0;
        return options;
    }

    /// The lines the SDK's native logger received, in order.
    std::vector<std::string> NativeLog() const
    {
        std::vector<std::string> out;
        for (const auto& line : android->DeviceLog()) out.push_back(line.text);
        return out;
    }
    // Compares whole lines, so a test must give the full text, prefix included.
    bool Logged(const std::string& line) const
    {
        for (const auto& l : NativeLog())
            if (l == line) return true;
        return false;
    }
    /// Args of one SDK's calls of one kind, oldest first.
    std::vector<nlohmann::json> Calls(std::string_view sdk, std::string_view call)
    {
        std::vector<nlohmann::json> args;
        for (const auto& entry : app.Journal().Calls(sdk, call)) args.push_back(entry["args"]);
        return args;
    }
    /// Frames until nothing of the sandboxes is pending (bounded).
    void Settle(int frames = 5) { app.RunFrames(frames); }
};

} // namespace AnalyticsTest
