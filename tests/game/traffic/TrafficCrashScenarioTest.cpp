// Crashes in map 3: the player's car driven into a lane car standing in its lane. The hit plays the
// big or the small hit sound by the closing speed, sparks from 10 m/s, costs the car health and
// knocks it off its lane as the lane manager's action-when-hit setting says; repeated hits make it
// smoke, then burn, and a burning car explodes into a burnt wreck that ignores further hits.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "tests/game/traffic/TrafficScenarioFixture.h"

namespace game::test {
namespace {

using traffic::ActionWhenHit;

constexpr int kTarget = 0; // the pooled vehicle staged in front of the player

class TrafficCrashScenario : public TrafficScenarioFixture {
protected:
    void SetUp() override {
        TrafficScenarioFixture::SetUp();
        if (HasFatalFailure()) return;
        EXPECT_EQ(manager->ActionWhenHitSetting, ActionWhenHit::SmartAIDynamicallyRejoin)
            << "map 3 sends a knocked car back to its lane";
        parkPlayer();
        // Only the hit sound is heard, and its clips are told apart by channel: the big one plays
        // on the left, the small one on the right, each at a level of 0.5 before its volume.
        for (AudioSource* s : world->findObjectsOfType<AudioSource>(true))
            if (s != manager->HitAudioSource.get()) s->mute = true;
        manager->BigHitSound = constant(0.5f, 0.0f);
        manager->SmallHitSound = constant(0.0f, 0.5f);
        run(1.0f); // the player's car settles on the road
    }

    static std::shared_ptr<AudioClip> constant(float left, float right) {
        std::vector<float> samples(48000 * 2);
        for (size_t i = 0; i < samples.size(); i += 2) {
            samples[i] = left;
            samples[i + 1] = right;
        }
        return AudioClip::create("marker", samples, 2, 48000);
    }
    // Mean level of each output channel over the last frame.
    std::array<float, 2> mixLevel() {
        auto* null = dynamic_cast<NullAudioDevice*>(&audio->device());
        if (!null || null->lastBlock().size() < 2) return {0.0f, 0.0f};
        const auto& block = null->lastBlock();
        std::array<float, 2> sum{0.0f, 0.0f};
        for (size_t i = 0; i + 1 < block.size(); i += 2) {
            sum[0] += block[i];
            sum[1] += block[i + 1];
        }
        const float frames = static_cast<float>(block.size() / 2);
        return {sum[0] / frames, sum[1] / frames};
    }
    // The manager's pooled sparks playing within 1 cm of a point.
    int sparksPlayingAt(Vector3 point) const {
        int n = 0;
        for (auto* ps : manager->gameObject()->getComponentsInChildren<ParticleSystem>(true))
            if (ps->isPlaying() && Vector3::distance(ps->transform()->position(), point) < 0.01f) ++n;
        return n;
    }

    // A lane car standing still in the player's lane `ahead` metres in front, as in a jam.
    TrafficVehicle* standingCarAhead(float ahead) {
        const Vector3 p = player->position();
        const auto& lanes = manager->activeMapData()->RoadData.at(0).Lanes;
        int lane = -1;
        float best = 0.0f, progress = 0.0f;
        for (int l = 0; l < static_cast<int>(lanes.size()); ++l) {
            float d2 = 0.0f;
            const float s = lanes[static_cast<size_t>(l)].Bezier->nearestDistance(p, &d2);
            if (lane < 0 || d2 < best) {
                lane = l;
                best = d2;
                progress = s;
            }
        }
        TrafficVehicle* t = vehicle(kTarget);
        t->speedFactor = 0.0f; // its driver keeps no speed: it waits where it is put
        EXPECT_TRUE(manager->placeVehicle(kTarget, 0, lane, progress + ahead));
        step();
        return t;
    }

    // Drives the player's car straight at the target, closing at `speed` m/s whatever the target
    // does (re-aimed each step), until the target's controller handles a collision; then the player
    // stops. False when none came.
    bool ram(TrafficVehicle* t, float speed, float maxSeconds = 3.0f) {
        AICarHandler* ai = handler(t);
        for (int f = 0; f < static_cast<int>(maxSeconds / kDt); ++f) {
            Vector3 to = t->transform()->position() - player->position();
            to.y = 0.0f;
            to = to.normalized();
            player->setRotation(Quaternion::lookRotation(to, Vector3::up()));
            Vector3 targetVelocity = t->Body->isKinematic() ? Vector3{} : t->Body->velocity();
            targetVelocity.y = 0.0f;
            player->setVelocity(targetVelocity + to * speed + Vector3{0, player->velocity().y, 0});
            player->setAngularVelocity(Vector3{});
            step();
            if (ai->TimeSinceLastImpact <= kDt + 1e-4f) {
                player->setVelocity(Vector3{});
                return true;
            }
        }
        return false;
    }
    // Puts the player's car `back` metres behind the target along its lane, facing it.
    void behind(TrafficVehicle* t, float back) {
        const Vector3 along = laneTangent(t);
        const Vector3 at = t->transform()->position() - along * back;
        player->setPosition(Vector3{at.x, at.y + 0.5f, at.z});
        player->setRotation(
            Quaternion::lookRotation(Vector3{along.x, 0, along.z}.normalized(), Vector3::up()));
        player->setVelocity(Vector3{});
        player->setAngularVelocity(Vector3{});
        step();
    }
};

struct HitCase {
    const char* name;
    ActionWhenHit action;
    float speed; // m/s the player's car closes at
    bool big;    // the big hit sound (from 30 m/s), else the small one
    bool spark;  // from 10 m/s
    bool leavesLane;
    bool hazards;    // a stopped wreck blinks; a car that drives back does not
    bool drivesBack; // plans its way back to the lane after 2 s
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class TrafficCrashHits : public TrafficCrashScenario, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TrafficCrashHits, PlayerHitSoundsDamagesAndActsAsSet) {
    const HitCase& c = GetParam();
    manager->ActionWhenHitSetting = c.action;
    TrafficVehicle* t = standingCarAhead(25.0f);
    AICarHandler* ai = handler(t);
    ASSERT_TRUE(t->Data->IsOnRoad);
    ASSERT_EQ(t->CalculationMode, 0);
    ASSERT_FLOAT_EQ(ai->VehicleHealth, 1.0f);

    ASSERT_TRUE(ram(t, c.speed)) << "the player's car never reached the lane car";
    // A player hit costs the closing speed / 100 of health.
    const float closing = (1.0f - ai->VehicleHealth) * 100.0f;
    EXPECT_NEAR(closing, c.speed, 3.0f);
    const auto level = mixLevel();
    if (c.big) {
        EXPECT_NEAR(level[0], 0.5f * std::clamp(closing / 40.0f, 0.3f, 2.0f), 0.02f) << "the big hit sound";
        EXPECT_FLOAT_EQ(level[1], 0.0f) << "the small hit sound played too";
    } else {
        EXPECT_NEAR(level[1], 0.5f * std::clamp(closing / 15.0f, 0.3f, 1.0f), 0.02f) << "the small hit sound";
        EXPECT_FLOAT_EQ(level[0], 0.0f) << "the big hit sound played too";
    }
    // The sound comes from the contact, on the car's body.
    const Vector3 hitAt = manager->HitAudioSource->transform()->position();
    EXPECT_LT(Vector3::distance(hitAt, t->transform()->position()), 4.0f);
    EXPECT_EQ(sparksPlayingAt(hitAt), c.spark ? 1 : 0);

    EXPECT_EQ(!t->Data->IsOnRoad, c.leavesLane);
    EXPECT_EQ(!t->Body->isKinematic(), c.leavesLane) << "a knocked car is a physical body";
    EXPECT_EQ(ai->CacheIsWheelColliderActive, c.leavesLane) << "wheel colliders live while it is physical";
    EXPECT_EQ(ai->IsHazardsActive, c.hazards);

    run(6.0f);
    EXPECT_EQ(ai->PathData.HasPathGenerated, c.drivesBack);
    if (!c.leavesLane) {
        EXPECT_TRUE(t->Data->IsOnRoad);
        EXPECT_TRUE(t->Body->isKinematic());
    } else if (!c.drivesBack) {
        EXPECT_LT(t->Body->velocity().magnitude(), 0.5f) << "a stopped wreck stays where it came to rest";
        EXPECT_FALSE(t->Data->IsOnRoad);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Map3, TrafficCrashHits,
    ::testing::Values(
        // The map's own setting: the knocked car drives itself back to its lane.
        HitCase{"RejoinAt35", ActionWhenHit::SmartAIDynamicallyRejoin, 35.0f, true, true, true, false, true},
        HitCase{"StopAt18", ActionWhenHit::StopBecomePhysical, 18.0f, false, true, true, true, false},
        HitCase{"NothingAt8", ActionWhenHit::NothingIgnoreCollisions, 8.0f, false, false, false, false,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficCrashScenario, RepeatedHitsSmokeThenBurnThenExplode) {
    manager->ActionWhenHitSetting = ActionWhenHit::StopBecomePhysical; // the wreck stays to be hit again
    TrafficVehicle* t = standingCarAhead(25.0f);
    AICarHandler* ai = handler(t);
    const auto paint = ai->VehicleBodyRenderer->sharedMaterials;
    ASSERT_FALSE(paint.empty());

    ASSERT_TRUE(ram(t, 35.0f));
    ASSERT_NE(ai->SmokeParticles(), nullptr)
        << "smokes after one hard hit (health " << ai->VehicleHealth << ")";
    EXPECT_EQ(ai->SmokeParticles()->transform()->parent(), t->transform());
    EXPECT_EQ(ai->FireParticles(), nullptr);
    const float thinSmoke = ai->SmokeParticles()->emissionRate;
    EXPECT_GT(thinSmoke, 0.0f);

    run(2.0f);
    behind(t, 12.0f);
    ASSERT_TRUE(ram(t, 35.0f));
    EXPECT_GT(ai->SmokeParticles()->emissionRate, thinSmoke) << "the smoke thickens as health falls";
    EXPECT_LT(ai->SmokeParticles()->startColor.r, 0.8f) << "and darkens";

    run(2.0f);
    behind(t, 12.0f);
    ASSERT_TRUE(ram(t, 35.0f));
    ASSERT_LE(ai->VehicleHealth, 0.0f) << "three hard hits set it on fire";
    ASSERT_NE(ai->FireParticles(), nullptr);
    EXPECT_TRUE(ai->BurningAudioSource->isPlaying()) << "the fire is heard";
    EXPECT_FALSE(ai->IsDestroyed);

    // Burning costs 0.05 health a second; at -0.5 it explodes.
    const float burnsFor = (ai->VehicleHealth + 0.5f) / 0.05f;
    run(burnsFor - 1.0f);
    EXPECT_FALSE(ai->IsDestroyed) << "exploded early, health " << ai->VehicleHealth;
    run(2.0f);
    ASSERT_TRUE(ai->IsDestroyed);
    ASSERT_NE(ai->Explosion(), nullptr);
    EXPECT_EQ(ai->Explosion()->transform()->parent(), t->transform());
    for (const auto& m : ai->VehicleBodyRenderer->sharedMaterials)
        EXPECT_EQ(m, manager->BurntMaterial) << "every body material burns";
    EXPECT_EQ(ai->VehicleBodyRenderer->sharedMaterials.size(), paint.size());

    // A wreck takes no more: another hit is not even handled.
    const float wreckHealth = ai->VehicleHealth;
    run(1.0f);
    behind(t, 12.0f);
    EXPECT_FALSE(ram(t, 35.0f, 1.5f)) << "a wreck still answers hits";
    EXPECT_FLOAT_EQ(ai->VehicleHealth, wreckHealth);
}

} // namespace
} // namespace game::test
