// Static multicast events and their connections.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine::test {
namespace {

// Checks an event that calls its handlers in subscription order, and the connection objects that
// end a subscription when they are disconnected or destroyed. The harder cases change the event
// while it is being raised: a handler removed before its turn is skipped, one added waits for the
// next raise, and destroying the event itself still lets the remaining handlers run.
TEST(Event, RaisingWithoutSubscribersDoesNothing) {
    Event<int> e;
    e.raise(3);
    EXPECT_EQ(e.subscriberCount(), 0u);
}

TEST(Event, EverySubscriberGetsTheArgumentsInSubscriptionOrder) {
    Event<int, std::string> e;
    std::vector<std::string> got;
    Connection a = e.subscribe([&](int n, std::string s) { got.push_back("a" + std::to_string(n) + s); });
    Connection b = e.subscribe([&](int n, std::string s) { got.push_back("b" + std::to_string(n) + s); });
    e.raise(7, "x");
    EXPECT_EQ(got, (std::vector<std::string>{"a7x", "b7x"}));
}

TEST(Event, UnsubscribingWhileRaised) {
    Event<> e;
    std::vector<std::string> got;
    // Declared ahead of the handlers so that the first one can capture them by reference; second
    // is assigned only after that handler exists.
    Connection first, second, third;
    // The first handler drops itself and the one after it; the third still runs this time.
    first = e.subscribe([&] {
        got.push_back("first");
        first.disconnect();
        second.disconnect();
    });
    second = e.subscribe([&] { got.push_back("second"); });
    third = e.subscribe([&] { got.push_back("third"); });
    e.raise();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "third"}));
    got.clear();
    e.raise();
    EXPECT_EQ(got, (std::vector<std::string>{"third"}));
}

TEST(Event, SubscribingWhileRaisedTakesEffectNextTime) {
    Event<> e;
    int late = 0;
    std::vector<Connection> keep;
    // The returned connection has to be kept, or its destructor would end the new subscription at
    // once. The second raise adds another handler that also waits, so late is 1 and not 2.
    Connection c = e.subscribe([&] { keep.push_back(e.subscribe([&] { ++late; })); });
    e.raise();
    EXPECT_EQ(late, 0);
    e.raise();
    EXPECT_EQ(late, 1);
}

TEST(Event, AConnectionEndsItsSubscriptionWhenItGoes) {
    Event<int> e;
    int calls = 0;
    {
        Connection c = e.subscribe([&](int) { ++calls; });
        e.raise(1);
        // The move hands the subscription over: the next raise still makes one call, and the raise
        // after the block makes none.
        Connection moved = std::move(c);
        e.raise(1);
    }
    e.raise(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(e.subscriberCount(), 0u);

    e += [&](int) { ++calls; }; // "+=" keeps the handler for the life of the event
    e.raise(1);
    EXPECT_EQ(calls, 3);
}

TEST(Event, AConnectionMayOutliveItsEvent) {
    Connection c;
    {
        Event<> e;
        c = e.subscribe([] {});
    }
    c.disconnect(); // nothing left to undo, and nothing breaks
    SUCCEED();
}

TEST(Event, AHandlerMayDestroyTheEventsOwner) {
    struct Owner {
        Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // Destroys the event in the middle of its own raise, with the second handler still to come.
    owner->changed += [&] { owner.reset(); };
    owner->changed += [&] { ++after; };
    owner->changed.raise();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1) << "the raise finishes the handlers it started with";
}

} // namespace
} // namespace engine::test
