#pragma once
// One pooled spark effect: stopped on creation, played at a contact point on request.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace traffic {

class SparkData {
public:
    explicit SparkData(engine::GameObject* obj);

    // Moves the effect to `point` and plays it from the start.
    void PlayAt(const engine::Vector3& point);

    engine::Ref<engine::GameObject> Obj;
    engine::Ref<engine::ParticleSystem> Particle;
};

} // namespace traffic
