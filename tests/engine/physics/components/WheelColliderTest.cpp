// WheelCollider components on a four-wheel rig: driving, braking, the ground hit and the wheel pose.

#include <gtest/gtest.h>

#include <array>

#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

// Lets go of its wheels when switched off, as a car controller does, after the body has gone.
class WheelReleaser : public Component {
public:
    std::array<WheelCollider*, 4> wheels{};
    void onDisable() override {
        for (auto* w : wheels)
            w->setMotorTorque(0.0f);
    }
};

// A 1200 kg, 1.8 × 0.6 × 4.2 m body on four wheels (radius 0.35 m, 0.3 m travel) on child objects.
class Rig : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        floor = ground()->getComponent<BoxCollider>();
        car = make("Car");
        car->transform()->setPosition({0, 1.0f, 0});
        body = car->addComponent<Rigidbody>();
        body->setMass(1200.0f);
        body->setCenterOfMass({0, -0.25f, 0});
        car->addComponent<BoxCollider>()->setSize({1.8f, 0.6f, 4.2f});
        const Vector3 corners[4] = {
            {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = make(names[i]);
            w->transform()->setParent(car->transform(), false);
            w->transform()->setLocalPosition(corners[i]);
            wheels[i] = w->addComponent<WheelCollider>();
            wheels[i]->setRadius(0.35f);
            wheels[i]->setSuspensionDistance(0.3f);
        }
        run(1.5f); // settle on the suspension
    }
    float forwardSpeed() const { return Vector3::dot(body->velocity(), car->transform()->forward()); }
    void setMotor(float t) {
        for (auto* w : wheels)
            w->setMotorTorque(t);
    }
    void setBrake(float t) {
        for (auto* w : wheels)
            w->setBrakeTorque(t);
    }

    BoxCollider* floor = nullptr;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};
};

TEST_F(Rig, RestsOnItsWheels) {
    for (auto* w : wheels) {
        EXPECT_EQ(w->attachedRigidbody(), body);
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->sprungMass(), 300.0f, 30.0f);
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.35f, 0.01f); // the visible wheel stands on the ground
    }
    EXPECT_NEAR(car->transform()->position().y, 0.6f, 0.05f);
    EXPECT_LT(body->velocity().magnitude(), 0.05f);
}

TEST_F(Rig, AcceleratesUnderMotorTorqueAndStopsUnderBrakeTorque) {
    setMotor(300.0f);
    run(3.0f);
    const float speed = forwardSpeed();
    EXPECT_GT(speed, 5.0f);
    WheelHit hit;
    ASSERT_TRUE(wheels[2]->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, floor);
    EXPECT_LT(hit.forwardSlip, 0.0f); // driving: the tyre turns faster than the ground passes
    EXPECT_GT(hit.force, 2000.0f);
    EXPECT_GT(wheels[2]->rpm(), 60.0f * speed / (2.0f * Mathf::PI * 0.35f) * 0.9f);

    setMotor(0.0f);
    setBrake(3000.0f);
    run(3.0f);
    EXPECT_LT(std::fabs(forwardSpeed()), 0.1f);
    EXPECT_NEAR(wheels[0]->rpm(), 0.0f, 1.0f);
}

TEST_F(Rig, DisabledWheelsApplyNothing) {
    for (auto* w : wheels)
        w->setEnabled(false);
    setMotor(500.0f); // kept for when they come back, applied by none
    run(1.5f);
    WheelHit hit;
    EXPECT_FALSE(wheels[0]->GetGroundHit(hit));
    EXPECT_FALSE(wheels[0]->isGrounded());
    EXPECT_NEAR(car->transform()->position().y, 0.3f, 0.03f); // down on its body
    EXPECT_LT(body->velocity().magnitude(), 0.1f);
    for (auto* w : wheels)
        w->setEnabled(true);
    EXPECT_EQ(wheels[0]->motorTorque(), 500.0f);
    run(1.0f);
    EXPECT_GT(forwardSpeed(), 1.0f);
}

TEST_F(Rig, SteeringTurnsTheCarRight) {
    wheels[0]->setSteerAngle(20.0f);
    wheels[1]->setSteerAngle(20.0f);
    setMotor(200.0f);
    run(3.0f);
    EXPECT_GT(car->transform()->position().x, 1.0f);
    const float yaw = car->transform()->eulerAngles().y;
    EXPECT_GT(yaw, 10.0f);
    EXPECT_LT(yaw, 180.0f);
}

// At window frame rates a smoothed body is drawn between steps; its visible wheels stay on it.
TEST_F(Rig, VisibleWheelsGoWhereTheSmoothedBodyIsDrawn) {
    body->setInterpolation(RigidbodyInterpolation::Interpolate);
    setMotor(400.0f);
    run(2.0f);
    int smoothed = 0;
    for (int frame = 0; frame < 30; ++frame) {
        step(1, 1.0f / 60.0f);
        const Transform* t = car->transform();
        if (t->position() != body->position()) ++smoothed;
        for (auto* w : wheels) {
            Vector3 p;
            Quaternion q;
            w->GetWorldPose(p, q);
            const Vector3 onBody = t->inverseTransformPoint(p);
            EXPECT_NEAR(onBody.x, w->transform()->localPosition().x, 1e-3f) << frame;
            EXPECT_NEAR(onBody.z, w->transform()->localPosition().z, 1e-3f) << frame;
        }
    }
    EXPECT_GT(smoothed, 20);
    EXPECT_GT(forwardSpeed(), 3.0f); // fast enough that a step behind would be far off
}

TEST_F(Rig, DestroyingACarWarnsAboutNoneOfItsWheels) {
    car->addComponent<WheelReleaser>()->wheels = wheels;
    LogCapture log;
    world->destroy(car);
    step(2);
    EXPECT_FALSE(log.contains("has no Rigidbody")) << "a car being destroyed is no wiring fault";
}

TEST_F(Rig, AWheelWithNoBodyAboveItIsReported) {
    LogCapture log;
    GameObject* loose = make("Loose");
    loose->addComponent<WheelCollider>()->setRadius(0.35f);
    step(1);
    EXPECT_TRUE(log.contains("WheelCollider on Loose has no Rigidbody"));
}

} // namespace
} // namespace engine::test
