// Routines and delayed calls as game code uses them: each test notes the frame on which a routine
// got past each wait.

#include <gtest/gtest.h>

#include "engine/core/CoroutineScheduler.h"
#include "engine/core/Log.h"
#include "tests/engine/core/CoreFixture.h"

namespace engine::test {
namespace {

// Checks when routines and delayed calls get past their waits. A component holds the routines, and
// each writes a word with the current frame number after a wait, so "next@1" means that the wait
// ended on frame 1. The fixture registers the component's type and puts a fresh one on an object
// before each test, which then starts a routine, steps the world and compares the joined notes. A
// step is 0.02 s long by default, so a wait of 0.1 s takes five of them.
class Runner : public Component {
public:
    std::vector<std::string> notes;
    void note(const std::string& what) {
        notes.push_back(what + "@" + std::to_string(gameObject()->world()->time().frameCount));
    }
    std::string text() const {
        std::string out;
        for (auto& n : notes)
            out += (out.empty() ? "" : " ") + n;
        return out;
    }

    Coroutine scaledAndReal() {
        // startCoroutine runs a routine up to its first wait before it returns, so the scaled wait
        // and the real one below begin at the same moment.
        startCoroutine(waitScaled());
        co_await WaitForSecondsRealtime(0.1);
        note("real");
    }
    Coroutine waitScaled() {
        co_await WaitForSeconds(0.1);
        note("scaled");
    }
    Coroutine frames() {
        note("begin");
        co_await nextFrame();
        note("next");
        co_await waitFrames(3);
        note("three");
    }
    bool flag = false;
    Coroutine until() {
        co_await WaitUntil([this] { return flag; });
        note("flag");
    }
    Coroutine inner() {
        note("inner");
        co_await WaitForSeconds(0.1);
        note("innerDone");
    }
    Coroutine outer() {
        // Waiting on the handle parks this routine until inner() ends; the notes on either side of
        // that moment carry the same frame number.
        co_await startCoroutine(inner());
        note("outerGoesOn");
    }
    int ticks = 0;
    Coroutine forever() {
        for (;;) {
            ++ticks;
            co_await nextFrame();
        }
    }
    // Filled in by the test once startCoroutine has returned, which is before the routine's first
    // wait ends and it needs the handle.
    CoroutineHandle self;
    Coroutine stopsItself() {
        co_await nextFrame();
        note("stopping");
        stopCoroutine(self);
        // The stop takes hold at this wait at the latest, so the note below it is not written.
        co_await nextFrame();
        note("afterStop");
    }
    int fired = 0;
    // Outlives the component, so it can still be read once a runner is destroyed. The whole
    // process shares it, so a test has to zero it before use.
    static inline int firedAnywhere = 0;
    void fire() {
        ++fired;
        ++firedAnywhere;
    }
    Coroutine namedRoutine() {
        co_await nextFrame();
        note("named");
    }
};

// The names given here are what invoke() and startCoroutine() look up when they are passed a
// string.
void registerRunner() {
    TypeRegistry::instance()
        .add<Runner>("Runner")
        .method("fire", &Runner::fire)
        .method("namedRoutine", &Runner::namedRoutine);
}

class Coroutines : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        registerRunner();
        runner = make("Runner")->addComponent<Runner>();
    }
    // Starts a routine from inside the first frame's update, as game code would.
    void startInUpdate(std::function<void()> fn) {
        auto* script = runner->gameObject()->addComponent<Recorder>();
        // Between frames frameCount() already gives the number of the coming frame, 0 before the
        // first step, so the action runs in the next update. The recorder has no label and adds
        // nothing to the journal.
        script->at("update", frameCount(), std::move(fn));
    }
    Runner* runner = nullptr;
};

TEST_F(Coroutines, ScaledWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsRun) {
    world->time().timeScale = 0.0f;
    runner->startCoroutine(runner->scaledAndReal());
    step(4); // 0.08 s real
    EXPECT_EQ(runner->text(), "");
    step(1); // 0.1 s real
    EXPECT_EQ(runner->text(), "real@4");
    step(50);
    EXPECT_EQ(runner->text(), "real@4") << "no scaled time has passed";
    // The 55 steps so far were frames 0 to 54 and added no scaled time, so the whole 0.1 s is
    // still to come and takes frames 55 to 59.
    world->time().timeScale = 1.0f;
    step(5);
    EXPECT_EQ(runner->text(), "real@4 scaled@59");
}

TEST_F(Coroutines, NextFrameAndWaitFramesCountFrames) {
    startInUpdate([this] { runner->startCoroutine(runner->frames()); });
    step(6);
    // waitFrames(3) counts from the frame on which it was reached: 1 + 3 = 4.
    EXPECT_EQ(runner->text(), "begin@0 next@1 three@4");
}

TEST_F(Coroutines, WaitUntilResumesTheFrameTheConditionHolds) {
    runner->startCoroutine(runner->until());
    auto* script = runner->gameObject()->addComponent<Recorder>();
    script->at("update", 3, [this] { runner->flag = true; });
    step(6);
    // The flag is set during frame 3's update and the note carries the same frame, so the
    // condition is checked after update has run.
    EXPECT_EQ(runner->text(), "flag@3");
}

TEST_F(Coroutines, AWaitingRoutineGoesOnWhenTheOneItWaitsForEnds) {
    startInUpdate([this] { runner->startCoroutine(runner->outer()); });
    step(10);
    EXPECT_EQ(runner->text(), "inner@0 innerDone@5 outerGoesOn@5");
}

TEST_F(Coroutines, RoutinesEndWhenTheirOwnerIsDestroyed) {
    CoroutineHandle h = runner->startCoroutine(runner->forever());
    step(3); // started between frames, it first resumes on frame 1
    // One tick comes from the start itself and one each from frames 1 and 2.
    EXPECT_EQ(runner->ticks, 3);
    EXPECT_TRUE(h.running());
    // The runner goes away during the next step, so from here on only the handle and the scheduler
    // may be read.
    world->destroy(runner->gameObject());
    step(1);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

TEST_F(Coroutines, RoutinesEndWhenTheirObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
    CoroutineHandle h = runner->startCoroutine(runner->forever());
    runner->setEnabled(false);
    step(3);
    EXPECT_EQ(runner->ticks, 3) << "a disabled component's routines keep running";
    runner->gameObject()->setActive(false);
    // Deactivating ends the routine within the call; no step is needed before the handle shows it.
    EXPECT_FALSE(h.running());
    runner->gameObject()->setActive(true);
    step(3);
    EXPECT_EQ(runner->ticks, 3) << "reactivating does not restart them";
}

TEST_F(Coroutines, AnInactiveObjectCannotStartRoutines) {
    runner->gameObject()->setActive(false);
    LogCapture log;
    CoroutineHandle h = runner->startCoroutine(runner->forever());
    EXPECT_FALSE(h);
    // Calling forever() only creates the routine. Its body has not run, because startCoroutine
    // refused it.
    EXPECT_EQ(runner->ticks, 0);
    EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(Coroutines, StopCoroutineFromInsideItself) {
    runner->self = runner->startCoroutine(runner->stopsItself());
    step(5);
    EXPECT_EQ(runner->text(), "stopping@1");
    EXPECT_FALSE(runner->self.running());
    EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

TEST_F(Coroutines, WaitWhileAndNamedConditionsWithState) {
    auto remaining = std::make_shared<int>(3);
    // The runner and the counter are parameters because those are copied into the routine's own
    // frame. Captures would live in the lambda object, a temporary that is gone before the first
    // resumption.
    runner->startCoroutine([](Runner* r, std::shared_ptr<int> left) -> Coroutine {
        // Counts 3 down to 2, 1 and 0, so the third check returns false and the routine goes on,
        // on frame 3.
        auto counting = [left] { return --*left > 0; };
        co_await WaitWhile(counting);
        r->note("counted");
    }(runner, remaining));
    step(5);
    EXPECT_EQ(runner->text(), "counted@3");
    EXPECT_EQ(remaining.use_count(), 1) << "the finished routine let go of its condition";
}

TEST_F(Coroutines, StopAllFromAWaitConditionIsSafe) {
    // The condition ends every routine of its owner, including the one being checked.
    for (int i = 0; i < 3; ++i)
        runner->startCoroutine(runner->forever());
    runner->startCoroutine([](Runner* r) -> Coroutine {
        // Named first: its capture has a destructor (see WaitUntil).
        auto stopEverything = [r, limit = std::make_shared<int>(5)] {
            r->stopAllCoroutines();
            return *limit < 0; // still reads the condition's own state after the stop
        };
        co_await WaitUntil(stopEverything);
    }(runner));
    step(3);
    EXPECT_EQ(world->coroutines().runningCount(), 0u);
}

TEST_F(Coroutines, InvokeCallsARegisteredMethodAfterScaledSeconds) {
    runner->invoke("fire", 0.1f);
    EXPECT_TRUE(runner->isInvoking("fire"));
    step(4);
    EXPECT_EQ(runner->fired, 0);
    step(1);
    EXPECT_EQ(runner->fired, 1);
    step(20);
    EXPECT_EQ(runner->fired, 1) << "once only";
    EXPECT_FALSE(runner->isInvoking("fire"));

    world->time().timeScale = 0.0f;
    runner->invoke("fire", 0.05f);
    step(5);
    EXPECT_EQ(runner->fired, 1) << "paused game time holds invokes";
}

TEST_F(Coroutines, InvokeRepeatingUntilCancelled) {
    runner->invokeRepeating("fire", 0.0f, 0.1f);
    step(20); // 0.4 s: at 0.0 (first frame), 0.1, 0.2, 0.3, 0.4
    EXPECT_EQ(runner->fired, 5);
    runner->cancelInvoke("fire");
    step(20);
    EXPECT_EQ(runner->fired, 5);
}

TEST_F(Coroutines, InvokeOfAnUnregisteredNameIsALoggedNoOp) {
    LogCapture log;
    runner->invoke("nope", 0.0f);
    step(2);
    EXPECT_TRUE(log.contains("Runner.nope"));
    EXPECT_FALSE(runner->isInvoking());
}

TEST_F(Coroutines, StartARegisteredRoutineByName) {
    CoroutineHandle h = runner->startCoroutine("namedRoutine");
    ASSERT_TRUE(h);
    step(2);
    EXPECT_EQ(runner->text(), "named@1");
}

TEST_F(Coroutines, InvokesEndWithTheirOwner) {
    Runner::firedAnywhere = 0;
    runner->invoke("fire", 0.1f);
    // Only the component is destroyed, before the 0.1 s have passed. The static counter is read
    // afterwards because the runner no longer exists.
    world->destroy(runner);
    step(10);
    EXPECT_EQ(Runner::firedAnywhere, 0);
}

} // namespace
} // namespace engine::test
