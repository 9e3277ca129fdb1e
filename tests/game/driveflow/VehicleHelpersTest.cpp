// The small vehicle helpers: self-righting, the splash sequence, the water contact, the boost and
// the driver model / steering wheel swap.

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "game/flow/valueProgress1.h"
#include "game/vehicles/CopyWheel.h"
#include "game/vehicles/ResetRotation.h"
#include "game/vehicles/UnWater.h"
#include "game/vehicles/nitro.h"
#include "game/vehicles/waterCheck.h"
#include "packages/vehicle/CarCamera.h"
#include "tests/game/driveflow/DriveFlowFixture.h"

namespace game::test {
namespace {

using engine::Quaternion;

// Each test builds a few objects by hand, attaches one vehicle helper, advances the world by
// seconds and checks what the helper changed. The car is a plain box body with gravity off, so a
// change of height or speed can be put down to the helper. Tests in which forces or drag must act
// create the physics subsystem themselves; the self-righting, water contact and driver tests do
// without it. The splash and driver helpers are wired on an inactive object that is activated only
// afterwards, so they start with their references set.
class VehicleHelpers : public DriveFlowFixture {
protected:
    // Gravity stays off because the tests read height as the result: a car placed at y = 2 must
    // still be at exactly 2 until a helper lifts it.
    engine::Rigidbody* boxCar(const Vector3& position, const Quaternion& rotation) {
        GameObject* go = make("BoxCar");
        go->transform()->setPositionAndRotation(position, rotation);
        auto* rb = go->addComponent<engine::Rigidbody>();
        rb->setUseGravity(false);
        go->addComponent<engine::BoxCollider>();
        return rb;
    }
};

// ---- self-righting ------------------------------------------------------------------------------

struct RightingCase {
    const char* name;
    Quaternion rotation;
    Vector3 velocity;
    bool righted; // after 3 s
};

class SelfRighting : public VehicleHelpers, public ::testing::WithParamInterface<RightingCase> {};

// Checks just before and just after the three-second mark, at 2.9 s and 3.1 s. The pose is
// captured first, since the expected result after righting is worked out from the original forward
// direction.
TEST_P(SelfRighting, OnlyAStuckCarIsPutBackOnItsWheelsAfterThreeSeconds) {
    const RightingCase& c = GetParam();
    engine::Rigidbody* rb = boxCar({5, 2, 7}, c.rotation);
    rb->setVelocity(c.velocity);
    rb->transform()->setRotation(c.rotation);
    const Vector3 forward = rb->transform()->forward();
    auto* righting = rb->gameObject()->addComponent<ResetRotation>();
    // The run lengths below and the speeds 0.9 and 1.5 in the cases only make sense with these two
    // defaults. If a default changes, the test stops here instead of failing later on a misleading
    // height.
    ASSERT_EQ(righting->waitTime, 3.0f);
    ASSERT_EQ(righting->velocityThreshold, 1.0f);

    run(2.9f);
    EXPECT_EQ(rb->transform()->position().y, 2.0f) << "not before 3 s";
    run(0.2f);
    if (!c.righted) {
        // Brings the total to 6.1 s, past a second full waiting period, so a lift that merely came
        // late would be caught too.
        run(3.0f);
        EXPECT_EQ(rb->transform()->position().y, 2.0f);
        return;
    }
    EXPECT_NEAR(rb->transform()->position().y, 3.0f, 1e-4f) << "lifted 1 m";
    // Righting removes the roll but keeps the pitch. Without roll, up.y is the cosine of the pitch
    // and forward.y is its sine up to sign, hence the square root. For the case pitched 10 degrees
    // nose down, forward.y is about -0.174 and up.y must be about 0.985; for a level car it is 1.
    EXPECT_NEAR(rb->transform()->up().y, std::sqrt(1.0f - forward.y * forward.y), 1e-3f);
    EXPECT_NEAR(rb->transform()->right().y, 0.0f, 1e-4f) << "no roll left";
    // The heading stays.
    const Vector3 now = rb->transform()->forward();
    EXPECT_NEAR(now.x, forward.x, 1e-3f);
    EXPECT_NEAR(now.z, forward.z, 1e-3f);
}

// For a unit quaternion up.y is 1 - 2 * (x * x + z * z), here 1 - 2 * (0.25 + 0.25) = 0 with no
// rounding. Going through the sine and cosine of an angle could leave a tiny remainder of either
// sign.
Quaternion onItsSide() {
    // Facing +x with the roof towards +z: every component is exactly 0.5, so up.y is exactly 0.
    return Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
}

// The two moving cases lie on either side of the 1.0 speed threshold: at 0.9 the overturned car
// still counts as stuck, at 1.5 it is left alone.
INSTANTIATE_TEST_SUITE_P(
    Poses, SelfRighting,
    ::testing::Values(RightingCase{"UprightAtRest", Quaternion::euler(0, 40, 0), {0, 0, 0}, false},
                      RightingCase{"OnItsRoofAtRest", Quaternion::euler(0, 40, 180), {0, 0, 0}, true},
                      RightingCase{"OnItsRoofCreeping", Quaternion::euler(0, 40, 180), {0, 0, 0.9f}, true},
                      RightingCase{"OnItsRoofRolling", Quaternion::euler(0, 40, 180), {0, 0, 1.5f}, false},
                      RightingCase{"OnItsRoofNoseDown", Quaternion::euler(10, 40, 180), {0, 0, 0}, true},
                      RightingCase{"OnItsSide", onItsSide(), {0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleHelpers, OnItsSideMeansUpIsExactlyHorizontal) {
    engine::Rigidbody* rb = boxCar({0, 2, 0}, onItsSide());
    EXPECT_EQ(rb->transform()->up().y, 0.0f); // the case above tests what it says
}

// With the nose straight down, forward has no horizontal part from which to take a heading, and
// keeping the pitch would leave up.y at 0. The car must therefore end up level; otherwise it would
// still count as overturned and be lifted another metre after each further wait.
TEST_F(VehicleHelpers, ACarStandingOnItsNoseIsRightedOnceNotLaunched) {
    engine::Rigidbody* rb = boxCar({0, 2, 0}, Quaternion::euler(90, 0, 0)); // forward points down
    rb->gameObject()->addComponent<ResetRotation>();
    run(3.1f);
    EXPECT_NEAR(rb->transform()->position().y, 3.0f, 1e-4f);
    EXPECT_GT(rb->transform()->up().y, 0.999f);
    run(6.0f);
    EXPECT_NEAR(rb->transform()->position().y, 3.0f, 1e-4f) << "righted, so never lifted again";
}

TEST_F(VehicleHelpers, ACarThatArrivesUpsideDownLateGetsItsFullGraceTime) {
    // Lets the world clock pass the waiting time before the helper exists. A helper that measured
    // from time zero would lift the car at once, whereas it must still be down after 2 s and
    // lifted by 3.2 s.
    run(10.0f);
    engine::Rigidbody* rb = boxCar({0, 2, 0}, Quaternion::euler(0, 0, 180));
    rb->gameObject()->addComponent<ResetRotation>();
    run(2.0f);
    EXPECT_EQ(rb->transform()->position().y, 2.0f);
    run(1.2f);
    EXPECT_NEAR(rb->transform()->position().y, 3.0f, 1e-4f);
}

// ---- splash sequence ----------------------------------------------------------------------------

struct SplashCase {
    const char* name;
    bool inside, isPlayer;
    bool opens;       // the water screen opens at all
    // Counted from the call to Splashing. From inside only, it equals the waitScreen of 1 s set in
    // the test; for the player it is 0, and that also holds when both flags are set.
    float opensAfter; // s
};

class Splash : public VehicleHelpers, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(Splash, StopsTheVehicleAndOpensTheWaterScreenOnlyForThePlayerOrFromInside) {
    const SplashCase& c = GetParam();
    engine::createPhysicsSubsystem(*world);
    engine::Rigidbody* rb = boxCar({0, 0, 0}, Quaternion::identity());
    // The car starts out both moving and spinning, so the zero velocities expected right after the
    // splash prove that it was stopped.
    rb->setVelocity({0, 0, 12});
    rb->setAngularVelocity({0, 3, 0});

    GameObject* rig = make("CameraRig");
    auto* rigComponent = rig->addComponent<ResetRotation>(); // any rig component is switched the same way
    GameObject* waterScreenObject = hidden("WaterScreen");
    auto* waterValue = waterScreenObject->addComponent<valueProgress1>();
    waterValue->waterScreen = true;
    GameObject* controlsScreen = make("ControlsScreen");
    GameObject* controlsPlayer = make("ControlsPlayer");
    GameObject* background = hidden("Background");

    // Kept inactive until all fields are filled in; activating it earlier would start the helper
    // with missing references.
    GameObject* go = hidden("Splasher");
    auto* unWater = go->addComponent<UnWater>();
    unWater->rigid = rb;
    // No push here, which leaves the stop as the only effect on the body. The push has its own
    // test below.
    unWater->forceForward = 0.0f;
    unWater->camMove = rigComponent;
    unWater->waitScreen = 1.0f;
    unWater->waterScreen = waterScreenObject;
    unWater->controlsScreen = controlsScreen;
    unWater->controlsPlayer = controlsPlayer;
    unWater->background = background;
    unWater->waterValue = waterValue;
    go->setActive(true);

    unWater->Splashing(c.inside, c.isPlayer);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    EXPECT_EQ(rb->angularVelocity(), Vector3::zero());
    EXPECT_EQ(rb->drag(), UnWater::kWaterDrag);
    EXPECT_FALSE(rigComponent->enabled());
    // The two flags hide different controls. The screen controls go only when the splash comes
    // from inside and is not the player's, while the player controls go whenever it is the
    // player's, even if both flags are set.
    EXPECT_EQ(controlsScreen->activeSelf(), !(c.inside && !c.isPlayer));
    EXPECT_EQ(controlsPlayer->activeSelf(), !c.isPlayer);
    EXPECT_EQ(background->activeSelf(), c.isPlayer);
    // This flag is what ties the splash to the sound check at the end: when it is set, opening the
    // water screen must not pause the audio listener.
    EXPECT_EQ(waterValue->notVolumeDisable, c.isPlayer);

    // With neither flag set the vehicle has still been stopped, but the sequence goes no further.
    // Ten seconds is ten times waitScreen, so a delayed opening would show.
    if (!c.opens) {
        run(10.0f);
        EXPECT_FALSE(waterScreenObject->activeSelf());
        EXPECT_FALSE(unWater->finished);
        return;
    }
    // Skipped for the immediate cases, where the time to run would be negative. For the delayed
    // case the opening is bracketed between 0.9 s and 1.1 s.
    if (c.opensAfter > 0.1f) {
        run(c.opensAfter - 0.1f);
        EXPECT_FALSE(waterScreenObject->activeSelf());
    }
    run(0.2f);
    EXPECT_TRUE(waterScreenObject->activeSelf());
    EXPECT_TRUE(unWater->finished);
    EXPECT_EQ(engine::AudioListener::pause, !c.isPlayer) << "the player's water screen keeps the sound";
}

INSTANTIATE_TEST_SUITE_P(Who, Splash,
                         ::testing::Values(SplashCase{"Nobody", false, false, false, 0.0f},
                                           SplashCase{"FromInside", true, false, true, 1.0f},
                                           SplashCase{"ThePlayer", false, true, true, 0.0f},
                                           SplashCase{"ThePlayerInside", true, true, true, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The force of 5000 on 100 kg gives 50 m/s² before drag, so the car gathers speed along +x despite
// the water drag. After 3.5 s the push has run out, and within one more second drag alone must
// take away over half of the remaining speed.
TEST_F(VehicleHelpers, SplashFromInsidePushesTheCarOnForThreeSeconds) {
    engine::createPhysicsSubsystem(*world);
    engine::Rigidbody* rb = boxCar({0, 0, 0}, Quaternion::euler(0, 90, 0)); // facing +x
    rb->setMass(100.0f);
    GameObject* go = hidden("Splasher");
    auto* unWater = go->addComponent<UnWater>();
    unWater->rigid = rb;
    unWater->forceForward = 5000.0f;
    unWater->controlsScreen = make("ControlsScreen");
    unWater->waterScreen = hidden("WaterScreen");
    // Longer than the 4.5 s this test runs, so the water screen does not open in the middle of the
    // measurement.
    unWater->waitScreen = 10.0f;
    go->setActive(true);
    unWater->Splashing(true, false);
    run(1.0f);
    EXPECT_GT(rb->velocity().x, 1.0f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
    run(2.5f);
    EXPECT_LE(unWater->waitMove, 0.0f);
    const float coasting = rb->velocity().x;
    run(1.0f);
    EXPECT_LT(rb->velocity().x, coasting * 0.5f) << "no push after 3 s; the water drag stops it";
}

// ---- water contact ------------------------------------------------------------------------------

TEST_F(VehicleHelpers, OnlyTheFirstContactWithTheWaterSwitchesTheControllerOff) {
    GameObject* vehicleObject = make("Hover");
    auto* controller = vehicleObject->addComponent<ResetRotation>(); // stands in for the controller
    auto* check = vehicleObject->addComponent<waterCheck>();
    check->car = controller;
    auto* road = make("Road")->addComponent<engine::BoxCollider>();
    // The road and water boxes are built alike except for the object's name, so the name is what
    // tells the contacts apart. The trigger handler is called directly; no physics step is
    // involved.
    auto* waterBox = make("Water")->addComponent<engine::BoxCollider>();

    check->onTriggerEnter(road);
    EXPECT_TRUE(controller->enabled());
    EXPECT_FALSE(check->already);

    check->onTriggerEnter(waterBox);
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(check->already);

    // Without switching it back on, a second contact that wrongly disabled the controller again
    // would go unnoticed.
    controller->setEnabled(true); // the vehicle is handed back to the driver
    check->onTriggerEnter(waterBox);
    EXPECT_TRUE(controller->enabled()) << "a second water contact does nothing";
}

TEST_F(VehicleHelpers, WaterContactWithoutAControllerIsNoFault) {
    auto* check = make("Hover")->addComponent<waterCheck>();
    auto* waterBox = make("Water")->addComponent<engine::BoxCollider>();
    // The contact must still be recorded when no controller is assigned, so the missing reference
    // may not end the handler early.
    check->onTriggerEnter(waterBox);
    EXPECT_TRUE(check->already);
}

// ---- boost --------------------------------------------------------------------------------------

TEST_F(VehicleHelpers, BoostPushesAlongTheVehiclesForwardOnlyWhileOn) {
    engine::createPhysicsSubsystem(*world);
    // Turned 90 degrees so that the car's forward is world +x. A push along world z instead would
    // show up in velocity z.
    engine::Rigidbody* rb = boxCar({0, 0, 0}, Quaternion::euler(0, 90, 0));
    rb->setMass(500.0f);
    auto* boost = rb->gameObject()->addComponent<nitro>();
    boost->force = 1000.0f;
    // A full second with the boost off comes first; with no gravity the velocity must stay exactly
    // zero.
    run(1.0f);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    boost->GO = true;
    run(1.0f);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 0.1f); // 1000 N on 500 kg for 1 s
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
}

// ---- driver and steering wheel ------------------------------------------------------------------

struct DriverCase {
    const char* name;
    bool isMan;
};

class DriverModel : public VehicleHelpers, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(DriverModel, ChosenDriverShowsAndTheFirstPersonViewSwapsItForTheWheel) {
    // A static setting, so it has to be in place before the hands object is activated, which is
    // when the driver is chosen.
    Config::isMan = GetParam().isMan;
    GameObject* carRoot = make("Car");
    GameObject* wheelObject = make(CopyWheel::kSteeringWheelName);
    wheelObject->transform()->setParent(carRoot->transform());
    wheelObject->transform()->setLocalPosition({-0.36f, 0.94f, 0.65f});
    GameObject* man = hidden("Man", carRoot);
    GameObject* woman = hidden("Woman", carRoot);
    GameObject* hands = hidden("Hands", carRoot);
    hands->transform()->setLocalPosition({-0.3f, 0.9f, 0.5f});
    auto* camera = make("CarCamera")->addComponent<vehicle::CarCamera>();

    auto* copy = hands->addComponent<CopyWheel>();
    copy->player = man;
    copy->girl = woman;
    copy->wait = 0.5f;
    copy->cam = camera;
    hands->setActive(true);
    // The test never assigns the wheel. The helper finds it by its fixed object name during
    // activation, before the 0.5 s wait has begun to count.
    EXPECT_EQ(copy->wheel.get(), wheelObject->transform());
    GameObject* driver = GetParam().isMan ? man : woman;
    EXPECT_TRUE(driver->activeSelf());
    EXPECT_FALSE((GetParam().isMan ? woman : man)->activeSelf());

    // Brackets the 0.5 s wait at 0.4 s and 0.6 s. Until it is over the wheel must remain a child
    // of the car.
    run(0.4f);
    EXPECT_FALSE(copy->set);
    EXPECT_EQ(wheelObject->transform()->parent(), carRoot->transform());
    run(0.2f);
    EXPECT_TRUE(copy->set);
    EXPECT_EQ(wheelObject->transform()->parent(), hands->transform());
    // A zero local position puts the wheel exactly where the hands are, at (-0.3, 0.9, 0.5) in the
    // car, no longer at its own (-0.36, 0.94, 0.65).
    EXPECT_EQ(wheelObject->transform()->localPosition(), Vector3::zero());

    // The swap is checked in both directions, one frame after each camera change, because the
    // helper has to follow the camera continuously and not just once.
    camera->switchToFirstPerson();
    step(1, kDt);
    EXPECT_FALSE(driver->activeSelf());
    EXPECT_TRUE(wheelObject->activeSelf());
    camera->switchToThirdPerson();
    step(1, kDt);
    EXPECT_TRUE(driver->activeSelf());
    EXPECT_FALSE(wheelObject->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverModel,
                         ::testing::Values(DriverCase{"Man", true}, DriverCase{"Woman", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::test
