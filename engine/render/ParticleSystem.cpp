/*
 * Simulates particles on the CPU. Each update() passes the frame time to Simulate(), which ages,
 * moves and removes particles first and then emits new ones through Emit() and emitOne(). Play,
 * Stop, Pause and Clear only change flags, clocks and the particle list, on this system and
 * optionally its children; Simulate() acts on them at the next step. The system is in the
 * RenderRegistry between onEnable() and onDisable().
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {
namespace {
// Shared by all systems and advanced by each awake(), so systems without a seed of their own start
// differently.
uint32_t g_seedCounter = 0x9E3779B9u;
}

ParticleSystem::~ParticleSystem() {
    RenderRegistry::remove(this);
}

void ParticleSystem::awake() {
    g_seedCounter = g_seedCounter * 1664525u + 1013904223u;
    rng_ = randomSeed ? randomSeed : g_seedCounter;
    // Zero would stay zero through every xorshift step, making random01() return 0 for good.
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::start() {
    if (randomSeed) rng_ = randomSeed; // a seed set in the file after awake still wins
    if (playOnAwake && !playing_) Play(false);
}

void ParticleSystem::onEnable() {
    RenderRegistry::add(this);
}
void ParticleSystem::onDisable() {
    RenderRegistry::remove(this);
}

template <class F> void ParticleSystem::forSelfAndChildren(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    for (ParticleSystem* p : gameObject()->getComponentsInChildren<ParticleSystem>(true))
        if (p != this) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A paused system just resumes, keeping its clock and its fraction of a pending particle.
        if (p.paused_) {
            p.paused_ = false;
            return;
        }
        // Restarts the cycle only after a stop or a finished one-shot; calling Play while emitting
        // changes nothing. Living particles are kept either way.
        if (!p.playing_ || p.stoppedEmitting_) {
            p.time_ = 0.0f;
            p.emitAccumulator_ = 0.0f;
        }
        p.playing_ = true;
        p.stoppedEmitting_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    forSelfAndChildren(withChildren, [clear](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
        // Without clear, living particles stay and Simulate() goes on moving them until they
        // expire.
        p.stoppedEmitting_ = true;
        if (clear) p.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

float ParticleSystem::random01() {
    // xorshift32: cheap, and each system keeps its own sequence.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and
    // stays below 1.
    return (rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // A direction inside the cone around +z, uniform over the cap.
    const float cosMax = std::cos(Mathf::clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // Equal steps in z cover equal areas of a sphere, hence a uniform z rather than a uniform
    // angle. A 60 degree cone has cosMax 0.5, so cz lies between 0.5 and 1.
    const float cz = 1.0f - random01() * (1.0f - cosMax);
    const float phi = random01() * 2.0f * Mathf::PI;
    const float r = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    Vector3 dir{r * std::cos(phi), r * std::sin(phi), cz};
    Particle p;
    // World particles take the object's place and rotation once, at birth, and do not follow it
    // later; local ones are placed by worldPosition() when asked.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        p.position = transform()->position();
        dir = transform()->rotation() * dir;
    }
    p.velocity = dir * startSpeed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        emitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.0f) return;
    const Vector3 g = Vector3{0, -9.81f, 0} * gravityModifier;
    // Gravity acts in world space; for local simulation it is taken into the object's frame.
    const Vector3 gSim = simulationSpace == ParticleSystemSimulationSpace::World
                             ? g
                             : transform()->inverseTransformDirection(g);
    // Survivors are packed to the front in order: if the second of three expires, the third moves
    // to slot 1 and the list shrinks to 2.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gSim * dt;
        p.position += p.velocity * dt;
        if (fadeOut) p.color.a = startColor.a * (1.0f - p.age / p.lifetime);
        particles_[w++] = p;
    }
    particles_.resize(w);

    // Emission comes after the movement loop, so new particles are not aged or moved in the step
    // that creates them.
    if (playing_ && !stoppedEmitting_) {
        float before = time_;
        time_ += dt;
        const float start = startDelay, end = startDelay + duration;
        // Emission time inside this step (after the delay, before the end of a one-shot cycle).
        float t0 = std::max(before, start), t1 = looping ? time_ : std::min(time_, end);
        if (t1 > t0) {
            // The fraction carries over between steps: at rate 10 and steps of 0.016 each adds
            // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
            emitAccumulator_ += (t1 - t0) * emissionRate;
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= n;
            Emit(n);
        }
        if (!looping && time_ >= end) stoppedEmitting_ = true;
    }
    // A finished one-shot stops playing once its last particle is gone.
    if (playing_ && stoppedEmitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::update() {
    Simulate(Time::deltaTime());
}

Vector3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == ParticleSystemSimulationSpace::World ? p.position
                                                                   : transform()->transformPoint(p.position);
}

} // namespace engine
