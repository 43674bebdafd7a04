/*
 * Checks who is called by a raise when subscribers are destroyed, removed, added or throw. The
 * rules for changes and exceptions are run against both Event and ThreadSafeEvent through a typed
 * suite, so the two must behave alike. Handlers record their calls in locals, which are compared
 * after each raise.
 */
#include "platform/engine/Application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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
    // The frame lets the destruction finish before the second raise.
    app.Step();
    e.Raise(2);
    EXPECT_EQ(seenByOwner, 1);
    // The free handler sees both raises, 1 + 2 = 3; the owned one sees only the first.
    EXPECT_EQ(seenByFree, 3);
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

template <class E>
struct EventKinds : ::testing::Test
{
};
using Kinds = ::testing::Types<Event<>, ThreadSafeEvent<>>;
TYPED_TEST_SUITE(EventKinds, Kinds);

TYPED_TEST(EventKinds, ChangesDuringARaiseAreDefined)
{
    Application app;
    TypeParam e;
    std::vector<std::string> calls;
    SubscriptionId second = 0, self = 0;
    e.Subscribe([&] {
        calls.push_back("first");
        // In the second raise this id is already gone, and removing it again must do no harm.
        e.Unsubscribe(second);
        e.Subscribe([&] { calls.push_back("added"); });
    });
    second = e.Subscribe([&] { calls.push_back("second"); });
    self = e.Subscribe([&] {
        calls.push_back("once");
        e.Unsubscribe(self);
    });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "once"})) << "a handler removed in this raise is not called";
    calls.clear();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    // Each raise adds one handler that waits for the next raise. After two raises there are the
    // first handler and two added ones.
    EXPECT_EQ(e.SubscriberCount(), 3u);
}

TYPED_TEST(EventKinds, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    Application app;
    TypeParam e;
    int calls = 0;
    SubscriptionId thrower = e.Subscribe([] { throw std::runtime_error("handler broke"); });
    e.Subscribe([&] { ++calls; });
    EXPECT_NO_THROW(e.Raise());
    EXPECT_NO_THROW(e.Raise());
    EXPECT_EQ(calls, 2);
    // The thrower stays subscribed after failing, so two raises leave two log entries.
    EXPECT_EQ(app.Logger().Count("Event handler stopped by an exception: handler broke"), 2u);
    e.Unsubscribe(thrower);
    e.Raise();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(Events, CopiesStartWithoutSubscribers)
{
    Event<> e;
    e.Subscribe([] {});
    Event<> copy = e;
    EXPECT_EQ(copy.SubscriberCount(), 0u);
}
