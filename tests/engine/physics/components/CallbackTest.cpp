// Trigger and collision callbacks on the components of both objects (and of a collider's body), and
// contacts that end because one side was disabled, deactivated or destroyed.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

using Callbacks = PhysicsFixture;

TEST_F(Callbacks, TriggerEnterAndExitReachBothObjectsAndTheBodysObject) {
    physics->physicsWorld().setGravity({});
    GameObject* zone = box({0, 0, 0}, {2, 2, 2}, 0.0f, "Zone");
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    listen(zone);
    // A body whose only collider sits on a child object.
    GameObject* car = make("Car");
    car->transform()->setPosition({-5, 0, 0});
    auto* rb = car->addComponent<Rigidbody>();
    GameObject* shell = make("Shell");
    shell->transform()->setParent(car->transform(), false);
    shell->addComponent<SphereCollider>()->setRadius(0.3f);
    listen(car);
    listen(shell);
    rb->setVelocity({5, 0, 0});
    run(2.0f);

    for (const char* line :
         {"Zone.onTriggerEnter(Shell)", "Zone.onTriggerExit(Shell)", "Shell.onTriggerEnter(Zone)",
          "Shell.onTriggerExit(Zone)", "Car.onTriggerEnter(Zone)", "Car.onTriggerExit(Zone)"})
        EXPECT_EQ(journal.count(line), 1) << line;
    EXPECT_EQ(journal.lines.size(), 6u);
    EXPECT_GT(zone->getComponent<ContactListener>()->stays, 5);
    EXPECT_NEAR(car->transform()->position().x, 5.0f, 0.05f); // a trigger pushes nothing
}

TEST_F(Callbacks, DisabledComponentsHearNothing) {
    physics->physicsWorld().setGravity({});
    GameObject* zone = box({0, 0, 0}, {2, 2, 2}, 0.0f, "Zone");
    zone->getComponent<BoxCollider>()->setIsTrigger(true);
    listen(zone)->setEnabled(false);
    GameObject* b = ball({-3, 0, 0});
    listen(b);
    b->getComponent<Rigidbody>()->setVelocity({5, 0, 0});
    run(1.0f);
    EXPECT_EQ(journal.heardBy("Zone"), 0);
    EXPECT_EQ(journal.count("Ball.onTriggerEnter(Zone)"), 1);
}

TEST_F(Callbacks, CollisionEnterReportsTheClosingSpeedToBothSides) {
    listen(ground(0.0f, {10, 1, 10}, "Pad"));
    GameObject* b = ball({0, 5.5f, 0}, 0.5f, 2.0f);
    listen(b);
    run(1.5f);
    ASSERT_EQ(journal.count("Ball.onCollisionEnter(Pad)"), 1);
    ASSERT_EQ(journal.count("Pad.onCollisionEnter(Ball)"), 1);
    // Free fall through 5 m (the ball's bottom starts 5 m above the pad).
    const float closing = std::sqrt(2.0f * 9.81f * 5.0f);
    const Collision* ballSide = nullptr;
    const Collision* padSide = nullptr;
    for (size_t i = 0; i < journal.lines.size(); ++i) {
        if (journal.lines[i] == "Ball.onCollisionEnter(Pad)") ballSide = &journal.collisions[i];
        if (journal.lines[i] == "Pad.onCollisionEnter(Ball)") padSide = &journal.collisions[i];
    }
    ASSERT_TRUE(ballSide && padSide);
    EXPECT_NEAR(ballSide->relativeVelocity.magnitude(), closing, 0.03f * closing);
    EXPECT_NEAR(padSide->relativeVelocity.magnitude(), closing, 0.03f * closing);
    EXPECT_EQ(ballSide->rigidbody, nullptr); // the pad is static
    EXPECT_EQ(padSide->rigidbody, b->getComponent<Rigidbody>());
    EXPECT_EQ(padSide->transform, b->transform());
    ASSERT_GT(ballSide->contactCount, 0);
    EXPECT_EQ(ballSide->contactCount, static_cast<int>(ballSide->contacts.size()));
    // Each side's normal points at itself, and names its own collider first.
    EXPECT_GT(ballSide->GetContact(0).normal.y, 0.9f);
    EXPECT_LT(padSide->GetContact(0).normal.y, -0.9f);
    EXPECT_EQ(ballSide->GetContact(0).thisCollider, b->getComponent<SphereCollider>());
    EXPECT_EQ(ballSide->GetContact(0).otherCollider->gameObject()->name(), "Pad");
    EXPECT_GT(ballSide->impulse.y, 0.0f); // the pad pushed the ball up
}

// How the ball resting on the pad leaves the contact.
struct EndCase {
    const char* name;
    std::function<void(World&, GameObject*)> leave;
    bool ballExists; // afterwards: the pad hears an Exit only from a ball that still exists
};

class ContactEnds : public PhysicsFixture, public testing::WithParamInterface<EndCase> {};

TEST_P(ContactEnds, WithoutCallsIntoTheSideThatLeft) {
    ground(0.0f, {10, 1, 10}, "Pad");
    listen(GameObject::find("Pad"));
    GameObject* b = ball({0, 0.5f, 0});
    listen(b);
    run(0.5f);
    ASSERT_EQ(journal.count("Pad.onCollisionEnter(Ball)"), 1);
    journal.lines.clear();
    journal.collisions.clear();

    GetParam().leave(*world, b);
    run(0.5f);
    EXPECT_EQ(journal.heardBy("Ball"), 0);
    EXPECT_EQ(journal.count("Pad.onCollisionExit(Ball)"), GetParam().ballExists ? 1 : 0);
    EXPECT_EQ(journal.lines.size(), GetParam().ballExists ? 1u : 0u);
    // The contact is over: nothing stays.
    const int stays = GameObject::find("Pad")->getComponent<ContactListener>()->stays;
    run(0.2f);
    EXPECT_EQ(GameObject::find("Pad")->getComponent<ContactListener>()->stays, stays);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ContactEnds,
    testing::Values(
        EndCase{"DestroyObject", [](World& w, GameObject* b) { w.destroy(b); }, false},
        EndCase{"DestroyImmediately", [](World& w, GameObject* b) { w.destroyImmediate(b); }, false},
        EndCase{"DestroyCollider",
                [](World& w, GameObject* b) { w.destroy(b->getComponent<SphereCollider>()); }, false},
        EndCase{"DeactivateObject", [](World&, GameObject* b) { b->setActive(false); }, true},
        EndCase{"DisableCollider",
                [](World&, GameObject* b) { b->getComponent<SphereCollider>()->setEnabled(false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Callbacks, ObjectsDestroyedFromCallbacksAreNeverCalledAgain) {
    // A destroys itself from its own callback; the pad destroys B at once from the pad's callback.
    ground(0.0f, {10, 1, 10}, "Pad");
    struct SelfDestruct : Component {
        int calls = 0;
        void onCollisionStay(const Collision&) override {
            ++calls;
            World::current()->destroy(gameObject());
        }
    };
    struct Destroyer : Component {
        ContactJournal* journal = nullptr;
        int heardByB = -1; // what B had heard when it went
        void onCollisionEnter(const Collision& c) override {
            if (c.gameObject->name() != "B") return;
            heardByB = journal->heardBy("B");
            World::current()->destroyImmediate(c.gameObject);
        }
    };
    GameObject* a = ball({-2, 0.5f, 0}, 0.5f, 1.0f, "A");
    auto* selfDestruct = a->addComponent<SelfDestruct>();
    auto keep = selfDestruct->sharedSelf(); // read its count after it is gone
    auto* destroyer = GameObject::find("Pad")->addComponent<Destroyer>();
    destroyer->journal = &journal;
    GameObject* b = ball({2, 1.5f, 0}, 0.5f, 1.0f, "B");
    listen(b);
    run(1.0f);
    EXPECT_EQ(selfDestruct->calls, 1);
    EXPECT_EQ(GameObject::find("A"), nullptr);
    EXPECT_EQ(GameObject::find("B"), nullptr);
    ASSERT_GE(destroyer->heardByB, 0);
    EXPECT_EQ(journal.heardBy("B"), destroyer->heardByB);
    EXPECT_EQ(physics->physicsWorld().bodyCount(), 1); // only the pad is left
}

} // namespace
} // namespace engine::test
