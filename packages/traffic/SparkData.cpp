#include "packages/traffic/SparkData.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace traffic {

namespace {
// A pooled effect must stay dark until a contact asks for it, even if its template plays on awake.
void silence(engine::ParticleSystem* ps) {
    ps->playOnAwake = false;
    for (auto* child : ps->gameObject()->getComponentsInChildren<engine::ParticleSystem>(true))
        child->playOnAwake = false;
    ps->Stop(true, true);
}
} // namespace

SparkData::SparkData(engine::GameObject* obj) : Obj(obj) {
    if (!obj) {
        engine::Log::error("SparkData: no spark object given");
        return;
    }
    auto* ps = obj->getComponent<engine::ParticleSystem>();
    if (!ps) {
        engine::Log::error("SparkData: spark object '" + obj->name() + "' has no particle system");
        return;
    }
    Particle = engine::Ref<engine::ParticleSystem>(ps);
    silence(ps);
}

void SparkData::PlayAt(const engine::Vector3& point) {
    auto* obj = Obj.get();
    auto* ps = Particle.get();
    if (!obj || !ps) return;
    obj->transform()->setPosition(point);
    ps->Stop(true, true);
    ps->Play(true);
}

} // namespace traffic
