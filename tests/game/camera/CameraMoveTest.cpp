// The player camera rig on a scripted car: the chase view's damping and wall handling, the swing
// back to neutral, the interior and free roadside views and the view switch.

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/camera/Utilso.h"
#include "tests/game/camera/CameraRigFixture.h"

namespace game::test {
namespace {

using engine::Mathf::deltaAngle;

// Tests each component on its own because one NaN or infinity spoils the whole rotation. It is
// needed where the camera sits exactly on its aim point and has no direction to look along.
bool finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// ---- Return to neutral --------------------------------------------------------------------------

struct SnapCase {
    const char* name;
    Vector3 rotateView;
    // True when a single step must zero the offset and clear isRotation; false when the ease must
    // carry on.
    bool snaps;
};

class NeutralSnap : public CameraRigFixture, public testing::WithParamInterface<SnapCase> {};

// The limit is strict and applies to the size of each component, not to the length of the vector.
// A component of exactly 0.1 or -0.1 keeps the ease running, even if the other two are already
// under the limit.
TEST_P(NeutralSnap, EndsOnlyWhenEveryComponentIsBelowATenthOfADegree) {
    const SnapCase& c = GetParam();
    buildRig();
    startRig();
    // Set after startRig, because activation starts the opening swing and would overwrite the
    // case's offset. Velocity is cleared too, so the step starts from rest and depends on the
    // offset alone.
    rig->rotateView = c.rotateView;
    rig->velocity = Vector3::zero();
    rig->isRotation = true;
    step(1);
    if (c.snaps) {
        EXPECT_EQ(rig->rotateView, Vector3::zero());
        EXPECT_FALSE(rig->isRotation);
    } else {
        EXPECT_TRUE(rig->isRotation);
        EXPECT_NE(rig->rotateView, Vector3::zero());
        EXPECT_LT(rig->rotateView.magnitude(), c.rotateView.magnitude()) << "still easing towards zero";
    }
}

// Each case that does not snap has just one component at the limit, so a check that skipped an
// axis or ignored the sign would fail one of them.
INSTANTIATE_TEST_SUITE_P(Cases, NeutralSnap,
                         testing::Values(SnapCase{"allSmall", {0.09f, -0.09f, 0.05f}, true},
                                         SnapCase{"zero", {0, 0, 0}, true},
                                         SnapCase{"pitchAtTenth", {0.1f, 0, 0}, false},
                                         SnapCase{"yawAtMinusTenth", {0.02f, -0.1f, 0}, false},
                                         SnapCase{"rollAtTenth", {0, 0, 0.1f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame is 0.02 s, so 80 degrees per second allows 1.6 degrees a frame. Covering 80 degrees
// takes at least 50 frames even at full speed, and the ease makes it longer.
TEST_F(CameraRigFixture, OpeningSwingEasesBackAtMostEightyDegreesPerSecond) {
    buildRig();
    // Activation alone sets up the swing. startRig is not used because its built-in step would
    // hide the first frame from the per-frame checks.
    cameraObject->setActive(true);
    float previous = 80.0f;
    int frames = 0;
    // The cap of 500 frames keeps a swing that never ends from hanging the test; isRotation would
    // then still be set and fail the check after the loop.
    while (rig->isRotation && frames < 500) {
        step(1);
        ++frames;
        const float yaw = rig->rotateView.y;
        ASSERT_LE(previous - yaw, 80.0f * 0.02f + 1e-3f) << "frame " << frames;
        ASSERT_GE(yaw, 0.0f) << "no overshoot past neutral";
        previous = yaw;
    }
    EXPECT_FALSE(rig->isRotation);
    EXPECT_EQ(rig->rotateView, Vector3::zero());
    EXPECT_GT(frames, 50) << "80 degrees cannot go in under a second";
}

TEST_F(CameraRigFixture, OffsetWaitsInTheFreeViewAndEasesOnceBackInTheChase) {
    buildRig();
    startRig();
    rig->ChangeAngleCam(2);
    // isRotation is still set from the opening swing, which has run for one frame only, so it is
    // the free view that holds this offset still.
    rig->rotateView = {0, 30, 0};
    step(10);
    EXPECT_EQ(rig->rotateView, (Vector3{0, 30, 0}));
    rig->ChangeAngleCam(0);
    step(1);
    EXPECT_LT(rig->rotateView.y, 30.0f);
}

TEST_F(CameraRigFixture, ResetViewOffKeepsTheSwing) {
    buildRig();
    startRig();
    rig->setResetView(false);
    // Read after the first frame, so it is the partly eased opening swing. The comparison after 20
    // frames is exact because nothing may touch the offset while the reset is off.
    const Vector3 swing = rig->rotateView;
    step(20);
    EXPECT_EQ(rig->rotateView, swing);
    rig->setResetView(true);
    step(1);
    EXPECT_LT(rig->rotateView.y, swing.y);
}

// ---- setRotate ----------------------------------------------------------------------------------

struct RotateCase {
    const char* name;
    // The view the rig is in: 0 is the chase, 1 the interior and 2 the free roadside view.
    int mode;
    float pitchBefore;
    float pitchAdded;
    // The plain sum of the two pitches, except in the chase view, where it never goes below -22:
    // -10 and -20 add up to -30 and are raised to -22.
    float pitchAfter;
};

class SetRotate : public CameraRigFixture, public testing::WithParamInterface<RotateCase> {};

// The rig is never activated here, so no frame can ease the offset between setRotate and the
// checks. Yaw has no bound in these cases: 5 + 10 gives 15 in each view.
TEST_P(SetRotate, BoundsThePitchOnlyInTheChaseView) {
    const RotateCase& c = GetParam();
    buildRig();
    rig->ModeAngle = c.mode;
    rig->rotateView = {c.pitchBefore, 5, 0};
    rig->isRotation = false;
    rig->setRotate({c.pitchAdded, 10, 0});
    EXPECT_FLOAT_EQ(rig->rotateView.x, c.pitchAfter);
    EXPECT_FLOAT_EQ(rig->rotateView.y, 15.0f);
    EXPECT_TRUE(rig->isRotation) << "a swing restarts the ease back";
}

// The bound works on one side only: a chase pitch of 40 passes unchanged. The same -30 that is cut
// to -22 in the chase view is kept in the other two.
INSTANTIATE_TEST_SUITE_P(Cases, SetRotate,
                         testing::Values(RotateCase{"chaseBelowBound", 0, -10, -20, -22},
                                         RotateCase{"chaseAtBound", 0, 0, -22, -22},
                                         RotateCase{"chaseAbove", 0, -10, -5, -15},
                                         RotateCase{"chaseUp", 0, 0, 40, 40},
                                         RotateCase{"interiorUnbounded", 1, -10, -20, -30},
                                         RotateCase{"freeUnbounded", 2, -10, -20, -30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraRigFixture, SetAngleRaisesTheChaseOffset) {
    buildRig();
    startSettled();
    const float lowHeight = cameraPosition().y;
    rig->SetAngle(40.0f);
    EXPECT_FLOAT_EQ(rig->AngleDefault, 40.0f);
    // The sine goes in as the height against a backward length of 1 before normalising, so the
    // slope is sin(40°) = 0.643 and the true elevation is about 33 degrees.
    expectNear(rig->backwardUp, Vector3{0, std::sin(40.0f * engine::Mathf::Deg2Rad), -1}.normalized());
    // The direction changes at once but the height is damped, so the camera needs time to climb.
    // At 8 m the height above the aim point goes from about 2.48 m to 4.33 m, well over the one
    // metre asked for.
    step(100);
    EXPECT_GT(cameraPosition().y, lowHeight + 1.0f);
}

// ---- Chase view ---------------------------------------------------------------------------------

TEST_F(CameraRigFixture, ChaseSettlesBehindTheCarLookingAtTheAimPoint) {
    buildRig({5, 0, 5}, 90.0f);
    startSettled();
    // Measured from the aim point, 3 m above the car, since the chase distance is counted from
    // there and not from the car's own position.
    const Vector3 offset = cameraPosition() - aimPoint();
    EXPECT_NEAR(offset.magnitude(), 8.0f, 1e-3f);
    // 19 degrees up from straight behind a car that faces +x.
    const float s = std::sin(19.0f * engine::Mathf::Deg2Rad);
    // The direction before scaling is (-1, s, 0) with s = 0.326, whose length is 1.052. Scaled to
    // 8 m, this puts the camera about 7.61 m behind and 2.48 m above the aim point.
    const float norm = std::sqrt(1.0f + s * s);
    EXPECT_NEAR(offset.x, -8.0f / norm, 1e-3f);
    EXPECT_NEAR(offset.y, 8.0f * s / norm, 1e-3f);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3f);
    const Vector3 forward = cameraObject->transform()->forward();
    expectNear(forward, (-offset).normalized(), 1e-3f);
}

struct YawCase {
    const char* name;
    float from;
    float to;
    float afterOneStep; // 13% of the short way
};

class YawDamping : public CameraRigFixture, public testing::WithParamInterface<YawCase> {};

// From 170 to -170 the short way is +20 degrees, so one step adds 2.6. Plain subtraction would
// give -340 and a step of -44.2 in the wrong direction.
TEST_P(YawDamping, TakesTheShortWayRound) {
    const YawCase& c = GetParam();
    buildRig({0, 0, 0}, c.from);
    startRig();
    // Compared through deltaAngle because the rig may hold the same heading a full turn away, for
    // example 190 for -170.
    ASSERT_NEAR(deltaAngle(rig->currentRotationAngle, c.from), 0.0f, 1e-3f);
    const float start = rig->currentRotationAngle;
    car->transform()->setRotation(Quaternion::euler(0, c.to, 0));
    step(1);
    // The difference is taken without wrapping, so the stored angle must run on past 180 or below
    // 0 instead of jumping by a full turn.
    EXPECT_NEAR(rig->currentRotationAngle - start, c.afterOneStep, 1e-3f);
    step(300);
    EXPECT_NEAR(deltaAngle(rig->currentRotationAngle, c.to), 0.0f, 1e-2f);
    // Convergence alone would also pass after a long swing, as both ways end on the same heading.
    // The total change tells them apart: 20 degrees against 340.
    EXPECT_LT(std::fabs(rig->currentRotationAngle - start), 180.0f) << "never swung the long way";
}

INSTANTIATE_TEST_SUITE_P(Cases, YawDamping,
                         testing::Values(YawCase{"acrossSouthLeft", 170, -170, 2.6f},
                                         YawCase{"acrossSouthRight", -170, 170, -2.6f},
                                         YawCase{"acrossNorthDown", 10, 350, -2.6f},
                                         YawCase{"acrossNorthUp", 350, 10, 2.6f},
                                         YawCase{"quarterTurn", 0, 90, 11.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

// With DynamicCam off the yaw is copied instead of damped. A damped step would reach only 13% of
// the turn, 15.6 degrees.
TEST_F(CameraRigFixture, RigidChaseTakesTheYawAtOnce) {
    buildRig();
    rig->DynamicCam = false;
    startRig();
    car->transform()->setRotation(Quaternion::euler(0, 120, 0));
    step(1);
    EXPECT_NEAR(rig->currentRotationAngle, 120.0f, 1e-3f);
}

TEST_F(CameraRigFixture, HeightLagsATenthPerPhysicsStep) {
    buildRig();
    startSettled();
    const float before = cameraPosition().y;
    car->transform()->setPosition({0, 1, 0});
    step(1); // the rig sees the new aim point after this frame
    // The baseline is taken after the first frame because the rig does not react to the raised car
    // until the next physics step. That step then closes a tenth of the one metre gap, which is
    // 0.1.
    const float seen = rig->currentHeight;
    step(1);
    EXPECT_NEAR(rig->currentHeight - seen, 0.1f, 1e-3f);
    step(300);
    EXPECT_NEAR(cameraPosition().y, before + 1.0f, 1e-3f);
}

struct WallCase {
    const char* name;
    int layer;
    // Only layers 4 and 9 stop the camera; a box on another layer must leave both position and
    // distance untouched.
    bool blocks;
};

class ChaseWall : public CameraRigFixture, public testing::WithParamInterface<WallCase> {};

TEST_P(ChaseWall, PullsInAtOnceAndBacksOutAtTwoAndAHalfMetresPerSecond) {
    const WallCase& c = GetParam();
    buildRig();
    // The chase distance has to be fully grown first. Otherwise it would still be lengthening by
    // itself and could not be told apart from the wall's effect.
    startSettled();
    const Vector3 unobstructed = rig->normalCam;
    ASSERT_EQ(cameraPosition(), unobstructed);

    // Behind the car, across the line from the aim point to the chase position.
    engine::GameObject* block = wall({0, 3, -4}, {20, 20, 1}, c.layer);
    // One frame is enough for pulling in, because shortening is immediate; only lengthening is
    // limited in speed.
    step(1);
    if (!c.blocks) {
        EXPECT_EQ(cameraPosition(), unobstructed);
        EXPECT_FLOAT_EQ(rig->currentDistance, 8.0f);
        return;
    }
    // The sphere's centre stops radiusCam short of the wall face at z = -3.5.
    const float hitDistance = 2.9f / -rig->newDirection.z;
    EXPECT_NEAR(rig->currentDistance, hitDistance, 2e-2f);
    expectNear(cameraPosition(), aimPoint() + rig->newDirection * rig->currentDistance);

    block->setActive(false);
    const float pulledIn = rig->currentDistance;
    step(10);
    // Ten frames of 0.02 s at 2.5 m/s give back 0.5 m, so the distance goes from about 3.05 to
    // 3.55.
    EXPECT_NEAR(rig->currentDistance, pulledIn + 10 * 2.5f * 0.02f, 1e-4f);
    expectNear(cameraPosition(), aimPoint() + rig->newDirection * rig->currentDistance);
    // The remaining 4.45 m takes 89 frames at 0.05 m each. The spare frames show that the distance
    // stops at 8 and does not run past it.
    step(100);
    EXPECT_FLOAT_EQ(rig->currentDistance, 8.0f);
    EXPECT_EQ(cameraPosition(), rig->normalCam);
    expectNear(rig->normalCam, unobstructed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChaseWall,
                         testing::Values(WallCase{"buildings", 4, true}, WallCase{"barrier", 9, true},
                                         WallCase{"defaultLayer", 0, false}, WallCase{"props", 12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no distance there is no offset to normalise, so the direction must stay exactly zero and
// the rotation must not turn into NaN.
TEST_F(CameraRigFixture, ZeroChaseOffsetSitsOnTheAimPoint) {
    buildRig();
    rig->distance = 0.0f;
    startRig();
    step(10);
    EXPECT_EQ(rig->newDirection, Vector3::zero());
    EXPECT_EQ(cameraPosition(), aimPoint());
    EXPECT_TRUE(finite(cameraObject->transform()->rotation()));
    // The car moves only in x and z, so the height damping plays no part and the camera must be on
    // the new aim point after a single frame.
    car->transform()->setPosition({4, 0, -2});
    step(1);
    EXPECT_EQ(cameraPosition(), aimPoint());
    EXPECT_TRUE(finite(cameraObject->transform()->rotation()));
}

TEST_F(CameraRigFixture, DoesNothingWhenSwitchedOff) {
    buildRig();
    rig->isWork = false;
    // Both values are set before activation, so the test covers the creation callback as well as
    // the frames: neither may move the camera or change its near plane.
    cameraObject->transform()->setPosition({1, 2, 3});
    camera->nearClipPlane = 0.3f;
    startRig();
    car->transform()->setPosition({10, 0, 0});
    step(20);
    EXPECT_EQ(cameraPosition(), (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.3f);
    // The target stays empty even though myAircraft is wired, so a rig that is switched off does
    // not pick up its car.
    EXPECT_FALSE(rig->target);
}

TEST_F(CameraRigFixture, FollowsACarThatArrivesAfterTheFirstFrame) {
    buildRig();
    rig->myAircraft = nullptr;
    // Capturing starts before activation, so all six frames without a car are covered and must
    // yield one warning between them.
    engine::LogCapture log;
    startRig();
    step(5);
    EXPECT_EQ(log.count("has nothing to follow"), 1u) << "one warning, not one a frame";
    rig->myAircraft = car->transform();
    step(1);
    EXPECT_EQ(rig->target.get(), car->transform());
    EXPECT_NE(cameraPosition(), Vector3::zero());
}

// ---- View switch --------------------------------------------------------------------------------

struct ViewCase {
    int mode;
    float nearPlane;
};

class ChangeView : public CameraRigFixture, public testing::WithParamInterface<ViewCase> {};

TEST_P(ChangeView, SetsNearPlaneAndFieldOfView) {
    buildRig();
    startRig();
    // The field of view and near plane start at values that no view uses, so the checks pass only
    // if the switch really writes both.
    camera->fieldOfView = 45.0f;
    camera->nearClipPlane = 0.3f;
    rig->ChangeAngleCam(GetParam().mode);
    EXPECT_EQ(rig->ModeAngle, GetParam().mode);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, GetParam().nearPlane);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

// The cases have no name generator, so they are numbered from 0, which here matches the mode each
// one tests.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeView,
                         testing::Values(ViewCase{0, 0.65f}, ViewCase{1, 0.1f}, ViewCase{2, 0.65f}));

TEST_F(CameraRigFixture, CreationSetsTheChaseNearPlane) {
    buildRig();
    camera->nearClipPlane = 0.3f;
    // No step follows, so the near plane has to come from activation itself and not from the first
    // frame or a view switch.
    cameraObject->setActive(true);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.65f);
}

TEST_F(CameraRigFixture, UnknownViewFreezesTheCamera) {
    buildRig();
    startSettled();
    camera->fieldOfView = 47.0f;
    const Vector3 position = cameraPosition();
    const Quaternion rotation = cameraObject->transform()->rotation();
    const float yaw = rig->currentRotationAngle;
    // An unknown mode is stored as it is, neither refused nor brought back into range, and no
    // view's update then runs.
    rig->ChangeAngleCam(3);
    EXPECT_EQ(rig->ModeAngle, 3);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 47.0f) << "only the three views reset the lens";
    // The car both moves and turns, so any remaining follow in position, rotation or damped yaw
    // would show up in the exact comparisons below.
    car->transform()->setPositionAndRotation({20, 2, 30}, Quaternion::euler(0, 70, 0));
    step(30);
    EXPECT_EQ(cameraPosition(), position);
    EXPECT_EQ(cameraObject->transform()->rotation(), rotation);
    EXPECT_FLOAT_EQ(rig->currentRotationAngle, yaw);
}

TEST_F(CameraRigFixture, InteriorViewRidesTheAnchorWithTheSwingInItsFrame) {
    buildRig({3, 0, 4}, 90.0f);
    engine::GameObject* anchor = make("InteriorCam");
    anchor->transform()->setParent(car->transform(), false);
    anchor->transform()->setLocalPosition({-0.35f, 1.1f, 0.2f});
    rig->InterieurCam = anchor->transform();
    startRig();
    rig->ChangeAngleCam(1);
    // The reset has to be off before the offset is set, or the step would ease the 30 degrees and
    // the expected direction would no longer match.
    rig->setResetView(false);
    rig->rotateView = {0, 30, 0};
    step(1);
    // The anchor's offset turns with the car: facing +x at (3, 0, 4), the seat lands at (3.2, 1.1,
    // 4.35).
    expectNear(cameraPosition(), anchor->transform()->position());
    // The swing is multiplied on the right, so it turns about the anchor's own axes. The car's 90
    // degrees and the swing's 30 add up to a heading of 120.
    const Vector3 expected =
        anchor->transform()->rotation() * Quaternion::euler(0, 30, 0) * Vector3::forward();
    expectNear(cameraObject->transform()->forward(), expected);
    EXPECT_NEAR(cameraObject->transform()->eulerAngles().y, 120.0f, 1e-2f);
}

// A car spawned at run time brings its own seat: with no anchor wired, the interior view takes the
// followed car's "InteriorCamera", however deep in the car it sits.
TEST_F(CameraRigFixture, InteriorViewFindsTheSeatOfASpawnedCar) {
    buildRig({3, 0, 4}, 90.0f);
    engine::GameObject* chassis = make("Chassis");
    chassis->transform()->setParent(car->transform(), false);
    engine::GameObject* seat = make("InteriorCamera");
    seat->transform()->setParent(chassis->transform(), false);
    seat->transform()->setLocalPosition({-0.35f, 1.2f, 0.1f});
    startRig();
    rig->ChangeAngleCam(1);
    step(1);
    // The seat that was found is stored in InterieurCam, the same field a wired anchor uses.
    EXPECT_EQ(rig->InterieurCam.get(), seat->transform());
    expectNear(cameraPosition(), seat->transform()->position());
}

// ---- Free roadside view -------------------------------------------------------------------------

// Where a new roadside spot may fall relative to a car: 5-9 m up, 5-14 m ahead or behind and to
// either side.
void expectRoadsideSpot(Vector3 spot, const engine::Transform& car) {
    const Vector3 off = spot - car.position();
    const float up = off.y;
    // Projected on the car's own axes, so the limits hold for any heading. The cars checked here
    // are only yawed, which keeps both axes level and the height out of these two values.
    const float along = std::fabs(Vector3::dot(off, car.forward()));
    const float side = std::fabs(Vector3::dot(off, car.right()));
    EXPECT_GE(up, 5.0f - 1e-3f);
    EXPECT_LE(up, 9.0f + 1e-3f);
    EXPECT_GE(along, 5.0f - 1e-3f);
    EXPECT_LE(along, 14.0f + 1e-3f);
    EXPECT_GE(side, 5.0f - 1e-3f);
    EXPECT_LE(side, 14.0f + 1e-3f);
}

TEST_F(CameraRigFixture, FreeViewPlacesAtOnceThenZoomsFromTheDistance) {
    buildRig({10, 0, 20}, 90.0f);
    startRig();
    camera->fieldOfView = 45.0f;
    rig->ChangeAngleCam(2);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    // The switch picks the spot straight away, before any frame runs, and resets the lens to 60.
    // The zoom follows with the next step.
    const Vector3 spot = rig->cameraFreePos;
    expectRoadsideSpot(spot, *car->transform());

    step(1);
    EXPECT_EQ(cameraPosition(), spot);
    // This distance is |dx| + |dz|. With the car square to the axes it lies between 10 and 28 m,
    // which gives a field of view between about 57.1 and 51.9 degrees.
    const float d = Utilso::DistanceFast(spot, car->transform()->position());
    EXPECT_FLOAT_EQ(rig->cameraFreeRefreshDist, d);
    EXPECT_NEAR(camera->fieldOfView, 60.0f - 52.0f * d / 180.0f, 1e-4f);
    EXPECT_LT(camera->fieldOfView, 60.0f);
    // The free view looks at the car's own position, not at the raised point the chase view aims
    // for.
    expectNear(cameraObject->transform()->forward(), (car->transform()->position() - spot).normalized(),
               1e-3f);
}

TEST_F(CameraRigFixture, FreeViewEnteredDirectlyNeverShowsAStaleSpot) {
    buildRig({40, 0, -30}, 0.0f);
    startRig();
    rig->cameraFreePos = {900, 5, 900}; // left from a drive long ago
    // Setting the mode directly skips the placement done by ChangeAngleCam. The old spot is 860 +
    // 930 = 1790 m away, so the frame itself must replace it before placing the camera.
    rig->ModeAngle = 2;
    step(1);
    expectRoadsideSpot(cameraPosition(), *car->transform());
    EXPECT_EQ(cameraPosition(), rig->cameraFreePos);
}

TEST_F(CameraRigFixture, RoadsideSpotsCoverEverySideOfTheCar) {
    buildRig({0, 0, 0}, 30.0f);
    startRig();
    bool ahead = false, behind = false, left = false, right = false;
    for (int i = 0; i < 60; ++i) {
        rig->cameraFreeNewPos();
        expectRoadsideSpot(rig->cameraFreePos, *car->transform());
        // The car stands at the origin, so the spot is already its offset from the car and nothing
        // has to be subtracted.
        const float along = Vector3::dot(rig->cameraFreePos, car->transform()->forward());
        const float side = Vector3::dot(rig->cameraFreePos, car->transform()->right());
        (along > 0 ? ahead : behind) = true;
        (side > 0 ? right : left) = true;
    }
    EXPECT_TRUE(ahead && behind && left && right);
}

struct ZoomCase {
    Vector3 carPosition;
    float fov;
};

class FreeZoom : public CameraRigFixture, public testing::WithParamInterface<ZoomCase> {};

// The field of view is 60 - 52 * d / 180 and stops narrowing at 180 m. The car at (45, 7, -45) is
// 45 + 45 = 90 m away, which gives 60 - 26 = 34; at 250 m it stays at 8.
TEST_P(FreeZoom, NarrowsWithTheManhattanDistance) {
    buildRig();
    startRig();
    rig->ModeAngle = 2;
    rig->cameraFreePos = {0, 5, 0};
    // Runs one frame with the car right below the spot, so the view has settled there before the
    // car moves away.
    step(1);
    car->transform()->setPosition(GetParam().carPosition);
    step(1);
    EXPECT_NEAR(camera->fieldOfView, GetParam().fov, 1e-3f);
    EXPECT_EQ(rig->cameraFreePos, (Vector3{0, 5, 0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeZoom,
                         testing::Values(ZoomCase{{0, 0, 0}, 60.0f}, ZoomCase{{90, 0, 0}, 34.0f},
                                         ZoomCase{{45, 7, -45}, 34.0f}, ZoomCase{{0, 0, 180}, 8.0f},
                                         ZoomCase{{-250, 0, 0}, 8.0f}));

struct RefreshCase {
    const char* name;
    Vector3 carPosition;
    bool replaced;
};

class FreeRefresh : public CameraRigFixture, public testing::WithParamInterface<RefreshCase> {};

// The limit is strict and uses the distance without height: 130 + 130 and 200 + 60 are exactly 260
// and keep the spot, while 130.01 + 130 replaces it.
TEST_P(FreeRefresh, JumpsOnlyBeyondTwoHundredSixtyMetres) {
    const RefreshCase& c = GetParam();
    buildRig();
    startRig();
    rig->ModeAngle = 2;
    rig->cameraFreePos = {0, 5, 0};
    step(1);
    ASSERT_EQ(cameraPosition(), (Vector3{0, 5, 0}));
    car->transform()->setPosition(c.carPosition);
    step(1);
    if (c.replaced) {
        expectRoadsideSpot(rig->cameraFreePos, *car->transform());
        EXPECT_EQ(cameraPosition(), rig->cameraFreePos);
        // After a jump the distance is measured again from the new spot in the same frame. Zooming
        // with the old distance would show one frame at the narrowest lens.
        const float d = Utilso::DistanceFast(rig->cameraFreePos, c.carPosition);
        EXPECT_FLOAT_EQ(rig->cameraFreeRefreshDist, d);
        EXPECT_NEAR(camera->fieldOfView, 60.0f - 52.0f * d / 180.0f, 1e-4f);
    } else {
        EXPECT_EQ(rig->cameraFreePos, (Vector3{0, 5, 0}));
        EXPECT_EQ(cameraPosition(), (Vector3{0, 5, 0}));
        EXPECT_FLOAT_EQ(rig->cameraFreeRefreshDist, 260.0f);
        // The kept spot is 260 m away, beyond the 180 m where the zoom ends, so the lens is at its
        // narrowest.
        EXPECT_FLOAT_EQ(camera->fieldOfView, 8.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeRefresh,
                         testing::Values(RefreshCase{"exactly260", {130, 0, 130}, false},
                                         RefreshCase{"exactly260Behind", {-200, 40, -60}, false},
                                         RefreshCase{"justBeyond", {130.01f, 0, 130}, true},
                                         RefreshCase{"farAway", {0, 0, -900}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Helpers ------------------------------------------------------------------------------------

TEST(Utilso, DistanceFastIgnoresHeight) {
    // |1 + 3| + |-2 - 4| = 4 + 6 = 10; the 150 m between the heights is left out.
    EXPECT_FLOAT_EQ(Utilso::DistanceFast({1, 100, -2}, {-3, -50, 4}), 10.0f);
    EXPECT_FLOAT_EQ(Utilso::DistanceFast({5, 0, 5}, {5, 9, 5}), 0.0f);
}

TEST(Utilso, RandomDrawsStayInRange) {
    // A fixed seed makes the draws repeat, so the check that both ends and both signs turn up
    // cannot pass in one run and fail in the next.
    engine::Random::initState(77);
    bool low = false, high = false, plus = false, minus = false;
    for (int i = 0; i < 400; ++i) {
        const int n = Utilso::nbRandom(5);
        // The argument is an exclusive upper bound: 5 yields 0 to 4, so the result can index a
        // list of that size.
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 5);
        low |= n == 0;
        high |= n == 4;
        const int s = Utilso::nbRandomSens();
        ASSERT_TRUE(s == 1 || s == -1);
        (s > 0 ? plus : minus) = true;
    }
    EXPECT_TRUE(low && high && plus && minus);
}

} // namespace
} // namespace game::test
