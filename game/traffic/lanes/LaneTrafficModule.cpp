/*
 * Describes AICarHandler to the engine's type registry in one chained call: its base class, its
 * settings, its run-time state and the methods that can be reached by name. Settings go in through
 * field and values that change while driving through state, so the choice of call marks which kind
 * a member is. The names are plain strings, so renaming a C++ member leaves the registered name as
 * it was until the string is changed too.
 */
#include "game/traffic/lanes/LaneTrafficModule.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/traffic/lanes/AICarHandler.h"

namespace game {

// Must run before anything asks the registry for AICarHandler by name.
void registerLaneTrafficTypes() {
    // Bound by reference so that the entries land in the shared registry and not in a local copy.
    auto& r = engine::TypeRegistry::instance();
    // The manager's Ref<TrafficCarController> fields (VehicleRefData) take it through its base.
    r.add<AICarHandler>("AICarHandler")
        .base<traffic::TrafficCarController>()
        .field("Config", &AICarHandler::Config)
        .field("VehicleBodyRenderer", &AICarHandler::VehicleBodyRenderer)
        .field("BurningAudioSource", &AICarHandler::BurningAudioSource)
        .field("VisionAngle", &AICarHandler::VisionAngle)
        .field("AngleInc", &AICarHandler::AngleInc)
        .field("VehicleHealth", &AICarHandler::VehicleHealth)
        .state("IsDestroyed", &AICarHandler::IsDestroyed)
        .state("IsHazardsActive", &AICarHandler::IsHazardsActive)
        .state("HazardsCurrentlyActive", &AICarHandler::HazardsCurrentlyActive)
        .state("PathData", &AICarHandler::PathData)
        .state("Inputs", &AICarHandler::Inputs)
        .state("RaycastHitDistance", &AICarHandler::RaycastHitDistance)
        .state("CacheIsWheelColliderActive", &AICarHandler::CacheIsWheelColliderActive)
        .state("TimeSinceLastImpact", &AICarHandler::TimeSinceLastImpact)
        .method("DebugBringOffRoad", &AICarHandler::DebugBringOffRoad)
        .method("ResetVehicle", &AICarHandler::ResetVehicle)
        .method("RestoreAIVelocity", &AICarHandler::RestoreAIVelocity)
        .method("RestorePlayerVelocity", &AICarHandler::RestorePlayerVelocity)
        .method("UpdateVehicleStatus", &AICarHandler::UpdateVehicleStatus);
}

} // namespace game
