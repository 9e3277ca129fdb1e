/*
 * Steps particle systems through time and checks how many particles live, where they go and which
 * state the system reports. Most tests let the world's frames drive the simulation, at 0.02 s a
 * step; one emits and simulates by hand. The fixed seed makes runs repeatable, and counts allow
 * one particle of slack for rounding at the step boundaries.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

class ParticleSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        createRenderer(*world, true, 320, 240);
    }
    // Two systems made here get the same seed, which the comparison of A and B depends on.
    ParticleSystem* system(const std::string& name = "Smoke") {
        auto* ps = make(name)->addComponent<ParticleSystem>();
        ps->randomSeed = 7;
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = system();
    ps->emissionRate = 20;
    ps->startLifetime = 0.5f;
    step(25); // 0.5 s
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    // At 20 a second, 0.5 s gives 10 particles. After 2 s 40 have been emitted, but with a
    // lifetime of 0.5 s only the last 10 remain.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    step(75); // 2 s in: only the last half second's particles live
    EXPECT_NEAR(ps->particleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, ParticlesFlyAlongTheForwardAxisAndFall) {
    ParticleSystem* ps = system();
    ps->playOnAwake = false;
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    // A zero angle removes the random spread, so the flight can be worked out exactly.
    ps->shapeAngle = 0;
    ps->startSpeed = 2;
    ps->gravityModifier = 1;
    ps->transform()->setPosition({1, 5, 0});
    ps->transform()->setEulerAngles({0, 90, 0}); // forward is +x
    ps->Emit(1);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    Vector3 p = ps->worldPosition(ps->particles()[0]);
    // It starts at x 1 and flies at 2 a second for 0.5 s, which gives 1 + 2 * 0.5 = 2. Gravity
    // alone sets the y speed, -4.905.
    EXPECT_NEAR(p.x, 2.0f, 1e-3f);
    EXPECT_LT(p.y, 5.0f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 1e-3f);
    EXPECT_FALSE(ps->isPlaying()) << "Emit does not start the system";
}

TEST_F(ParticleSystemTest, StopReachesChildrenAndLetsParticlesRunOut) {
    ParticleSystem* parent = system("Exhaust");
    ParticleSystem* child = system("Sparks");
    child->transform()->setParent(parent->transform());
    parent->startLifetime = child->startLifetime = 0.3f;
    // This is 0.2 s, less than the 0.3 s lifetime, so particles are sure to be alive when Stop is
    // called.
    step(10);
    ASSERT_TRUE(child->isPlaying());
    const int left = parent->particleCount();
    ASSERT_GT(left, 0);
    parent->Stop();
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // Stop ends emission but keeps the particles, so the system is alive without playing.
    EXPECT_EQ(parent->particleCount(), left) << "live particles carry on";
    EXPECT_TRUE(parent->isAlive());
    // Another 0.4 s outlasts the youngest particle's 0.3 s.
    step(20);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying()) << "without children only the parent starts";
}

TEST_F(ParticleSystemTest, AOneShotStopsPlayingWhenItsLastParticleIsGone) {
    ParticleSystem* ps = system();
    ps->looping = false;
    ps->duration = 0.2f;
    ps->startLifetime = 0.3f;
    ps->emissionRate = 50;
    // Emission ends at 0.2 s after 50 * 0.2 = 10 particles. The system still counts as playing
    // while they live, so isPlaying and isEmitting differ here.
    step(15); // 0.3 s: emission over, particles alive
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    const int n = ps->particleCount();
    EXPECT_NEAR(n, 10, 1);
    // The last particle is born by about 0.2 s and gone by 0.5 s, well before the 0.7 s reached
    // here.
    step(20);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    ParticleSystem* a = system("A");
    ParticleSystem* b = system("B");
    step(30);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    ASSERT_GT(a->particleCount(), 0);
    // Velocities are compared exactly, since equal seeds must give the same random draws in the
    // same order.
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
}

TEST_F(ParticleSystemTest, PauseFreezesTheSimulation) {
    ParticleSystem* ps = system();
    step(10);
    ps->Pause();
    // The position is copied, so it keeps the old value while the particle itself moves on.
    const auto frozen = ps->particles()[0].position;
    const int n = ps->particleCount();
    step(10);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_EQ(ps->particles()[0].position, frozen);
    ps->Play();
    // One step is enough to show that Play resumes the same particles instead of leaving them
    // frozen.
    step(1);
    EXPECT_NE(ps->particles()[0].position, frozen);
}

} // namespace
} // namespace engine::test
