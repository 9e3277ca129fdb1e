/*
 * Registers four traffic component types with the engine's shared type registry, each under a
 * string name with chained calls that bind further names to members. The controller base is added
 * by name alone, while the reference data and the lane manager list the fields they expose. The
 * per-vehicle component uses state entries instead, because its values are produced at run time
 * and not set up in a template.
 */
#include "packages/traffic/TrafficModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "packages/traffic/TrafficCarController.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/traffic/VehicleRefData.h"

namespace traffic {

// Each entry pairs a string with a member pointer, so renaming a C++ member leaves the registered
// name as it was. Changing a string changes the name by which the registry knows the member.
void registerTrafficTypes() {
    auto& reg = engine::TypeRegistry::instance();

    // Abstract: a Ref<TrafficCarController> field accepts any controller registered with this base
    // (the game's AICarHandler).
    reg.add<TrafficCarController>("TrafficCarController");

    using R = VehicleRefData;
    // These are the references TrafficVehiclePool::create reads from an instantiated template.
    // ColliderObj is registered as well, though create does not use it.
    reg.add<R>("VehicleRefData")
        .field("Wheels", &R::Wheels)
        .field("HornAudio", &R::HornAudio)
        .field("ColliderObj", &R::ColliderObj)
        .field("CarHandlerScript", &R::CarHandlerScript)
        .field("Rigidbody", &R::Rigidbody)
        .field("HazardLightsOff", &R::HazardLightsOff)
        .field("HazardLightsOn", &R::HazardLightsOn);

    using M = TrafficLaneManager;
    // The entry vehicleCount has no data member behind it: the lambda calls the manager at each
    // read, and the null second accessor leaves it without a setter.
    reg.add<M>("TrafficLaneManager")
        .field("LaneFiles", &M::LaneFiles)
        .field("ActiveMap", &M::ActiveMap)
        .field("TrafficTemplates", &M::TrafficTemplates)
        .field("ActionWhenHitSetting", &M::ActionWhenHitSetting)
        .field("SpawnDistanceMin", &M::SpawnDistanceMin)
        .field("SpawnDistanceMax", &M::SpawnDistanceMax)
        .field("RecycleDistance", &M::RecycleDistance)
        .field("Mode0Distance", &M::Mode0Distance)
        .field("Mode1Distance", &M::Mode1Distance)
        .field("Mode2Distance", &M::Mode2Distance)
        .field("FollowDistance", &M::FollowDistance)
        .field("HornCooldown", &M::HornCooldown)
        .field("TurnOffChance", &M::TurnOffChance)
        .field("ObstacleLayers", &M::ObstacleLayers)
        .field("PlayerLayers", &M::PlayerLayers)
        .field("AILayers", &M::AILayers)
        .field("SmokeTemplate", &M::SmokeTemplate)
        .field("FireTemplate", &M::FireTemplate)
        .field("ExplosionTemplate", &M::ExplosionTemplate)
        .field("BurntMaterial", &M::BurntMaterial)
        .field("HitAudioSource", &M::HitAudioSource)
        .field("BigHitSound", &M::BigHitSound)
        .field("SmallHitSound", &M::SmallHitSound)
        .field("SparkTemplate", &M::SparkTemplate)
        .field("SparkPoolSize", &M::SparkPoolSize)
        .property<int>(
            "vehicleCount", [](M& m) { return m.vehicleCount(); }, nullptr);

    // Put on each spawned vehicle by the manager; its place in the lanes, for dumps and scripts.
    using V = TrafficVehicle;
    // Only the lane position, mode and blockage reason are listed. Working values such as
    // nextJoint, endWait and speedFactor stay out of the registry.
    reg.add<V>("TrafficVehicle")
        .state("VehicleID", &V::VehicleID)
        .state("RoadID", &V::RoadID)
        .state("LaneID", &V::LaneID)
        .state("Progress", &V::Progress)
        .state("CalculationMode", &V::CalculationMode)
        .state("LastBlockageReason", &V::LastBlockageReason);
}

} // namespace traffic
