// Work from other threads reaches the main thread at the start of its next frame.

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "tests/engine/core/CoreFixture.h"

namespace engine::test {
namespace {

// Checks the queue that hands work to the main thread: other threads enqueue actions, and the next
// step of the world runs them in order on the thread that steps. An action queued by a running
// action waits one more step, and one that throws does not hold up the rest. The fixture drains
// the queue before each test, so leftovers cannot disturb the counts.
TEST_F(CoreFixture, WorkQueuedFromAnotherThreadRunsNextFrameOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            Dispatcher::enqueue([&, i] {
                order.push_back(i);
                ranOn = std::this_thread::get_id();
            });
    });
    // Once joined, the worker has queued all three actions, and the checks below cannot race with
    // it.
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the next frame";
    EXPECT_EQ(Dispatcher::pending(), 3u);
    step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(Dispatcher::pending(), 0u);
}

TEST_F(CoreFixture, WorkQueuedByDispatchedWorkWaitsAFrame) {
    int second = 0;
    Dispatcher::enqueue([&] { Dispatcher::enqueue([&] { ++second; }); });
    step();
    EXPECT_EQ(second, 0);
    step();
    EXPECT_EQ(second, 1);
}

TEST_F(CoreFixture, ManyThreadsAtOnceLoseNothing) {
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                Dispatcher::enqueue([&] { ++ran; });
        });
    for (auto& w : workers)
        w.join();
    // The counter can be a plain int because the increments run only here, on one thread: 4
    // threads times 250 actions make 1000.
    step();
    EXPECT_EQ(ran, 1000);
}

TEST_F(CoreFixture, AThrowingActionIsLoggedAndTheRestRun) {
    LogCapture log;
    bool after = false;
    Dispatcher::enqueue([] { throw std::runtime_error("sdk failed"); });
    // An int is not a std::exception, so a handler for that type alone would miss it.
    Dispatcher::enqueue([] { throw 42; });
    Dispatcher::enqueue([&] { after = true; });
    step();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.contains("sdk failed"));
}

} // namespace
} // namespace engine::test
