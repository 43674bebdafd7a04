#pragma once

#include "monetization/sdk/DelayedActionManager.h"
#include "monetization/sdk/ThreadDispatcher.h"
#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAndroidBridge.h"
#include "platform/sandbox/SandboxAppMetrica.h"

#include <memory>
#include <string>
#include <vector>

namespace SdkTest {

/// Allocations made so far by the calling thread: the binary's own operator new counts them
/// (in Dispatcher_test.cpp; not in the sanitizer builds' threaded binary).
extern thread_local long t_allocations;

/// A fresh process with the sandbox Android bridge and AppMetrica installed, and the
/// dispatcher and delayed actions ticked each frame as the SDK component ticks them.
struct SdkApp
{
    Engine::Application app;
    std::shared_ptr<Sandbox::SandboxAndroidBridge> android =
        std::make_shared<Sandbox::SandboxAndroidBridge>();

    SdkApp()
    {
        Partners::Install<Partners::IAndroidBridge>(android);
        Partners::Install<Partners::IAppMetrica>(std::make_shared<Sandbox::SandboxAppMetrica>());
        app.AddTick(Engine::Application::Phase::AfterUpdate, [] {
            Monetization::Runtime::Utilities::ThreadDispatcher::GetTickable().Tick();
            Monetization::Runtime::Utilities::DelayedActionManager::GetTickable().Tick();
        });
    }

    /// The lines the native logger received, in order.
    std::vector<std::string> NativeLog() const
    {
        std::vector<std::string> out;
        for (const auto& line : android->DeviceLog())
            out.push_back(line.text);
        return out;
    }
};

} // namespace SdkTest
