/*
 * Builds traffic vehicles from templates and keeps references to them in a list whose index is the
 * vehicle's id. Creation checks a template's parts before anything enters the list, so a rejected
 * template uses up no id. Slots are not compacted when a vehicle disappears, which keeps the
 * remaining ids valid.
 */
#include "packages/traffic/TrafficVehiclePool.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/TrafficCarController.h"
#include "packages/traffic/VehicleRefData.h"

namespace traffic {

TrafficVehicle* TrafficVehiclePool::create(const std::string& templateName) {
    engine::GameObject* go = engine::Resources::instantiate(templateName);
    if (!go) return nullptr; // instantiate logged why
    auto reject = [&](const std::string& why) -> TrafficVehicle* {
        engine::Log::error("TrafficLaneManager: template \"" + templateName + "\" " + why +
                           "; no vehicle spawned");
        // Removed at once and not queued, so the half-built object is gone before the caller gets
        // null.
        if (auto* w = engine::World::current()) w->destroyImmediate(go);
        return nullptr;
    };
    auto* refs = go->getComponent<VehicleRefData>();
    // The root is tried first, then its children, so the reference data may sit on a nested
    // object.
    if (!refs) refs = go->getComponentInChildren<VehicleRefData>(true);
    if (!refs) return reject("has no VehicleRefData");
    TrafficCarController* controller = refs->CarHandlerScript.get();
    if (!controller) return reject("has no CarHandlerScript in its VehicleRefData");

    auto* v = go->addComponent<TrafficVehicle>();
    // Must be read before the emplace_back below: with two vehicles stored this gives 2, the slot
    // the new one is about to take.
    v->VehicleID = slots();
    v->Body = refs->Rigidbody;
    v->Controller = engine::Ref<TrafficCarController>(controller);
    v->HazardsOff = refs->HazardLightsOff;
    v->HazardsOn = refs->HazardLightsOn;
    v->Data = std::make_unique<VehicleTrafficData>(go, refs->Wheels, refs->HornAudio.get(),
                                                   refs->Rigidbody.get(), controller);
    vehicles_.emplace_back(v);
    return v;
}

int TrafficVehiclePool::liveCount() const {
    int n = 0;
    for (auto& v : vehicles_)
        n += v.get() ? 1 : 0;
    return n;
}

// Clearing the list makes ids start from 0 again, so ids held from before must be dropped.
void TrafficVehiclePool::destroyAll() {
    engine::World* w = engine::World::current();
    for (auto& v : vehicles_)
        if (TrafficVehicle* t = v.get(); t && w) w->destroy(t->gameObject());
    vehicles_.clear();
}

} // namespace traffic
