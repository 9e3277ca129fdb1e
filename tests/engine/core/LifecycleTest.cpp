// Lifecycle order, active-in-hierarchy propagation and destroy timing, as a caller observes them.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/core/CoreFixture.h"

namespace engine::test {
namespace {

// Each frame is one fixed step (dt 0.02 s), so every frame shows fixedUpdate once.
struct LifecycleCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits only.
    const char* name;
    // Builds the objects before the first frame; `script` runs actions on frames (no journal lines).
    std::function<void(CoreFixture& f, World& w, Recorder& script)> setup;
    // Equals the number of "|" marks in expected, since one is written before each frame.
    int frames;
    // Journal lines joined by single spaces. Whatever stands before the first "|" was caused by
    // setup itself, outside any frame.
    const char* expected;
};

// Takes the parameter interface separately because CoreFixture already brings in the GoogleTest
// base class; TestWithParam would add a second one.
class LifecycleOrder : public CoreFixture, public ::testing::WithParamInterface<LifecycleCase> {};

// Rows differ mainly in when an object or component is created, switched or destroyed. Awake and
// onEnable appear at the point of the call that causes them, while start waits for a later point
// in the frame loop.
const LifecycleCase kLifecycleCases[] = {
    {"AddedBeforeFirstFrame",
     [](CoreFixture&, World& w, Recorder&) { w.createObject("A")->addComponent<Recorder>("A"); }, 2,
     "A.awake A.onEnable | A.start A.fixedUpdate A.update A.lateUpdate | A.fixedUpdate A.update "
     "A.lateUpdate"},
    {"SpawnedDuringUpdateStartsNextFrame",
     [](CoreFixture&, World& w, Recorder& script) {
         // B wakes within frame 0's update but gets neither update nor lateUpdate in that frame,
         // because it has not started yet. Its start comes in frame 1, ahead of the first
         // fixedUpdate.
         script.at("update", 0, [&w] { w.createObject("B")->addComponent<Recorder>("B"); });
     },
     2, "| B.awake B.onEnable | B.start B.fixedUpdate B.update B.lateUpdate"},
    {"SpawnedDuringLateUpdateStartsNextFrame",
     [](CoreFixture&, World& w, Recorder& script) {
         script.at("lateUpdate", 0, [&w] { w.createObject("B")->addComponent<Recorder>("B"); });
     },
     2, "| B.awake B.onEnable | B.start B.fixedUpdate B.update B.lateUpdate"},
    {"SpawnedDuringFixedUpdateStartsBeforeThatFramesUpdate",
     [](CoreFixture&, World& w, Recorder& script) {
         // The fixed step is already under way, so B misses fixedUpdate in frame 0. Its start
         // still comes before that frame's update, which B therefore receives.
         script.at("fixedUpdate", 0, [&w] { w.createObject("B")->addComponent<Recorder>("B"); });
     },
     2, "| B.awake B.onEnable B.start B.update B.lateUpdate | B.fixedUpdate B.update B.lateUpdate"},
    {"CreatedInactiveAwakesOnFirstActivation",
     [](CoreFixture&, World& w, Recorder& script) {
         GameObject* go = w.createObject("B");
         // Has to come before addComponent, which would otherwise run awake and onEnable at once.
         go->setActive(false);
         go->addComponent<Recorder>("B");
         // Activation falls in frame 1, hence the two "|" marks before B.awake, and start follows
         // in frame 2.
         script.at("update", 1, [go] { go->setActive(true); });
     },
     3, "| | B.awake B.onEnable | B.start B.fixedUpdate B.update B.lateUpdate"},
    {"DisabledThenEnabledKeepsItsStart",
     [](CoreFixture&, World& w, Recorder& script) {
         auto* a = w.createObject("A")->addComponent<Recorder>("A");
         // Takes effect at once: onDisable follows directly on A.update, and A gets no lateUpdate
         // in frame 0.
         a->at("update", 0, [a] { a->setEnabled(false); });
         // Enabled halfway through frame 1's update, A gets no update in that frame but does get
         // lateUpdate. Start is not repeated, since it has already run.
         script.at("update", 1, [a] { a->setEnabled(true); });
     },
     3,
     "A.awake A.onEnable | A.start A.fixedUpdate A.update A.onDisable | A.onEnable A.lateUpdate | "
     "A.fixedUpdate A.update A.lateUpdate"},
    {"DisabledBeforeItsFirstFrameStartsWhenEnabled",
     [](CoreFixture&, World& w, Recorder& script) {
         auto* a = w.createObject("A")->addComponent<Recorder>("A");
         // Awake and onEnable have already run inside addComponent, so only start is held back.
         // Enabling in frame 0's lateUpdate moves it to frame 1.
         a->setEnabled(false);
         script.at("lateUpdate", 0, [a] { a->setEnabled(true); });
     },
     2, "A.awake A.onEnable A.onDisable | A.onEnable | A.start A.fixedUpdate A.update A.lateUpdate"},
    {"DestroyWaitsForTheEndOfTheFrame",
     [](CoreFixture&, World& w, Recorder&) {
         auto* a = w.createObject("A")->addComponent<Recorder>("A");
         // The request is only recorded here. A still gets its lateUpdate, then onDisable and
         // onDestroy close the frame, and frame 1 stays empty.
         a->at("update", 0, [&w, a] { w.destroy(a->gameObject()); });
     },
     2, "A.awake A.onEnable | A.start A.fixedUpdate A.update A.lateUpdate A.onDisable A.onDestroy |"},
    {"SpawnedAndDestroyedInOneFrameNeverStarts",
     [](CoreFixture&, World& w, Recorder& script) {
         // Creation and destruction share one update, so B is gone before the point in frame 1
         // where it would have started.
         script.at("update", 0, [&w] {
             GameObject* b = w.createObject("B");
             b->addComponent<Recorder>("B");
             w.destroy(b);
         });
     },
     2, "| B.awake B.onEnable B.onDisable B.onDestroy |"},
    {"NeverActivatedObjectGetsNoCallbacks",
     [](CoreFixture&, World& w, Recorder& script) {
         GameObject* go = w.createObject("B");
         go->setActive(false);
         go->addComponent<Recorder>("B");
         // B was never active and so never awoke, and an object without awake gets no onDestroy
         // either.
         script.at("update", 0, [&w, go] { w.destroy(go); });
     },
     2, "| |"},
    {"TimeScaleZeroSkipsFixedUpdate",
     [](CoreFixture&, World& w, Recorder&) {
         // No scaled time means no fixed steps, but start, update and lateUpdate still run in each
         // frame.
         w.time().timeScale = 0.0f;
         w.createObject("A")->addComponent<Recorder>("A");
     },
     2, "A.awake A.onEnable | A.start A.update A.lateUpdate | A.update A.lateUpdate"},
};

TEST_P(LifecycleOrder, CallbacksComeInEngineOrder) {
    const LifecycleCase& c = GetParam();
    // The script object is made first, so its actions run before the others' callbacks.
    auto* script = make("Script")->addComponent<Recorder>("");
    c.setup(*this, *world, *script);
    // Runs after setup, so the lines that setup caused stand before the first "|".
    frames(c.frames);
    EXPECT_EQ(journal.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LifecycleOrder, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame with a physics-like subsystem and routines at each resumption point.
class FrameProbe : public Subsystem {
public:
    // Unlike Recorder, these hooks write to the journal without a null check, so the world may be
    // stepped with this subsystem only while a journal is active.
    void pollInput() override { Journal::active()->add("pollInput"); }
    void physicsStep(float) override { Journal::active()->add("physicsStep"); }
    void render() override { Journal::active()->add("render"); }
    void endFrame() override { Journal::active()->add("endFrame"); }
};

// Starts one routine for each kind of wait from start(), so that all three begin waiting at the
// same point of frame 0.
class Prober : public Recorder {
public:
    Prober() : Recorder("A") {}
    void start() override {
        // Goes first so that "A.start" is in the journal before anything the routines write.
        Recorder::start();
        startCoroutine(waitThen(nextFrame(), "co.frame"));
        startCoroutine(waitThen(WaitForEndOfFrame(), "co.endOfFrame"));
        startCoroutine(waitThen(WaitForFixedUpdate(), "co.fixed"));
    }
    // The wait is taken by value so that it lives in the routine's frame, as the caller's
    // temporary is gone by the time the routine resumes. The text is kept only as a pointer, so it
    // has to be a literal or something equally long-lived.
    Coroutine waitThen(Wait w, const char* line) {
        co_await w;
        Journal::active()->add(line);
    }
};

TEST_F(CoreFixture, FrameRunsEveryPhaseInOrder) {
    world->addSubsystem(std::make_shared<FrameProbe>());
    make("A")->addComponent<Prober>();
    // The routines begin before frame 0's fixed step, so the fixed and end-of-frame waits end
    // within that frame. Only the next-frame wait reaches frame 1, where it resumes between update
    // and lateUpdate.
    frames(2);
    EXPECT_EQ(journal.text(), "A.awake A.onEnable | pollInput A.start A.fixedUpdate physicsStep co.fixed "
                              "A.update A.lateUpdate render co.endOfFrame endFrame | pollInput "
                              "A.fixedUpdate physicsStep A.update co.frame A.lateUpdate render endFrame");
}

TEST_F(CoreFixture, FixedStepsFollowScaledTimeAndAreCapped) {
    int fixed = 0;
    // Counts through a pointer to the test's local variable, so the total can be zeroed between
    // the stages below.
    struct Counter : Component {
        int* n;
        explicit Counter(int* p) : n(p) {}
        void fixedUpdate() override { ++*n; }
    };
    make("A")->addComponent<Counter>(&fixed);
    step(1, 0.1f); // 0.1 s of game time: five 0.02 s steps
    EXPECT_EQ(fixed, 5);
    world->time().timeScale = 0.5f;
    step(1, 0.08f); // 0.04 s scaled
    // 0.04 s makes two more steps on top of the five before: 5 + 2 = 7.
    EXPECT_EQ(fixed, 7);
    fixed = 0;
    step(1, 1.0f); // a one-second hitch runs at most the cap, and the backlog is dropped
    EXPECT_EQ(fixed, world->time().maxFixedStepsPerFrame);
    fixed = 0;
    world->time().timeScale = 1.0f;
    step(1, 0.02f);
    // Time left over from the long frame would show up here as extra steps.
    EXPECT_EQ(fixed, 1);
}

TEST_F(CoreFixture, TimeReportsScaledAndRealClocks) {
    world->time().timeScale = 0.5f;
    step(10, 0.1f);
    // Ten frames of 0.1 s give 1.0 s of real time and, at scale 0.5, 0.5 s of game time. The sums
    // are built from floats, so they are compared with a tolerance.
    EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4f);
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6f);
    EXPECT_EQ(Time::frameCount(), 10);
    Time::setTimeScale(0.0f);
    step(3, 0.1f);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-4f);
    // Three paused frames add 0.3 s to the real clock only.
    EXPECT_NEAR(Time::unscaledTime(), 1.3f, 1e-4f);
}

// Parent P, child C, grandchild G that is inactive by itself.
class Hierarchy : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        parent = make("P");
        child = make("C");
        grandchild = make("G");
        child->transform()->setParent(parent->transform());
        grandchild->transform()->setParent(child->transform());
        // Done before the recorder is added below, so that G has not awoken when a test begins.
        grandchild->setActive(false);
        parent->addComponent<Recorder>("P");
        child->addComponent<Recorder>("C");
        grandchild->addComponent<Recorder>("G");
        // Drops the awake and onEnable lines of P and C, so a test sees only what it causes
        // itself.
        journal.lines.clear();
    }
    GameObject *parent, *child, *grandchild;
};

TEST_F(Hierarchy, DeactivatingAParentDisablesItsActiveChildren) {
    parent->setActive(false);
    // The parent comes before its child, and G is silent because it was inactive already. The
    // child keeps its own active flag; only its state in the hierarchy changes.
    EXPECT_EQ(journal.text(), "P.onDisable C.onDisable");
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    frames(1);
    EXPECT_EQ(journal.text(), "P.onDisable C.onDisable |") << "inactive objects get no per-frame callbacks";
}

TEST_F(Hierarchy, ReactivatingEnablesChildrenButNotOnesInactiveByThemselves) {
    parent->setActive(false);
    journal.lines.clear();
    parent->setActive(true);
    EXPECT_EQ(journal.text(), "P.onEnable C.onEnable");
    EXPECT_FALSE(grandchild->activeInHierarchy());
    // G wakes here for the first time, whereas P and C got only onEnable above because their awake
    // had run during setup.
    grandchild->setActive(true);
    EXPECT_EQ(journal.text(), "P.onEnable C.onEnable G.awake G.onEnable") << "awake waited for activation";
}

TEST_F(Hierarchy, MovingUnderAnInactiveParentDisables) {
    GameObject* shelf = make("Shelf");
    shelf->setActive(false);
    // Changing the parent is enough to re-evaluate the active state, and the callback runs within
    // the call. Without a parent the child counts only its own flag and is enabled again.
    child->transform()->setParent(shelf->transform());
    EXPECT_EQ(journal.text(), "C.onDisable");
    child->transform()->setParent(nullptr);
    EXPECT_EQ(journal.text(), "C.onDisable C.onEnable");
}

TEST_F(Hierarchy, ActivatingAChildUnderAnInactiveParentWaits) {
    parent->setActive(false);
    journal.lines.clear();
    // Sets only G's own flag. Its awake comes when the parent is activated, after the callbacks of
    // P and C.
    grandchild->setActive(true);
    EXPECT_EQ(journal.text(), "") << "still inactive in the hierarchy";
    parent->setActive(true);
    EXPECT_EQ(journal.text(), "P.onEnable C.onEnable G.awake G.onEnable");
}

TEST_F(CoreFixture, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = make("Doomed");
    auto* rec = go->addComponent<Recorder>("D");
    Ref<GameObject> ref(go);
    Ref<Component> comp(rec);
    bool seenInLateUpdate = false;
    rec->at("update", 0, [&] { world->destroy(go); });
    // Runs later in the same frame as the destroy request, and reads the reference rather than the
    // raw pointer.
    rec->at("lateUpdate", 0, [&] { seenInLateUpdate = static_cast<bool>(ref); });
    frames(1);
    EXPECT_TRUE(seenInLateUpdate) << "the object lives until the frame ends";
    // The objects behind go and rec are gone by now, so only the references may be asked; they
    // read as null.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(GameObject::find("Doomed"), nullptr);
}

TEST_F(CoreFixture, DestroyAfterADelayUsesScaledTime) {
    GameObject* go = make("Later");
    Ref<GameObject> ref(go);
    world->destroy(go, 0.5f);
    // Four frames make 0.4 s, short of the 0.5 s delay; the fifth reaches it.
    step(4, 0.1f);
    EXPECT_TRUE(ref);
    step(1, 0.1f);
    EXPECT_FALSE(ref);

    GameObject* paused = make("Paused");
    Ref<GameObject> pausedRef(paused);
    world->destroy(paused, 0.1f);
    // Set after the delay was requested, so a pending destroy is held as well, through a full
    // second of real time.
    world->time().timeScale = 0.0f;
    step(10, 0.1f);
    EXPECT_TRUE(pausedRef) << "no scaled time passes while paused";
}

TEST_F(CoreFixture, DestroyImmediateRunsCallbacksAtOnce) {
    GameObject* go = make("Now");
    go->addComponent<Recorder>("N");
    Ref<GameObject> ref(go);
    // Removes the lines from awake and onEnable. No frame is stepped after this, so what follows
    // comes from the call itself.
    journal.lines.clear();
    world->destroyImmediate(go);
    EXPECT_EQ(journal.text(), "N.onDisable N.onDestroy");
    EXPECT_FALSE(ref);
}

TEST_F(CoreFixture, ChildrenAreDestroyedWithTheirParent) {
    GameObject* parent = make("Parent");
    GameObject* child = make("Child");
    child->transform()->setParent(parent->transform());
    auto* childComp = child->addComponent<Recorder>("C");
    Ref<GameObject> childRef(child);
    Ref<Recorder> compRef(childComp);
    // Only the parent is named; the child and its component have to go within the same step.
    world->destroy(parent);
    step();
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_NE(journal.text().find("C.onDestroy"), std::string::npos);
    EXPECT_TRUE(world->objects().empty());
}

TEST_F(CoreFixture, DestroyingAComponentKeepsItsObject) {
    GameObject* go = make("Keeper");
    auto* rec = go->addComponent<Recorder>("R");
    Ref<Recorder> ref(rec);
    world->destroy(rec);
    EXPECT_EQ(go->getComponent<Recorder>(), rec) << "still there until the frame ends";
    step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::find("Keeper"), go);
}

// A component that destroys its own object at once and then keeps using its members: the memory
// must stay valid until the frame ends (the sanitizer build catches a use after free here).
class SelfDestroyer : public Component {
public:
    int after = 0;
    void update() override {
        gameObject()->world()->destroyImmediate(gameObject());
        // Reads the name and writes a member after the object has been destroyed.
        after = static_cast<int>(name().size()) + 1;
    }
};

TEST_F(CoreFixture, DestroyingItselfInsideACallbackIsSafe) {
    make("Self")->addComponent<SelfDestroyer>();
    make("Bystander")->addComponent<Recorder>("B");
    // The object goes in the middle of the first frame's callbacks, and the second frame has to
    // run without it.
    step(2);
    EXPECT_EQ(GameObject::find("Self"), nullptr);
    EXPECT_NE(GameObject::find("Bystander"), nullptr);
}

TEST_F(CoreFixture, OnDestroyMayDestroyOthersInTheSameFrame) {
    GameObject* a = make("A");
    GameObject* b = make("B");
    Ref<GameObject> refB(b);
    struct Chain : Recorder {
        Ref<GameObject> next;
        void onDestroy() override {
            // Asks for another destroy while the end-of-frame pass is already running. The test
            // steps only once, so that same pass has to pick up the new request.
            if (next) gameObject()->world()->destroy(next.get());
        }
    };
    a->addComponent<Chain>()->next = Ref<GameObject>(b);
    world->destroy(a);
    step();
    EXPECT_FALSE(refB);
}

TEST_F(CoreFixture, OnDestroyRunsOnceEvenWhenItDestroysAgain) {
    struct Stubborn : Component {
        // Points outside the component, so the count can still be read after the component is
        // gone.
        int* calls;
        explicit Stubborn(int* c) : calls(c) {}
        void onDestroy() override {
            ++*calls;
            // Both calls re-enter a destruction that is already in progress, once for the object
            // and once for the component. They must not lead to a second onDestroy.
            gameObject()->world()->destroyImmediate(gameObject());
            gameObject()->world()->destroyImmediate(this);
        }
    };
    int calls = 0;
    make("Stubborn")->addComponent<Stubborn>(&calls);
    world->destroy(GameObject::find("Stubborn"));
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(world->objects().empty());
}

TEST_F(CoreFixture, ComponentsAddedWhileAnObjectIsDestroyedGoWithIt) {
    struct Spawner : Component {
        void onDisable() override { gameObject()->addComponent<Recorder>("Late"); }
        void onDestroy() override {
            // The object gains eight more components in the middle of its own teardown.
            for (int i = 0; i < 8; ++i)
                gameObject()->addComponent<Recorder>();
        }
    };
    make("Busy")->addComponent<Spawner>();
    world->destroy(GameObject::find("Busy"));
    step(2);
    EXPECT_TRUE(world->objects().empty());
    // "Late" may be created, but it must not live to be updated; the second frame would show it if
    // it did.
    EXPECT_EQ(journal.text().find("Late.update"), std::string::npos);
}

// Uses no fixture, because a fixture's own world would still be alive at the end, where current()
// is expected to be null.
TEST(World, TheCurrentWorldIsTheLatestOneStillAlive) {
    auto first = std::make_unique<World>();
    auto second = std::make_unique<World>();
    auto third = std::make_unique<World>();
    EXPECT_EQ(World::current(), third.get());
    second.reset(); // out of creation order
    EXPECT_EQ(World::current(), third.get());
    // With second already gone, current() has to pass over it and fall back to first.
    third.reset();
    EXPECT_EQ(World::current(), first.get());
    first.reset();
    EXPECT_EQ(World::current(), nullptr);
}

TEST_F(CoreFixture, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    make("Bad")->addComponent<Thrower>();
    auto* good = make("Good")->addComponent<Recorder>();
    LogCapture log;
    step(2);
    EXPECT_EQ(good->updates, 2);
    // The component is not disabled by its exception: it throws again in the second frame, which
    // makes two log entries.
    EXPECT_EQ(log.count("Exception in update of Bad: boom"), 2u);
}

TEST_F(CoreFixture, FindLooksAtActiveObjectsByNamePathAndTag) {
    GameObject* root = make("Root");
    GameObject* kid = make("Kid");
    kid->transform()->setParent(root->transform());
    kid->setTag("Player");
    EXPECT_EQ(GameObject::find("Kid"), kid);
    EXPECT_EQ(GameObject::find("Root/Kid"), kid);
    EXPECT_EQ(GameObject::findWithTag("Player"), kid);
    // The kid's own flag is still set, but an inactive parent hides it from every lookup below.
    // Its path can still be read through the pointer.
    root->setActive(false);
    EXPECT_EQ(GameObject::find("Root/Kid"), nullptr);
    EXPECT_EQ(GameObject::findWithTag("Player"), nullptr);
    EXPECT_EQ(kid->path(), "Root/Kid");
}

} // namespace
} // namespace engine::test
