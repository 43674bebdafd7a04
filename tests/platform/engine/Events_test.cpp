#include "platform/engine/Application.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Engine;

namespace {
class Listener : public Component
{
};
} // namespace

TEST(Events, DestroyedSubscribersAreSkipped)
{
    Application app;
    Event<int> e;
    auto& o = CreateGameObject("l");
    auto& l = o.AddComponent<Listener>();
    int seenByOwner = 0, seenByFree = 0;
    e.Subscribe(l, [&](int v) { seenByOwner += v; });
    e.Subscribe([&](int v) { seenByFree += v; });
    e.Raise(1);
    Destroy(&o);
    app.Step();
    e.Raise(2);
    EXPECT_EQ(seenByOwner, 1);
    EXPECT_EQ(seenByFree, 3);
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(Events, ChangesDuringARaiseAreDefined)
{
    Application app;
    Event<> e;
    std::vector<std::string> calls;
    SubscriptionId second = 0;
    e.Subscribe([&] {
        calls.push_back("first");
        e.Unsubscribe(second);
        e.Subscribe([&] { calls.push_back("added"); });
    });
    second = e.Subscribe([&] { calls.push_back("second"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Events, CopiesStartWithoutSubscribers)
{
    Event<> e;
    e.Subscribe([] {});
    Event<> copy = e;
    EXPECT_EQ(copy.SubscriberCount(), 0u);
}

TEST(Events, ThreadSafeEventRaisesFromManyThreads)
{
    ThreadSafeEvent<int> e;
    std::atomic<int> sum{0};
    e.Subscribe([&](int v) { sum += v; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) e.Raise(1);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum.load(), 4000);
}
