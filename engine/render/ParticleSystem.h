#pragma once
// A simple particle emitter: particles leave the object along its forward axis (within a cone of
// shapeAngle degrees) at startSpeed, live startLifetime seconds, fall with gravityModifier, and are
// drawn as camera-facing squares of startSize in window mode. The simulation runs in update() on
// scaled time, headless too, with its own seeded random numbers so runs repeat exactly.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };

class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position; // in simulation space
        Vector3 velocity; // metres per second
        float age = 0;    // seconds
        float lifetime = 1;
        float size = 1;
        Color color;
    };

    float duration = 5.0f; // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f; // seconds
    float startSpeed = 5.0f;    // metres per second
    float startSize = 1.0f;     // metres
    Color startColor = Color::white();
    float gravityModifier = 0.0f; // times 9.81 m/s^2 down
    float emissionRate = 10.0f;   // particles per second while playing
    int maxParticles = 1000;
    float shapeAngle = 25.0f; // cone half-angle, degrees
    // Fades particles out over their life.
    bool fadeOut = true;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    std::shared_ptr<Material> material; // null: soft round particles, alpha-blended
    int sortingOrder = 0;
    uint32_t randomSeed = 0; // 0: a seed from the creation order

    void Play() { Play(true); }
    void Play(bool withChildren);
    // Stops emitting; live particles run out their life unless `clear` is set.
    void Stop() { Stop(true, false); }
    void Stop(bool withChildren, bool clear = false);
    void Pause() { Pause(true); }
    void Pause(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    void Emit(int count);
    // Advances the simulation by dt seconds (update() calls it with the frame's scaled delta).
    void Simulate(float dt);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && !paused_ && !stoppedEmitting_; }
    // Playing, or particles still alive.
    bool isAlive() const { return isPlaying() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // World position of a particle.
    Vector3 worldPosition(const Particle& p) const;

    void awake() override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    ~ParticleSystem() override;

private:
    float random01();
    void emitOne();
    template <class F> void forSelfAndChildren(bool withChildren, F&& f);
    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    bool stoppedEmitting_ = false;
    uint32_t rng_ = 0;
};

} // namespace engine
