#pragma once
// The controller on every lane-traffic car. On its lane it only ticks timers and effects; knocked
// off in rejoin mode it drives itself back along a generated path with live wheel colliders. It
// also owns the car's damage: smoke, fire, explosion, hazard lights and the reaction to hits.

#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/traffic/lanes/AICarInputs.h"
#include "game/traffic/lanes/AICarVehicleConfig.h"
#include "game/traffic/lanes/AICarVehicleData.h"
#include "packages/traffic/TrafficCarController.h"

namespace engine {
struct Collision;
} // namespace engine

namespace traffic {
class VehicleTrafficData;
}

namespace game {

class AICarHandler : public traffic::TrafficCarController {
public:
    // ---- lane manager hooks ----
    void Setup(engine::Rigidbody* NewRigidbody, traffic::VehicleTrafficData* NewVehicleData,
               engine::Transform* NewHazardsOffTransform, engine::Transform* NewHazardsOnTransform) override;
    // Each frame (calculation modes 0-2): timers, hazards, burning, and off-lane driving.
    void TrafficAIUpdate() override;
    // Each physics step: captures the body's velocity and drives the wheel colliders.
    void TrafficAIFixedUpdate() override;
    void SetWheelCollidersActive(bool WantActive) override;
    // The manager takes the car back onto its lane: intact body, no effects, lights off.
    void ResetVehicle() override;

    // ---- driving ----
    // Brings an angle difference into [-180, 180): own yaw minus bearing, positive = target left.
    static float FixDegrees(float degrees);
    // Steering, throttle and reverse toward TargetPos from the sensing rays; returns the distance.
    float AIInputCalculation(const engine::Vector3& SourcePos, const engine::Vector3& TargetPos);
    void UpdateAIInputs();
    void UpdateVehicle();
    void CalculateAntiRoll();
    void UpdateRaycasts();
    void UpdateFrontWheels();
    void UpdateRearWheels();
    void UpdateDestination();

    // ---- damage ----
    void UpdateVehicleStatus();
    void DamageVehicle(float DamageAmount);
    void OnWeaponAttack(float Damage);
    void OnVehicleDestroyed();
    void SetHazardsActive(bool WantActive);
    void UpdateHazards();
    // Knocks the car off its lane as if it had been hit (no contact, so no sound or damage).
    void DebugBringOffRoad();
    void DetachVehicleFromRails();
    void RestoreAIVelocity();
    // Hook for the player's vehicle after a traffic hit; ours only says so in the log.
    void RestorePlayerVelocity();

    // ---- rejoin ----
    engine::Coroutine InitialRejoinPathDelay();
    void GenerateRejoinPath();
    engine::Coroutine GeneratePath(engine::Vector3 Destination);

    engine::Rigidbody* SelfRigidbody() const { return SelfRigidbody_.get(); }
    traffic::VehicleTrafficData* SelfVehicleData() const { return SelfVehicleData_; }
    const std::vector<std::shared_ptr<engine::Material>>& VehicleBodyMaterials() const {
        return VehicleBodyMaterials_;
    }
    engine::Vector3 LastVelocity() const { return LastVelocity_; }
    engine::Vector3 LastAngularVelocity() const { return LastAngularVelocity_; }
    int CurRaycastId() const { return CurRaycastId_; }
    engine::ParticleSystem* SmokeParticles() const { return SmokeParticles_.get(); }
    engine::ParticleSystem* FireParticles() const { return FireParticles_.get(); }
    engine::GameObject* Explosion() const { return Explosion_.get(); }

    // ---- settings (from the template) ----
    AICarVehicleConfig Config;
    engine::Ref<engine::Renderer> VehicleBodyRenderer;
    engine::Ref<engine::AudioSource> BurningAudioSource;
    float VisionAngle = 80.0f;  // degrees, width of the sensing fan
    float AngleInc = 20.0f;     // degrees between two sensing rays
    float VehicleHealth = 1.0f; // 1 intact, 0.75 smokes, 0 burns, -0.5 explodes

    // ---- state (public for the manager's debug view, dumps and tests) ----
    bool IsDestroyed = false;
    bool IsHazardsActive = false;
    bool HazardsCurrentlyActive = false; // blink phase: the lit object is shown
    AICarVehicleData PathData;
    AICarInputs Inputs;
    // Last hit distance per sensing ray, -1 for none.
    std::vector<float> RaycastHitDistance;
    bool CacheIsWheelColliderActive = true;
    float TimeSinceLastImpact = 0.0f; // seconds

    void onCollisionEnter(const engine::Collision& c) override;

private:
    // The collision handler; null = a hit without contact (DebugBringOffRoad).
    void HandleImpact(const engine::Collision* c);
    void PlaceHazards(bool litShown);
    // Ends the car's rejoin routine (the 2 s delay or the planning loop) and the planner it waits on.
    void StopRejoinPlanning();

    engine::Ref<engine::Rigidbody> SelfRigidbody_;
    traffic::VehicleTrafficData* SelfVehicleData_ = nullptr;
    engine::Vector3 LastVelocity_;
    engine::Vector3 LastAngularVelocity_;
    int CurRaycastId_ = 0;

    engine::Ref<engine::Transform> HazardsActiveTransform;
    engine::Ref<engine::Transform> HazardsDisabledTrasform;
    engine::Vector3 HazardsActivePos;
    engine::Vector3 HazardsDisabledPos{0.0f, -10000.0f, 0.0f}; // parked far below the parent
    float TimeSinceHazardsChanged = 0.0f;

    engine::Ref<engine::ParticleSystem> SmokeParticles_;
    engine::Ref<engine::ParticleSystem> FireParticles_;
    engine::Ref<engine::GameObject> Explosion_;
    std::vector<std::shared_ptr<engine::Material>> VehicleBodyMaterials_;

    // One rejoin routine per car: a second hit while planning must not start a second loop.
    engine::CoroutineHandle RejoinRoutine_;
    engine::CoroutineHandle PlannerRoutine_;
};

} // namespace game
