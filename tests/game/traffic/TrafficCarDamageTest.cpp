// A traffic car under hits: sounds, sparks and player damage, the debounce, the smoke, fire and
// explosion stages, the wreck, the reset by the lane manager, the hazard lights and how a hit car
// leaves its lane for each action-when-hit setting.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

using TrafficCarDamage = TrafficCarFixture;

// ---- hits ----------------------------------------------------------------------------------------

struct HitCase {
    // Becomes the last part of the generated test's name through the lambda in the instantiation,
    // so it must be unique within the table and hold only letters, digits and underscores.
    std::string name;
    float speed; // m/s closing speed
    bool byPlayer;
    float left, right; // mix levels: the big sound plays on the left, the small one on the right
    float health;      // afterwards
    bool spark;
};

class Hit : public TrafficCarFixture, public testing::WithParamInterface<HitCase> {};

// Runs the whole chain from one contact to its effects. The 0.2 s run carries the car past the
// first tenth of a second, in which it ignores contacts. The log capture opens before the hit so
// that the notice falls inside it, and the frame after the hit gives the mixer a block that
// lastMixLevel can read.
TEST_P(Hit, PlaysTheSoundForItsSpeedAndOnlyThePlayerCostsHealth) {
    const HitCase& c = GetParam();
    TrafficCar& car = spawnCar();
    run(0.2f);
    const Vector3 point{0.4f, 0.8f, 2.1f};
    engine::LogCapture log;
    car.ai->onCollisionEnter(hitBy(c.byPlayer ? player : wall, c.speed, point));
    step(1, kDt);
    const auto level = lastMixLevel();
    // The clip is a constant 0.5 on one channel, so the mean level is 0.5 times the playing
    // volume: a big hit at 30 m/s gives 0.5 * 0.75 = 0.375 on the left and nothing on the right.
    // The random pitch does not disturb this, because a constant signal has the same level at any
    // speed.
    EXPECT_NEAR(level[0], c.left, 1e-3f);
    EXPECT_NEAR(level[1], c.right, 1e-3f);
    EXPECT_GE(hitAudio->pitch, 0.9f);
    EXPECT_LE(hitAudio->pitch, 1.1f);
    EXPECT_LT(Vector3::distance(hitAudio->transform()->position(), point), 1e-4f)
        << "the sound comes from the contact";
    EXPECT_NEAR(car.ai->VehicleHealth, c.health, 1e-5f);
    EXPECT_EQ(sparksPlayingAt(point), c.spark ? 1 : 0);
    EXPECT_EQ(log.contains("Developer notice! Call RestorePlayerVelocity in your vehicle script here!"),
              c.byPlayer);
    EXPECT_FALSE(car.data->IsOnRoad) << "any handled hit knocks it off (StopBecomePhysical)";
}

// Player hits cost a hundredth of full health per m/s, so 30 m/s leaves 0.7 and 9 m/s leaves 0.91.
// The small sound's volume matches speed / 15 at 9 m/s (0.6) and 15 m/s (1.0), while 3 m/s expects
// 0.3 instead of 0.2, which pins a lower limit. At 15 m/s the small sound still plays but sparks
// already fly.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hit,
    testing::Values(HitCase{"PlayerAt30", 30.0f, true, 0.5f * 0.75f, 0.0f, 0.7f, true},
                    HitCase{"PlayerAt9", 9.0f, true, 0.0f, 0.5f * 0.6f, 0.91f, false},
                    HitCase{"PlayerAt3QuietestSmallSound", 3.0f, true, 0.0f, 0.5f * 0.3f, 0.97f, false},
                    HitCase{"PlayerAt15LoudestSmallSound", 15.0f, true, 0.0f, 0.5f, 0.85f, true},
                    HitCase{"WallAt30NoDamage", 30.0f, false, 0.5f * 0.75f, 0.0f, 1.0f, true}),
    [](const auto& info) { return info.param.name; });

// The third contact comes 0.12 s after the first but only 0.06 s after the second. That it counts
// shows that the gap is measured from the last contact that was handled: an ignored one does not
// restart the wait. Each counted hit at 5 m/s costs 0.05.
TEST_F(TrafficCarDamage, ContactsTooCloseTogetherCountOnce) {
    TrafficCar& car = spawnCar();
    run(0.2f);
    car.ai->onCollisionEnter(hitBy(player, 5.0f));
    run(0.06f); // three frames: 0.06 s later, still the same crash
    car.ai->onCollisionEnter(hitBy(player, 5.0f));
    EXPECT_NEAR(car.ai->VehicleHealth, 0.95f, 1e-5f);
    run(0.06f); // 0.12 s after the first
    car.ai->onCollisionEnter(hitBy(player, 5.0f));
    EXPECT_NEAR(car.ai->VehicleHealth, 0.90f, 1e-5f);
}

// Two frames put the contact 0.04 s after the spawn. Had it counted, a player hit at 20 m/s would
// have left 0.8 and taken the car off its lane.
TEST_F(TrafficCarDamage, AFreshlySpawnedCarIgnoresItsFirstTenthOfASecond) {
    TrafficCar& car = spawnCar();
    step(2, kDt);
    car.ai->onCollisionEnter(hitBy(player, 20.0f));
    EXPECT_FLOAT_EQ(car.ai->VehicleHealth, 1.0f);
    EXPECT_TRUE(car.data->IsOnRoad);
}

TEST_F(TrafficCarDamage, NoManagerMeansNoEffectsAndTheCarKeepsItsLane) {
    // The manager goes before the car is spawned, so the car is set up without one as well. The
    // frame lets the destruction take effect before instance() is checked, and nothing after this
    // line may use manager or managerObj.
    world->destroy(managerObj);
    step(1, kDt);
    ASSERT_EQ(traffic::TrafficLaneManager::instance(), nullptr);
    TrafficCar& car = spawnCar();
    run(0.2f);
    car.ai->onCollisionEnter(hitBy(player, 40.0f));
    // Health of -1 lies below all three stage thresholds, so with a manager this status update
    // would bring smoke, fire and the explosion together.
    car.ai->VehicleHealth = -1.0f;
    car.ai->UpdateVehicleStatus();
    run(0.2f);
    EXPECT_TRUE(car.data->IsOnRoad);
    EXPECT_EQ(car.ai->SmokeParticles(), nullptr);
    EXPECT_FALSE(car.ai->IsDestroyed);
}

// ---- health stages -------------------------------------------------------------------------------

struct StageCase {
    std::string name;
    float health;
    // The expected stages build on each other: a row with fire also has smoke, and one with an
    // explosion has both.
    bool smoke, fire, explosion;
};

class Stages : public TrafficCarFixture, public testing::WithParamInterface<StageCase> {};

// DamageVehicle(0) takes nothing away but runs the stage check, so the car is judged at exactly
// the health in the row. One call may start several stages: at -0.5 the smoke, the fire and the
// explosion all appear from it.
TEST_P(Stages, HealthThresholdsStartSmokeFireAndExplosion) {
    const StageCase& c = GetParam();
    TrafficCar& car = spawnCar();
    car.ai->VehicleHealth = c.health;
    car.ai->DamageVehicle(0.0f);
    EXPECT_EQ(car.ai->SmokeParticles() != nullptr, c.smoke);
    EXPECT_EQ(car.ai->FireParticles() != nullptr, c.fire);
    EXPECT_EQ(car.ai->Explosion() != nullptr, c.explosion);
    EXPECT_EQ(car.ai->IsDestroyed, c.explosion);
    // The burning sound follows the fire and not the wreck, so it is expected to go on playing in
    // the row that explodes.
    EXPECT_EQ(car.burning->isPlaying(), c.fire);
    EXPECT_EQ(car.body->sharedMaterials[0] == burnt, c.explosion);
    // The pointer is null in the intact row, where the absence was already checked above, so the
    // block is skipped there.
    if (auto* smoke = car.ai->SmokeParticles()) {
        EXPECT_EQ(smoke->transform()->parent(), car.go->transform());
        EXPECT_LT(Vector3::distance(smoke->transform()->localPosition(), {0, 0, 2.75f}), 1e-4f);
        EXPECT_NEAR(smoke->transform()->localEulerAngles().y, 180.0f, 1e-3f);
        // It grows and darkens as health falls.
        EXPECT_NEAR(smoke->emissionRate, (1.0f - c.health) * 2.0f, 1e-4f);
        // The darkening stops at half grey while the emission rate keeps rising. At health 0.75
        // grey is 1 - 0.5 * 0.25 = 0.875, at 0 it is 0.5, and at -0.5 the min holds it at 0.5
        // although the rate has reached 3.
        const float grey = 1.0f - 0.5f * std::min(1.0f, 1.0f - c.health);
        EXPECT_NEAR(smoke->startColor.r, grey, 1e-4f);
        EXPECT_NEAR(smoke->startColor.a, 1.0f, 1e-6f);
    }
    if (auto* fire = car.ai->FireParticles()) {
        EXPECT_LT(Vector3::distance(fire->transform()->localPosition(), {0, 1.5f, 2.75f}), 1e-4f);
        EXPECT_NEAR(fire->emissionRate, (1.0f - c.health) * 5.0f, 1e-4f);
        // Health below zero takes the expected volume above 1: at -0.49 it is 1.49, with no upper
        // limit applied.
        EXPECT_NEAR(car.burning->volume, 1.0f - c.health, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Stages,
                         testing::Values(StageCase{"Intact", 0.76f, false, false, false},
                                         StageCase{"SmokesAtThreeQuarters", 0.75f, true, false, false},
                                         StageCase{"JustAboveFire", 0.01f, true, false, false},
                                         StageCase{"BurnsAtZero", 0.0f, true, true, false},
                                         StageCase{"JustAboveExplosion", -0.49f, true, true, false},
                                         StageCase{"ExplodesAtMinusHalf", -0.5f, true, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TrafficCarDamage, ACarOnFireExplodesTenSecondsLater) {
    TrafficCar& car = spawnCar();
    car.ai->VehicleHealth = 0.0f;
    car.ai->DamageVehicle(0.0f);
    ASSERT_NE(car.ai->FireParticles(), nullptr);
    run(9.9f);
    EXPECT_FALSE(car.ai->IsDestroyed);
    EXPECT_NEAR(car.ai->VehicleHealth, -0.495f, 1e-3f);
    // The rate is (1 - health) * 5, so health of -0.495 gives about 7.475, up from 5 when the fire
    // began.
    EXPECT_GT(car.ai->FireParticles()->emissionRate, 7.4f) << "the fire grows as it burns";
    run(0.2f);
    EXPECT_TRUE(car.ai->IsDestroyed);
    EXPECT_NE(car.ai->Explosion(), nullptr);
}

TEST_F(TrafficCarDamage, ASmokeTemplateWithoutParticlesIsSkippedWithAnError) {
    // This template holds an object named Broken with an empty component list. It therefore loads,
    // and the error arises only when its particle system is looked for. The search by name at the
    // end would find that object if it stayed in the scene.
    manager->SmokeTemplate = {"TestNoParticles"};
    TrafficCar& car = spawnCar();
    engine::LogCapture log;
    car.ai->VehicleHealth = 0.5f;
    car.ai->DamageVehicle(0.0f);
    step(1, kDt);
    EXPECT_EQ(car.ai->SmokeParticles(), nullptr);
    EXPECT_TRUE(log.contains("has no particle system"));
    EXPECT_EQ(GameObject::find("Broken"), nullptr) << "the half-made effect is not left behind";
}

TEST_F(TrafficCarDamage, MissingTemplatesSkipTheirStage) {
    manager->SmokeTemplate = {};
    manager->ExplosionTemplate = {};
    TrafficCar& car = spawnCar();
    // At -0.6 all three stages are due. The fire still has its template and must start, which
    // shows that one skipped stage does not hold back the others.
    car.ai->VehicleHealth = -0.6f;
    car.ai->DamageVehicle(0.0f);
    EXPECT_EQ(car.ai->SmokeParticles(), nullptr);
    EXPECT_NE(car.ai->FireParticles(), nullptr);
    EXPECT_FALSE(car.ai->IsDestroyed) << "without an explosion template the wreck stage never comes";
}

TEST_F(TrafficCarDamage, ATemplateMayStartDamaged) {
    // spawnCar has already run Setup once at full health, so the lambda lowers the health and runs
    // it again with the same arguments. Setup must keep the health it finds and start the stages
    // due at it: 0.6 is below 0.75 and smokes, 1.0 does not.
    auto setupWith = [&](float health) {
        TrafficCar& car = spawnCar();
        car.ai->VehicleHealth = health;
        car.ai->Setup(car.rb, car.data, car.hazardsOff, car.hazardsOn);
        return car.ai->SmokeParticles() != nullptr;
    };
    EXPECT_TRUE(setupWith(0.6f));
    EXPECT_FALSE(setupWith(1.0f));
}

// Weapon points and DamageVehicle use different scales: 3 points cost 3 * 0.05 = 0.15, while
// DamageVehicle(20) takes 20 hundredths, leaving 0.65, which is low enough for smoke. No time
// passes after the spawn, so a weapon hit is not subject to the short wait that applies to
// contacts.
TEST_F(TrafficCarDamage, WeaponHitsCostFivePercentPerPointAndKnockTheCarOff) {
    TrafficCar& car = spawnCar();
    car.ai->OnWeaponAttack(3.0f);
    EXPECT_NEAR(car.ai->VehicleHealth, 0.85f, 1e-5f);
    EXPECT_FALSE(car.data->IsOnRoad);
    car.ai->DamageVehicle(20.0f);
    EXPECT_NEAR(car.ai->VehicleHealth, 0.65f, 1e-5f);
    EXPECT_NE(car.ai->SmokeParticles(), nullptr);
}

// ---- the wreck and the reset ---------------------------------------------------------------------

TEST_F(TrafficCarDamage, AWreckIgnoresEverythingUntilTheManagerResetsIt) {
    TrafficCar& car = spawnCar();
    run(0.2f);
    // The health is set by hand so that the car is wrecked while still on its lane. The later
    // check that it was not knocked off depends on that.
    car.ai->VehicleHealth = -0.5f;
    car.ai->DamageVehicle(0.0f);
    ASSERT_TRUE(car.ai->IsDestroyed);
    ASSERT_EQ(car.body->sharedMaterials.size(), 2u);
    EXPECT_EQ(car.body->sharedMaterials[0], burnt);
    EXPECT_EQ(car.body->sharedMaterials[1], burnt);
    // Kept from before the hits: its emission rate shows whether the wreck's status still gets
    // updated. At health -0.5 the rate is 1.5 * 5 = 7.5 and must stay there.
    ParticleSystem* fire = car.ai->FireParticles();

    engine::LogCapture log;
    run(0.2f);
    car.ai->onCollisionEnter(hitBy(player, 30.0f));
    car.ai->OnWeaponAttack(10.0f);
    step(1, kDt);
    EXPECT_FLOAT_EQ(car.ai->VehicleHealth, -0.5f) << "no damage, no burning";
    EXPECT_TRUE(car.data->IsOnRoad) << "not knocked off";
    const auto level = lastMixLevel(); // the fire's crackle sounds on both channels alike
    EXPECT_NEAR(level[0] - level[1], 0.0f, 1e-6f) << "no hit sound";
    EXPECT_FALSE(log.contains("RestorePlayerVelocity"));
    EXPECT_NEAR(fire->emissionRate, 7.5f, 1e-4f) << "no further status updates";
    // Parked.
    EXPECT_TRUE(car.ai->Inputs.IsHandbrakeActive);
    EXPECT_FLOAT_EQ(car.ai->Inputs.InputBrake, 1.0f);
    EXPECT_FLOAT_EQ(car.ai->Inputs.InputAcceleration, 0.0f);

    // The reset must undo each trace of the wreck: the flag, the health, both material slots and
    // the three effects. The frame after it lets the destroyed effect objects leave the world
    // before they are searched for by the names their templates gave them.
    car.ai->ResetVehicle();
    step(1, kDt);
    EXPECT_FALSE(car.ai->IsDestroyed);
    EXPECT_FLOAT_EQ(car.ai->VehicleHealth, 1.0f);
    EXPECT_EQ(car.body->sharedMaterials[0], paint);
    EXPECT_EQ(car.body->sharedMaterials[1], glass);
    EXPECT_EQ(car.ai->SmokeParticles(), nullptr);
    EXPECT_EQ(car.ai->FireParticles(), nullptr);
    EXPECT_EQ(car.ai->Explosion(), nullptr);
    EXPECT_EQ(GameObject::find("Smoke"), nullptr);
    EXPECT_EQ(GameObject::find("Fire"), nullptr);

    // Lets more than a tenth of a second pass so that the next contact is not dropped as too
    // early. The hit then leaves 0.7, below the smoke threshold, which is why a new smoke effect
    // is expected.
    run(0.2f);
    car.ai->onCollisionEnter(hitBy(player, 30.0f));
    EXPECT_NEAR(car.ai->VehicleHealth, 0.7f, 1e-5f) << "hits count again";
    EXPECT_NE(car.ai->SmokeParticles(), nullptr) << "and the effects are made anew";
}

// The materials saved at spawn may be put back only on a car that was burnt. This one merely
// smokes, so a reset that always restored them would replace the livery with the old paint.
TEST_F(TrafficCarDamage, ResettingASmokingCarLeavesItsPaintAlone) {
    TrafficCar& car = spawnCar();
    auto own = std::make_shared<Material>();
    car.ai->VehicleHealth = 0.5f;
    car.ai->DamageVehicle(0.0f);
    car.body->sharedMaterials[0] = own; // a livery applied after spawn
    car.ai->ResetVehicle();
    step(1, kDt);
    EXPECT_EQ(car.body->sharedMaterials[0], own);
    EXPECT_EQ(car.ai->SmokeParticles(), nullptr);
    EXPECT_EQ(GameObject::find("Smoke"), nullptr);
}

// ---- hazard lights -------------------------------------------------------------------------------

TEST_F(TrafficCarDamage, HazardLightsShowAtOnceThenBlinkOnceASecond) {
    TrafficCar& car = spawnCar();
    // The two light objects are told apart by position alone: the shown one stands at the hazard
    // position and the other is parked 10,000 m down. The lambda checks on each call that they
    // really have swapped places.
    const auto litShown = [&] {
        const bool lit = Vector3::distance(car.hazardsOn->localPosition(), kHazardsPos) < 1e-4f;
        const bool dark = Vector3::distance(car.hazardsOff->localPosition(), kHazardsPos) < 1e-4f;
        EXPECT_NE(lit, dark) << "exactly one of the two is shown";
        EXPECT_EQ((lit ? car.hazardsOff : car.hazardsOn)->localPosition().y, -10000.0f);
        return lit;
    };
    EXPECT_FALSE(litShown());
    car.ai->SetHazardsActive(true);
    EXPECT_TRUE(litShown()) << "lit at once";
    // The flag is the blinker's own phase and not what is seen. It starts false although the
    // lights are lit, so the first flip at one second only brings it level with them, and the
    // first dark phase comes at two seconds.
    EXPECT_FALSE(car.ai->HazardsCurrentlyActive);
    // Half a second of offset puts each later sample midway between two flips, so a frame more or
    // less in the timer cannot change the result.
    run(0.5f);
    EXPECT_TRUE(litShown());
    run(1.0f); // 1.5 s: the first flip (to the lit phase) changed nothing visible
    EXPECT_TRUE(car.ai->HazardsCurrentlyActive);
    EXPECT_TRUE(litShown());
    run(1.0f); // 2.5 s
    EXPECT_FALSE(litShown()) << "dark after two seconds";
    run(1.0f); // 3.5 s
    EXPECT_TRUE(litShown());
    run(1.0f); // 4.5 s
    EXPECT_FALSE(litShown());
    run(1.0f); // 5.5 s: lit again
    // Switching off proves something only if the lights are lit at that moment, so the test stops
    // here if they are not.
    ASSERT_TRUE(litShown());

    car.ai->SetHazardsActive(false);
    EXPECT_FALSE(litShown()) << "off at once";
    step(1, kDt);
    EXPECT_FALSE(car.ai->HazardsCurrentlyActive);
    EXPECT_FALSE(litShown());
}

// ---- leaving the lane ----------------------------------------------------------------------------

struct DetachCase {
    std::string name;
    ActionWhenHit action;
    bool leavesLane, hazards, interpolationOff;
};

class Detach : public TrafficCarFixture, public testing::WithParamInterface<DetachCase> {};

// Gravity is switched off and interpolation on before the hit, so that a change made on leaving
// the lane can be seen. The wall is used because its hits cost no health, which keeps the damage
// stages out of the result.
TEST_P(Detach, AHitCarLeavesItsLaneByTheManagersSetting) {
    const DetachCase& c = GetParam();
    manager->ActionWhenHitSetting = c.action;
    TrafficCar& car = spawnCar();
    car.rb->setUseGravity(false);
    car.rb->setInterpolation(RigidbodyInterpolation::Interpolate);
    run(0.2f);
    car.ai->onCollisionEnter(hitBy(wall, 5.0f));
    EXPECT_EQ(!car.data->IsOnRoad, c.leavesLane);
    EXPECT_EQ(!car.rb->isKinematic(), c.leavesLane);
    EXPECT_EQ(car.rb->useGravity(), c.leavesLane);
    // The cached flag and the real state of each wheel collider must agree, so both are compared
    // with the same expectation.
    EXPECT_EQ(car.ai->CacheIsWheelColliderActive, c.leavesLane);
    for (auto* w : car.wheels)
        EXPECT_EQ(w->enabled(), c.leavesLane);
    EXPECT_EQ(car.ai->IsHazardsActive, c.hazards);
    EXPECT_EQ(car.rb->interpolation() == RigidbodyInterpolation::None, c.interpolationOff);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Detach,
    testing::Values(
        DetachCase{"NothingIgnoreCollisions", ActionWhenHit::NothingIgnoreCollisions, false, false, false},
        DetachCase{"StopBecomePhysical", ActionWhenHit::StopBecomePhysical, true, true, true},
        DetachCase{"SmartAIDynamicallyRejoin", ActionWhenHit::SmartAIDynamicallyRejoin, true, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(TrafficCarDamage, BringingACarOffTheRoadNeedsNoContact) {
    TrafficCar& car = spawnCar();
    run(0.2f);
    car.ai->DebugBringOffRoad();
    step(1, kDt);
    EXPECT_FALSE(car.data->IsOnRoad);
    EXPECT_FLOAT_EQ(car.ai->VehicleHealth, 1.0f);
    // The big sound plays on the left and the small one on the right, so a sum of zero rules out
    // both.
    EXPECT_NEAR(lastMixLevel()[0] + lastMixLevel()[1], 0.0f, 1e-6f) << "no sound without a contact";
}

// The car starts 5 m up with nothing beneath it, so once off its lane it falls freely and gains a
// downward speed worth restoring. The velocity is copied before the body is stopped, and no frame
// runs between stopping and restoring, so only RestoreAIVelocity can bring it back.
TEST_F(TrafficCarDamage, RestoreAIVelocityGivesBackTheLastStepsMotion) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar({0, 5, 0});
    run(0.2f);
    car.ai->DebugBringOffRoad();
    run(0.5f); // falling
    const Vector3 v = car.ai->LastVelocity();
    ASSERT_LT(v.y, -2.0f);
    car.rb->setVelocity({});
    car.rb->setAngularVelocity({});
    car.ai->RestoreAIVelocity();
    EXPECT_LT(Vector3::distance(car.rb->velocity(), v), 1e-4f);
}

} // namespace
} // namespace game::test
