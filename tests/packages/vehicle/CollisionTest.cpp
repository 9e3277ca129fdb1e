/*
 * Drives cars into the track's wall and cones, and checks what a crash does to the drift, the body
 * mesh and the sounds. The usual path is to load the track, spawn a car facing the obstacle, speed
 * up, let go of the throttle and step until the impact is over. The results are then read from the
 * drift-failure hook, the car's dent and damage values, and its audio sources. Hooks are set
 * before the car is driven, so no impact goes unrecorded.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "packages/vehicle/CarAudio.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

struct Impact {
    const char* name;
    Vector3
        start; // the car starts here facing +z (the track's red wall is at z = 0, x = -60; cones at x = 40)
    float speedKmh;  // it drives up to this and coasts into the obstacle
    bool failsDrift; // whether the game's drift-failure hook must be called
    bool dents;
    const char* obstacle; // what it runs into
};

class Collisions : public VehicleFixture, public testing::WithParamInterface<Impact> {};

TEST_P(Collisions, FailTheDriftOnlyForHardHitsOnAnythingButProps) {
    const Impact& c = GetParam();
    loadTrack();
    recordDriftFailures();
    spawnCar(1, c.start);
    // Spawning the car must not count as an impact, so any failure seen later comes from the
    // drive.
    ASSERT_EQ(recorder.failures, 0);
    // The limit of 400 frames ends the loop even if the car meets the obstacle before it reaches
    // the wanted speed.
    for (int i = 0; i < 400 && car->speedKmh() < c.speedKmh; ++i) {
        throttle(1);
        step();
    }
    throttle(0);
    for (int i = 0; i < 300; ++i)
        step();
    if (c.failsDrift) {
        // One crash may report more than one contact, so the count has only a lower bound.
        EXPECT_GE(recorder.failures, 1);
        EXPECT_EQ(recorder.lastDrifting, drifting);
    } else {
        EXPECT_EQ(recorder.failures, 0);
    }
    EXPECT_EQ(car->dentCount() > 0, c.dents);
    // It did reach the obstacle: stopped at the wall's face, or the cone knocked out of its place.
    GameObject* obstacle = GameObject::find(c.obstacle);
    ASSERT_NE(obstacle, nullptr);
    // A prop must have moved over 0.5 m from its starting place. For the wall, the car's centre
    // must have passed z = -5; the slow case starts at -6, so it has to roll at least 1 m.
    if (obstacle->compareTag("props"))
        EXPECT_GT(Vector3::distance(obstacle->transform()->position(), {40, 0.4f, -200}), 0.5f);
    else
        EXPECT_GT(car->transform()->position().z, -5.0f);
}

// The wall and the cone at 60 km/h both have a run-up of 70 m (-70 to 0 and -270 to -200), so the
// kind of obstacle decides the different outcome. The names become test names, so they may hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Track, Collisions,
    testing::Values(Impact{"WallAtSixty", {-60, 0.05f, -70}, 60.0f, true, true, "CrashWall"},
                    Impact{"WallAtWalkingPace", {-60, 0.05f, -6}, 4.0f, false, false, "CrashWall"},
                    Impact{"ConeAtSixty", {40, 0.05f, -270}, 60.0f, false, false, "Cone0"}),
    [](const testing::TestParamInfo<Impact>& info) { return std::string(info.param.name); });

TEST_F(VehicleFixture, ACollisionWithoutTheDriftingObjectCallsNothing) {
    int calls = 0;
    VehicleHooks::setDriftFailure([&](GameObject&) { ++calls; });
    loadTrack();
    spawnCar(1, {-60, 0.05f, -70});
    driveUpTo(60);
    throttle(0);
    step(200);
    // Without this check, a car that never reached the wall would also give zero calls and the
    // test would prove nothing.
    EXPECT_GT(car->dentCount(), 0) << "it did hit the wall";
    EXPECT_EQ(calls, 0);
}

TEST_F(VehicleFixture, ACrashDentsTheBodyNearTheImpactAndRepairRestoresIt) {
    loadTrack();
    spawnCar(1, {-60, 0.05f, -70});
    auto* filter = car->body.get();
    ASSERT_NE(filter, nullptr);
    const std::shared_ptr<Mesh> shared = Resources::load<Mesh>("carbody1");
    ASSERT_EQ(filter->sharedMesh, shared);
    // A copy, not a reference: it has to keep the vertices from before the crash for the
    // comparisons below.
    const std::vector<Vector3> original = shared->vertices();
    driveUpTo(60);
    throttle(0);
    step(200);
    ASSERT_GT(car->dentCount(), 0);
    EXPECT_GT(car->damageLevel(), 0.0f);

    const std::vector<Vector3>& dented = filter->mesh()->vertices();
    ASSERT_EQ(dented.size(), original.size());
    float frontMoved = 0.0f, rearMoved = 0.0f;
    const float length = shared->bounds().size().z;
    for (size_t i = 0; i < original.size(); ++i) {
        const float moved = Vector3::distance(dented[i], original[i]);
        // Only the two ends are compared. On a body 4 m long, the front is z above 1.2 and the
        // rear is z below -1.2; vertices between them are only held to the maxDeform limit.
        if (original[i].z > 0.3f * length) frontMoved = std::max(frontMoved, moved);
        if (original[i].z < -0.3f * length) rearMoved = std::max(rearMoved, moved);
        ASSERT_LE(moved, car->damage.maxDeform + 1e-4f);
    }
    EXPECT_GT(frontMoved, 0.01f) << "the nose hit the wall";
    EXPECT_EQ(rearMoved, 0.0f) << "the tail did not";
    EXPECT_EQ(shared->vertices(), original) << "other cars' bodies are untouched";

    car->repair();
    // The comparison is exact, so repair has to bring back the very same vertices; moving them
    // back with a rounding error would fail.
    EXPECT_EQ(filter->mesh()->vertices(), original);
    EXPECT_EQ(car->damageLevel(), 0.0f);
    EXPECT_EQ(car->dentCount(), 0);
}

TEST_F(VehicleFixture, CrashSoundsFollowTheImpactStrength) {
    loadTrack();
    spawnCar(1);
    auto* audio = car->getComponent<CarAudio>();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->crashClips.size(), 3u);
    struct Case {
        float speed;
        int clip;
    };
    // A result of -1 means no sound. The speeds lie on either side of each change of clip, 40 m/s
    // must stay on the last of the three clips, and NaN must not pick one.
    for (Case c :
         {Case{1.0f, -1}, Case{2.5f, 0}, Case{8.0f, 1}, Case{14.0f, 2}, Case{40.0f, 2}, Case{NAN, -1}})
        EXPECT_EQ(audio->crashClipFor(c.speed), c.clip) << c.speed << " m/s";
    EXPECT_LT(audio->crashClips[0]->length(), audio->crashClips[2]->length()) << "heavy crashes last longer";
}

TEST_F(VehicleFixture, EngineAndSkidSoundsFollowRpmAndSlip) {
    loadTrack();
    spawnCar(1);
    auto* audio = car->getComponent<CarAudio>();
    step(5);
    const float idlePitch = audio->engineSource()->pitch;
    EXPECT_TRUE(audio->engineSource()->isPlaying());
    EXPECT_FALSE(audio->skidSource()->isPlaying());
    driveUpTo(50);
    EXPECT_GT(audio->engineSource()->pitch, idlePitch + 0.3f) << "revving";
    // Full steering with the handbrake on makes the tyres slide, which the skid sound needs; speed
    // alone does not start it.
    steerInput(1);
    handbrake(true);
    step(20);
    EXPECT_TRUE(audio->skidSource()->isPlaying());
    EXPECT_GT(audio->skidSource()->volume, 0.2f);
    release();
    step(300);
    EXPECT_FALSE(audio->skidSource()->isPlaying()) << "quiet once the tyres grip";
}

} // namespace
} // namespace vehicle::test
