#include "monetization/sdk/Message.h"
#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAndroidBridge.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using Monetization::Runtime::Logger::Message;
using Monetization::Runtime::Logger::Tag;

// Revenue handlers log on the partner SDKs' threads; the first line of the process may
// come from any of them.
TEST(LoggingThreads, FirstLinesFromSeveralThreadsAllReachTheNativeLogger)
{
    Engine::Application app;
    auto android = std::make_shared<Sandbox::SandboxAndroidBridge>();
    Partners::Install<Partners::IAndroidBridge>(android);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Message::Log(Tag::Applovin, fmt::format("revenue {} {}", t, i));
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(android->DeviceLog().size(), 200u);
    EXPECT_EQ(app.Journal().Calls("Android", "logMessage").size(), 200u);
}
