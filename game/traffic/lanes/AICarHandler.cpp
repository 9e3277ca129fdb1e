/*
 * Takes a traffic car off its lane when it is hit or shot, drives it back, and keeps its health,
 * damage effects and hazard lights. HandleImpact and OnWeaponAttack lead to
 * DetachVehicleFromRails, which can start a chain of coroutines that fill PathData. While the car
 * is off the road, TrafficAIUpdate turns PathData and the ray distances into Inputs, and
 * TrafficAIFixedUpdate puts Inputs on the wheel colliders. Reaching the lane sets IsOnRoad and
 * makes the body kinematic again. Setup must come first, and the mode set in the lane manager
 * decides whether the driving happens.
 */
#include "game/traffic/lanes/AICarHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BodyDef.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/traffic/lanes/RejoinPathPlanner.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/VehicleTrafficData.h"

namespace game {
namespace {

using engine::Vector3;
using engine::Mathf::clamp;
using engine::Mathf::clamp01;
using traffic::ActionWhenHit;

// Inputs.Speed is in miles per hour because of this factor: 10 m/s reads as about 22.4. The speed
// thresholds below are in the same unit.
constexpr float kMphPerMetrePerSecond = 2.23694f;
constexpr float kAntiRollStiffness = 100.0f;
constexpr float kSensingRange = 15.0f;     // metres
constexpr float kSensingRadius = 1.0f;     // metres
constexpr float kNavSampleRadius = 150.0f; // metres
// Metres from the plan's last point (under the lane point) at which the way back is over: a car this
// close to its lane is eased onto it by the lane manager instead of jumping there.
constexpr float kArrivalReach = 5.0f;

// Without a manager in the scene a car keeps its lane whatever hits it.
ActionWhenHit actionWhenHit() {
    auto* m = traffic::TrafficLaneManager::instance();
    return m ? m->ActionWhenHitSetting : ActionWhenHit::NothingIgnoreCollisions;
}

// A damage effect as a child of the car; null when there is no template or it cannot be made.
engine::GameObject* spawnEffect(const engine::TemplateRef& tmpl, engine::Transform* parent, Vector3 localPos,
                                Vector3 localEuler) {
    if (tmpl.empty()) return nullptr;
    engine::GameObject* go = engine::Resources::instantiate(tmpl.name);
    if (!go) return nullptr;
    go->transform()->setParent(parent, false);
    go->transform()->setLocalPosition(localPos);
    go->transform()->setLocalEulerAngles(localEuler);
    go->transform()->setLocalScale(Vector3(1.0f, 1.0f, 1.0f));
    return go;
}

engine::ParticleSystem* particlesOf(engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* p = go->getComponent<engine::ParticleSystem>()) return p;
    return go->getComponentInChildren<engine::ParticleSystem>(true);
}

void destroyObject(engine::GameObject* go) {
    if (go && go->world()) go->world()->destroy(go);
}

void setStiffness(engine::WheelCollider& w, float forward, float sideways) {
    auto f = w.forwardFriction();
    f.stiffness = forward;
    w.setForwardFriction(f);
    auto s = w.sidewaysFriction();
    s.stiffness = sideways;
    w.setSidewaysFriction(s);
}

} // namespace

// ---- set-up -------------------------------------------------------------------------------------

void AICarHandler::Setup(engine::Rigidbody* NewRigidbody, traffic::VehicleTrafficData* NewVehicleData,
                         engine::Transform* NewHazardsOffTransform,
                         engine::Transform* NewHazardsOnTransform) {
    SelfRigidbody_ = engine::Ref<engine::Rigidbody>(NewRigidbody);
    SelfVehicleData_ = NewVehicleData;
    HazardsActiveTransform = engine::Ref<engine::Transform>(NewHazardsOnTransform);
    HazardsDisabledTrasform = engine::Ref<engine::Transform>(NewHazardsOffTransform);
    // The lit object is shown where the dark one sits in the template.
    if (NewHazardsOffTransform) HazardsActivePos = NewHazardsOffTransform->localPosition();
    // Contacts in the first 0.1 s after set-up are ignored, because HandleImpact needs this timer
    // to have reached 0.1.
    TimeSinceLastImpact = 0.0f;

    // A null wheel still gets an entry, so index i in this list stays wheel i in FrontWheels;
    // UpdateVehicle reads the base yaw by index.
    Config.FrontWheelsInitalRotations.clear();
    for (auto& w : Config.FrontWheels)
        Config.FrontWheelsInitalRotations.push_back(w ? w->transform()->localEulerAngles() : Vector3());
    Config.RearWheelsInitialRotations.clear();
    for (auto& w : Config.RearWheels)
        Config.RearWheelsInitialRotations.push_back(w ? w->transform()->localEulerAngles() : Vector3());

    if (NewRigidbody)
        NewRigidbody->setCenterOfMass(NewRigidbody->centerOfMass() + Config.CenterOfMass);
    else
        engine::Log::error("AICarHandler on '" + name() + "': Setup without a rigid body");

    // Taken before UpdateVehicleStatus, which may already swap in the burnt material; ResetVehicle
    // restores from it.
    if (auto* r = VehicleBodyRenderer.get()) VehicleBodyMaterials_ = r->sharedMaterials;
    // A template may start damaged.
    UpdateVehicleStatus();
}

// ---- frame and physics step ---------------------------------------------------------------------

void AICarHandler::TrafficAIUpdate() {
    // Written again on each frame, since in the rejoin mode TrafficAIFixedUpdate still hands
    // Inputs to the wheels: with these values the drive is 0, the front brake torque is 0 because
    // of the handbrake, and the rear wheels brake with the full ForceAmount.
    if (IsDestroyed) {
        // A wreck sits parked.
        Inputs.InputNitro = 0.0f;
        Inputs.WantedRPM = 0.0f;
        Inputs.IsHandbrakeActive = true;
        Inputs.InputAcceleration = 0.0f;
        Inputs.InputBrake = 1.0f;
        Inputs.InputHorizontal = 0.0f;
        Inputs.InputVertical = 0.0f;
        Inputs.Speed = 0.0f;
        Inputs.SpeedPercent = 0.0f;
        return;
    }
    const float dt = engine::Time::deltaTime();
    TimeSinceLastImpact += dt;
    UpdateHazards();
    if (VehicleHealth <= 0.0f) {
        // Burning: from catching fire at 0 the car explodes ten seconds later.
        VehicleHealth -= dt / 20.0f;
        UpdateVehicleStatus();
    }
    if (actionWhenHit() == ActionWhenHit::SmartAIDynamicallyRejoin && SelfVehicleData_ &&
        !SelfVehicleData_->IsOnRoad && SelfRigidbody_) {
        // Steering this frame uses the ray distances of earlier frames.
        UpdateAIInputs();
        UpdateVehicle();
        UpdateRaycasts();
    }
}

void AICarHandler::TrafficAIFixedUpdate() {
    if (actionWhenHit() != ActionWhenHit::SmartAIDynamicallyRejoin) return;
    if (auto* rb = SelfRigidbody_.get()) {
        LastVelocity_ = rb->velocity();
        LastAngularVelocity_ = rb->angularVelocity();
    }
    // Front before rear: UpdateRearWheels stores the brake-cut drive back in WantedRPM, so in the
    // other order the front wheels would get the reduced value.
    UpdateFrontWheels();
    UpdateRearWheels();
}

// ---- path following -----------------------------------------------------------------------------

void AICarHandler::UpdateAIInputs() {
    AICarVehicleData& p = PathData;
    if (!p.HasPathGenerated) return;
    engine::Rigidbody* rb = SelfRigidbody_.get();
    // The branches below only raise this flag; the hand-back to the lane happens here on the next
    // call.
    if (p.HasReachedDestination) {
        // Back on the lane: from here the lane manager moves the car again.
        if (rb) {
            rb->setUseGravity(true);
            rb->setIsKinematic(true);
        }
        if (SelfVehicleData_) SelfVehicleData_->IsOnRoad = true;
        SetHazardsActive(false);
        SetWheelCollidersActive(false);
        p.HasPathGenerated = false;
        TimeSinceLastImpact = 0.1f; // the next collision is handled at once
        return;
    }
    if (!rb) return; // never set up with a body: nothing to drive
    const int last = static_cast<int>(p.GeneratedPath.size()) - 1;
    if (last < 0 || p.CurPathId < 0 || p.CurPathId > last) {
        // Nothing left to drive to: end the rejoin rather than read past the plan.
        p.HasReachedDestination = true;
        return;
    }
    if (p.Path) {
        if (p.Path->status != engine::NavMeshPathStatus::PathComplete || p.Path->corners.empty()) return;
        const int lastCorner = static_cast<int>(p.Path->corners.size()) - 1;
        // CornerId starts at 1, so a path with one corner needs the clamp: lastCorner is 0 and the
        // car aims at corner 0.
        const int corner = std::min(std::max(p.CornerId, 0), lastCorner);
        // Called for its side effect as well: it sets steering, throttle and the reverse state in
        // Inputs, and returns the distance for the check below.
        const float distance =
            AIInputCalculation(rb->position(), p.Path->corners[static_cast<size_t>(corner)]);
        // On the plan's last point the car keeps driving at its corner until it gets there: the
        // ground under its lane point ends the rejoin.
        if (p.CurPathId == last) {
            if (Vector3::distance(rb->position(), p.GeneratedPath[static_cast<size_t>(last)]) <=
                kArrivalReach)
                p.HasReachedDestination = true;
            return;
        }
        if (distance <= p.DistanceToReachWaypoint) {
            ++p.CornerId;
            if (p.CornerId > lastCorner) UpdateDestination();
        }
        return;
    }
    engine::NavMeshHit from;
    engine::NavMeshHit to;
    engine::NavMeshPath path;
    // Both ends are snapped to the navigation mesh first, and the path is computed only if both
    // are found within the radius. If a step fails, the rejoin counts as finished and the next
    // call gives the car back to the lane manager, so a car without a route does not stay
    // stranded. This call leaves Inputs as they were.
    if (engine::NavMesh::SamplePosition(rb->position(), from, kNavSampleRadius, engine::NavMesh::AllAreas) &&
        engine::NavMesh::SamplePosition(p.GeneratedPath[static_cast<size_t>(p.CurPathId)], to,
                                        kNavSampleRadius, engine::NavMesh::AllAreas) &&
        engine::NavMesh::CalculatePath(from.position, to.position, engine::NavMesh::AllAreas, path) &&
        path.status != engine::NavMeshPathStatus::PathInvalid) {
        p.Path = std::move(path);
        p.CornerId = 1; // corner 0 is where the car stands
    } else {
        p.HasReachedDestination = true;
    }
}

void AICarHandler::UpdateDestination() {
    // Without a path the next UpdateAIInputs call computes one from the car's current position to
    // the new plan point, and sets CornerId back to 1.
    PathData.Path.reset();
    ++PathData.CurPathId;
}

float AICarHandler::FixDegrees(float degrees) {
    // Brings the angle into -180..180 and then turns it by half a circle, so the result points the
    // opposite way: 190 becomes -170 and returns 10, 370 becomes 10 and returns -170, and 180
    // returns 0.
    float b = degrees;
    while (b < 0.0f)
        b += 360.0f;
    while (b > 360.0f)
        b -= 360.0f;
    while (b > 180.0f)
        b -= 360.0f;
    return b < 0.0f ? b + 180.0f : b - 180.0f;
}

float AICarHandler::AIInputCalculation(const Vector3& SourcePos, const Vector3& TargetPos) {
    const float dt = engine::Time::deltaTime();
    const float yaw = transform()->localEulerAngles().y;
    // The bearing runs from the target back to the car, and FixDegrees turns it round. With the
    // car at the origin and yaw 0, a target at z 10 gives a = -90 and e = 0; one at x 10, z 10
    // gives a = -135 and e = -45. So e is negative for a target on the right, and subtracting it
    // later steers right.
    const float a = std::atan2(SourcePos.z - TargetPos.z, SourcePos.x - TargetPos.x) * engine::Mathf::Rad2Deg;
    const float e = FixDegrees(a + (yaw - 90.0f));
    const float distance = Vector3::distance(SourcePos, TargetPos);

    Inputs.RaycastSpeedAdjustment = 1.0f;
    float s = 0.0f;
    bool blocked = false;
    for (size_t i = 0; i < RaycastHitDistance.size() && VisionAngle > 0.0f; ++i) {
        const float h = RaycastHitDistance[i];
        if (h < 0.0f) continue;
        // Places the ray across the fan from -1 at the left edge, with 0 straight ahead.
        // VisionAngle 90 and AngleInc 15 put ray 3 at 0 and ray 4 at 0.33; with AngleInc 20 no ray
        // lands on 0, and the centre branch with its speed control would not run.
        const float d = AngleInc * static_cast<float>(i) / VisionAngle * 2.0f - 1.0f;
        if (std::fabs(d) < 1e-5f) {
            // Distance to speed factor: 15 m gives 0.5 and 9 m gives 0.1. From 7.5 m down to 3.75
            // m the factor is 0, and closer it goes negative, 3 m giving -0.05, which the reverse
            // timer below reads.
            float adj = clamp(h / 15.0f - 0.5f, -1.0f, 1.0f);
            if (adj <= 0.0f) {
                adj += 0.25f;
                if (adj >= 0.0f) adj = 0.0f;
            }
            Inputs.RaycastSpeedAdjustment = adj;
            blocked = h <= 10.0f;
            // An obstacle ahead pushes the steering further the way it already turns.
            s += ((Inputs.InputHorizontal > 0.0f ? 0.25f : -0.25f) - d) * (1.0f - h / 30.0f);
        } else if (d > 0.0f) {
            // A hit on the right pushes left, harder the nearer the ray is to the centre: d 0.33
            // adds -0.77, d 0.67 adds -0.43. The left side mirrors this, and the distance of the
            // hit plays no part.
            s += clamp(d - 1.1f, -1.0f, 0.0f);
        } else {
            s += clamp(d + 1.1f, 0.0f, 1.0f);
        }
    }

    // One timer runs the whole reversing cycle. Blocked or stuck time raises it; at 2 the car
    // starts to reverse and the timer is set to 5. Clear time then counts it down, so with a free
    // view reversing lasts about 5 s. Ending sets it to -8, so 10 s of blocked time must pass
    // before the next reverse, unless clear time has brought it back towards 0 first.
    float& t = Inputs.WantToReverseTimer;
    if (Inputs.RaycastSpeedAdjustment < 0.0f || blocked ||
        (Inputs.InputAcceleration >= 0.1f && std::fabs(Inputs.Speed) < 5.0f)) {
        t += dt;
        if (t >= 2.0f) {
            Inputs.WantToReverse = true;
            t = 5.0f;
        }
    } else if (Inputs.WantToReverse) {
        t -= dt;
        if (t < 0.0f) {
            Inputs.WantToReverse = false;
            t = -8.0f; // hold off the next reverse
        }
    } else {
        t = engine::Mathf::moveTowards(t, 0.0f, dt);
    }

    // A template with no steering lock or top speed must not turn the inputs into NaN.
    const float headingTerm = Config.MaxSteer != 0.0f ? e / Config.MaxSteer : 0.0f;
    const float speedRatio = Config.MaxSpeed != 0.0f ? Inputs.Speed / Config.MaxSpeed : 0.0f;
    Inputs.RaycastHorizontalAdjustment = clamp(s, -1.0f, 1.0f);
    // Avoidance minus heading error: with MaxSteer 30, e -45 and no hits, 0 - (-1.5) clamps to 1,
    // full right. While reversing only the heading counts, and the sign flips below because a car
    // rolling backwards swings the other way.
    Inputs.InputHorizontal =
        clamp((Inputs.WantToReverse ? 0.0f : Inputs.RaycastHorizontalAdjustment) - headingTerm, -1.0f, 1.0f);
    if (Inputs.WantToReverse) {
        Inputs.InputHorizontal = -Inputs.InputHorizontal;
        Inputs.InputAcceleration = -0.2f;
    } else {
        // At least 0.1, so a near obstacle cuts the throttle without taking all of it; backing
        // away is left to the reverse timer.
        Inputs.RaycastSpeedAdjustment = clamp(Inputs.RaycastSpeedAdjustment, 0.1f, 1.0f);
        // Above top speed the factor never asks for more throttle.
        const float hi = Inputs.Speed > Config.MaxSpeed ? 0.0f : 1.0f;
        // Cuts throttle by steering times speed: steering 0.5 at half of MaxSpeed gives 0.5. Full
        // steering at top speed gives -1, which UpdateVehicle takes as the handbrake when the ray
        // factor is 1 and the car is above 30.
        const float k = clamp(1.0f - std::fabs(Inputs.InputHorizontal * speedRatio * 2.0f), -1.0f, hi);
        Inputs.InputAcceleration = Inputs.RaycastSpeedAdjustment * k;
    }
    return distance;
}

// ---- vehicle ------------------------------------------------------------------------------------

void AICarHandler::UpdateVehicle() {
    engine::Rigidbody* rb = SelfRigidbody_.get();
    if (!rb) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* self = transform();

    if (rb->constraints() == engine::RigidbodyConstraints::FreezeRotationZ) {
        Vector3 e = self->localEulerAngles();
        e.z = 0.0f;
        self->setLocalEulerAngles(e);
    }

    // Signed speed along the car's nose, negative when it rolls back. Inputs.Speed follows it by
    // at most 50 per second, so a jump from 0 to 40 takes 0.8 s to show.
    const float forwardSpeed = self->inverseTransformDirection(rb->velocity()).z * kMphPerMetrePerSecond;
    Inputs.Speed = engine::Mathf::moveTowards(Inputs.Speed, forwardSpeed, 50.0f * dt);

    for (auto& w : Config.WheelTransforms)
        if (w) w->rotate(Vector3(Inputs.Speed * 70.0f * dt, 0.0f, 0.0f));

    const size_t steered = Config.WheelTransforms.size() > 2 ? 2 : 1;
    for (size_t i = 0; i < steered && i < Config.WheelTransforms.size(); ++i) {
        engine::Transform* w = Config.WheelTransforms[i].get();
        if (!w) continue;
        const float baseYaw =
            i < Config.FrontWheelsInitalRotations.size() ? Config.FrontWheelsInitalRotations[i].y : 0.0f;
        const Vector3 cur = w->localEulerAngles();
        const auto target =
            engine::Quaternion::euler(cur.x, baseYaw + Inputs.InputHorizontal * Config.MaxSteer, 0.0f);
        w->setLocalRotation(engine::Quaternion::slerp(w->localRotation(), target, 5.0f * dt));
    }

    if (Inputs.Speed > 30.0f) {
        Inputs.IsHandbrakeActive = Inputs.InputAcceleration == -1.0f;
        Inputs.InputBrake = Inputs.IsHandbrakeActive ? 1.0f : 0.0f;
    } else {
        Inputs.IsHandbrakeActive = false;
        Inputs.InputBrake = 0.0f;
    }

    // In one direction the demand moves a tenth of the way to throttle * ForceAmount on each call:
    // with 1000 and full throttle it goes 0, 100, 190, 271. A throttle of exactly 0 fits neither
    // case and drops it to 0.
    const bool sameWay = (Inputs.InputAcceleration > 0.0f && Inputs.WantedRPM >= 0.0f) ||
                         (Inputs.InputAcceleration < 0.0f && Inputs.WantedRPM <= 0.0f);
    // A throttle that changes sign starts the demand again from nothing.
    Inputs.WantedRPM =
        sameWay ? Inputs.InputAcceleration * Config.ForceAmount * 0.1f + Inputs.WantedRPM * 0.9f : 0.0f;

    if ((Inputs.Speed > 1.0f && Inputs.InputAcceleration < 0.0f) ||
        (Inputs.Speed < -1.0f && Inputs.InputAcceleration > 0.0f)) {
        // Throttle against the motion is braking. Slip divides the tyre stiffness, so 0.35 raises
        // it to about 2.9 times until UpdateRearWheels eases Slip back to 1.
        Inputs.InputBrake = 1.0f;
        Config.Slip = 0.35f;
    }

    Inputs.RPMPercent = Config.ForceAmount != 0.0f ? clamp01(Inputs.WantedRPM / Config.ForceAmount) : 0.0f;
    Inputs.SpeedPercent = Config.MaxSpeed != 0.0f ? clamp01(Inputs.Speed / Config.MaxSpeed) : 0.0f;

    rb->setDrag(Config.Drag * Config.RigidbodyDrag);
    Config.Drag = engine::Mathf::lerp(Config.Drag, 1.0f, clamp01(dt));

    // CalculateAntiRoll indexes wheels 0 and 1 of both axles, so it needs two in each list.
    if (Config.FrontWheels.size() > 1 && Config.RearWheels.size() > 1) CalculateAntiRoll();
}

void AICarHandler::CalculateAntiRoll() {
    engine::Rigidbody* rb = SelfRigidbody_.get();
    if (!rb) return;
    // Travel carries over from the front axle to the rear one when a wheel is in the air.
    float travelL = 0.0f;
    float travelR = 0.0f;
    const auto axle = [&](engine::WheelCollider* left, engine::WheelCollider* right) {
        if (!left || !right) return;
        engine::WheelHit hit;
        // Travel is how far the spring is extended: a contact 0.45 below the wheel's origin with
        // radius 0.35 and suspensionDistance 0.2 gives 0.5.
        const bool groundedL = left->GetGroundHit(hit);
        if (groundedL)
            travelL = (-left->transform()->inverseTransformPoint(hit.point).y - left->radius()) /
                      left->suspensionDistance();
        const bool groundedR = right->GetGroundHit(hit);
        if (groundedR)
            travelR = (-right->transform()->inverseTransformPoint(hit.point).y - right->radius()) /
                      right->suspensionDistance();
        if (!groundedL && !groundedR) return;
        // The more extended side is pressed down and the other lifted: travel 0.7 left and 0.5
        // right gives f 20, so -20 on the left and +20 on the right, against the roll.
        const float f = (travelL - travelR) * kAntiRollStiffness;
        if (groundedL) rb->AddForceAtPosition(left->transform()->up() * -f, left->transform()->position());
        if (groundedR) rb->AddForceAtPosition(right->transform()->up() * f, right->transform()->position());
    };
    axle(Config.FrontWheels[0].get(), Config.FrontWheels[1].get());
    axle(Config.RearWheels[0].get(), Config.RearWheels[1].get());
}

void AICarHandler::UpdateRaycasts() {
    if (AngleInc <= 0.0f || VisionAngle <= 0.0f) return; // a broken fan senses nothing
    // One ray is cast per call, in turn: 90 degrees in steps of 15 gives 6 rays, from -45 to 30
    // degrees, so a distance can be up to six calls old.
    const int n = static_cast<int>(std::ceil(VisionAngle / AngleInc));
    if (RaycastHitDistance.empty()) RaycastHitDistance.assign(static_cast<size_t>(n), -1.0f);
    if (CurRaycastId_ >= static_cast<int>(RaycastHitDistance.size())) CurRaycastId_ = 0;

    auto* manager = traffic::TrafficLaneManager::instance();
    const int mask = manager ? manager->ObstacleLayers : 0;
    engine::Transform* self = transform();
    const float angle = AngleInc * static_cast<float>(CurRaycastId_) - VisionAngle / 2.0f;
    const Vector3 dir = engine::Quaternion::angleAxis(angle, Vector3::up()) * self->forward();
    engine::RaycastHit hit;
    RaycastHitDistance[static_cast<size_t>(CurRaycastId_)] =
        engine::Physics::SphereCast(self->position(), kSensingRadius, dir, hit, kSensingRange, mask)
            ? hit.distance
            : -1.0f;
    if (++CurRaycastId_ >= n) CurRaycastId_ = 0;
}

void AICarHandler::UpdateFrontWheels() {
    const float dt = engine::Time::deltaTime();
    const float limitSpan = 1.0f - Config.SpeedPercentLimitSteer;
    const float bracket =
        limitSpan != 0.0f ? (Inputs.SpeedPercent - Config.SpeedPercentLimitSteer) / limitSpan - 1.0f : 0.0f;
    const float target =
        Inputs.InputHorizontal * Config.MaxSteer * clamp(bracket, Config.MaxSteerLimit, 1.0f);
    const float slip = Config.Slip != 0.0f ? Config.Slip : 1.0f;
    for (auto& ref : Config.FrontWheels) {
        engine::WheelCollider* w = ref.get();
        if (!w) continue;
        w->setMotorTorque(Inputs.WantedRPM * 0.5f);
        w->setBrakeTorque(Inputs.IsHandbrakeActive ? 0.0f : Inputs.InputBrake * Config.ForceAmount);
        w->setSteerAngle(engine::Mathf::moveTowardsAngle(w->steerAngle(), target, 50.0f * dt));
        setStiffness(*w, Config.ForwardStiffness / slip, Config.SidewaysStiffness / slip);
    }
}

void AICarHandler::UpdateRearWheels() {
    // The brake cuts the drive of every rear wheel alike; cutting it between two wheels of the
    // same axle would leave one wheel driven and the car pulling to one side.
    const float drive = Inputs.WantedRPM * (1.0f - Inputs.InputBrake);
    for (auto& ref : Config.RearWheels) {
        engine::WheelCollider* w = ref.get();
        if (!w) continue;
        w->setMotorTorque(drive);
        w->setBrakeTorque(Inputs.InputBrake * Config.ForceAmount);
        // Without the handbrake Slip closes part of its gap to 1 once per wheel: 0.2 % above speed
        // 1, otherwise 2 %. From 0.35 at speed the first wheel gets 0.3513, so the grip from
        // braking fades slowly.
        if (Inputs.IsHandbrakeActive)
            Config.Slip = engine::Mathf::lerp(Config.Slip, 3.0f, clamp01(Inputs.InputAcceleration * 0.9f));
        else
            Config.Slip = engine::Mathf::lerp(Config.Slip, 1.0f, Inputs.Speed > 1.0f ? 0.002f : 0.02f);
        const float slip = Config.Slip != 0.0f ? Config.Slip : 1.0f;
        setStiffness(*w, Config.ForwardStiffness / slip, Config.SidewaysStiffness / slip);
    }
    // Writes the cut back, so full braking also empties the demand and the throttle builds up from
    // 0 afterwards. Without rear wheels the demand stays as UpdateVehicle left it.
    if (!Config.RearWheels.empty()) Inputs.WantedRPM = drive;
}

void AICarHandler::SetWheelCollidersActive(bool WantActive) {
    // Relies on the cached flag matching the colliders: code that switched them directly could
    // turn the next call into a no-op.
    if (WantActive == CacheIsWheelColliderActive) return;
    CacheIsWheelColliderActive = WantActive;
    for (auto& w : Config.FrontWheels)
        if (w) w->setEnabled(WantActive);
    for (auto& w : Config.RearWheels)
        if (w) w->setEnabled(WantActive);
}

// ---- damage -------------------------------------------------------------------------------------

void AICarHandler::UpdateVehicleStatus() {
    // The stages add up rather than replace each other: smoke from 0.75, fire from 0, explosion
    // from -0.5. An effect that already exists is adjusted, not spawned again, so repeated calls
    // make no second copy.
    if (IsDestroyed) return;
    auto* manager = traffic::TrafficLaneManager::instance();
    if (!manager) return; // no effect templates without a manager
    engine::Transform* self = transform();

    if (VehicleHealth <= 0.75f && !manager->SmokeTemplate.empty()) {
        if (!SmokeParticles_) {
            engine::GameObject* go = spawnEffect(manager->SmokeTemplate, self, Vector3(0.0f, 0.0f, 2.75f),
                                                 Vector3(0.0f, 180.0f, 0.0f));
            SmokeParticles_ = engine::Ref<engine::ParticleSystem>(particlesOf(go));
            if (go && !SmokeParticles_) {
                engine::Log::error("AICarHandler: smoke template '" + manager->SmokeTemplate.name +
                                   "' has no particle system");
                destroyObject(go);
            }
        }
        if (auto* smoke = SmokeParticles_.get()) {
            // The smoke grows and darkens as health falls.
            smoke->emissionRate = (1.0f - VehicleHealth) * 2.0f;
            smoke->startColor = engine::Color::lerp(
                engine::Color::white(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f), clamp01(1.0f - VehicleHealth));
        }
    }

    if (VehicleHealth <= 0.0f && !manager->FireTemplate.empty()) {
        if (!FireParticles_) {
            engine::GameObject* go = spawnEffect(manager->FireTemplate, self, Vector3(0.0f, 1.5f, 2.75f),
                                                 Vector3(-90.0f, 180.0f, 0.0f));
            FireParticles_ = engine::Ref<engine::ParticleSystem>(particlesOf(go));
            if (go && !FireParticles_) {
                engine::Log::error("AICarHandler: fire template '" + manager->FireTemplate.name +
                                   "' has no particle system");
                destroyObject(go);
            }
        }
        if (auto* audio = BurningAudioSource.get()) {
            if (!audio->isPlaying()) audio->Play();
            audio->volume = 1.0f - VehicleHealth;
        }
        if (auto* fire = FireParticles_.get()) fire->emissionRate = (1.0f - VehicleHealth) * 5.0f;
    }

    if (VehicleHealth <= -0.5f && !manager->ExplosionTemplate.empty()) {
        if (!Explosion_)
            Explosion_ = engine::Ref<engine::GameObject>(
                spawnEffect(manager->ExplosionTemplate, self, Vector3(), Vector3()));
        // Sets IsDestroyed, so this must follow the effects: later calls return at the top.
        OnVehicleDestroyed();
    }
}

void AICarHandler::DamageVehicle(float DamageAmount) {
    // Health 1 stands for 100 points: one hit of 25 leaves 0.75, where the smoke starts.
    VehicleHealth -= DamageAmount / 100.0f;
    UpdateVehicleStatus();
}

void AICarHandler::OnWeaponAttack(float Damage) {
    if (IsDestroyed) return;
    // Weapon points count five times: 10 takes half of full health, and 30 takes it from 1 to
    // -0.5, the explosion limit.
    VehicleHealth -= Damage * 5.0f / 100.0f;
    UpdateVehicleStatus();
    // Comes after the status update: a shot that destroys the car sets IsDestroyed, and then this
    // does nothing.
    DetachVehicleFromRails();
}

void AICarHandler::OnVehicleDestroyed() {
    IsDestroyed = true;
    engine::Renderer* r = VehicleBodyRenderer.get();
    auto* manager = traffic::TrafficLaneManager::instance();
    // A manager without a burnt material leaves the paint on rather than blanking the body.
    if (r && !VehicleBodyMaterials_.empty() && manager && manager->BurntMaterial)
        r->sharedMaterials.assign(r->sharedMaterials.size(), manager->BurntMaterial);
}

void AICarHandler::ResetVehicle() {
    // Tested before IsDestroyed is cleared below, since only a destroyed car had its materials
    // swapped. PathData, the wheel colliders and a running rejoin are left as they are.
    if (IsDestroyed && !VehicleBodyMaterials_.empty())
        if (engine::Renderer* r = VehicleBodyRenderer.get()) r->sharedMaterials = VehicleBodyMaterials_;
    VehicleHealth = 1.0f;
    IsDestroyed = false;
    SetHazardsActive(false);
    // The fire is out: its sound goes with it.
    if (auto* audio = BurningAudioSource.get()) audio->Stop();
    // The next damage makes the effects anew.
    if (auto* smoke = SmokeParticles_.get()) destroyObject(smoke->gameObject());
    SmokeParticles_ = nullptr;
    if (auto* fire = FireParticles_.get()) destroyObject(fire->gameObject());
    FireParticles_ = nullptr;
    if (auto* boom = Explosion_.get()) destroyObject(boom);
    Explosion_ = nullptr;
}

// ---- hazard lights ------------------------------------------------------------------------------

void AICarHandler::PlaceHazards(bool litShown) {
    // The two objects trade places instead of being switched on and off: one stands at
    // HazardsActivePos, the other at HazardsDisabledPos.
    if (auto* lit = HazardsActiveTransform.get())
        lit->setLocalPosition(litShown ? HazardsActivePos : HazardsDisabledPos);
    if (auto* dark = HazardsDisabledTrasform.get())
        dark->setLocalPosition(litShown ? HazardsDisabledPos : HazardsActivePos);
}

void AICarHandler::SetHazardsActive(bool WantActive) {
    IsHazardsActive = WantActive;
    PlaceHazards(WantActive);
}

void AICarHandler::UpdateHazards() {
    if (IsDestroyed) return;
    if (IsHazardsActive) {
        // Flips on the first frame after a full second has been counted: frames of 0.25 s give
        // four counting frames and a flip on the fifth.
        if (TimeSinceHazardsChanged >= 1.0f) {
            TimeSinceHazardsChanged = 0.0f;
            HazardsCurrentlyActive = !HazardsCurrentlyActive;
            PlaceHazards(HazardsCurrentlyActive);
        } else {
            TimeSinceHazardsChanged += engine::Time::deltaTime();
        }
    } else if (HazardsCurrentlyActive) {
        HazardsCurrentlyActive = false;
        PlaceHazards(false);
    }
}

// ---- collisions ---------------------------------------------------------------------------------

void AICarHandler::onCollisionEnter(const engine::Collision& c) {
    HandleImpact(&c);
}

void AICarHandler::DebugBringOffRoad() {
    // No collision means no sound, spark or damage, but the 0.1 s limit and the detaching still
    // apply.
    HandleImpact(nullptr);
}

void AICarHandler::HandleImpact(const engine::Collision* c) {
    // Bodies touch for several steps in one crash: one hit per 0.1 s.
    if (IsDestroyed || TimeSinceLastImpact < 0.1f) return;
    TimeSinceLastImpact = 0.0f;

    bool playerHit = false;
    if (c) {
        auto* manager = traffic::TrafficLaneManager::instance();
        const float x = c->relativeVelocity.magnitude();
        const bool hasPoint = !c->contacts.empty();
        const Vector3 point = hasPoint ? c->contacts.front().point : transform()->position();
        if (manager) {
            if (x >= 10.0f && hasPoint) manager->PlaySparkAt(point);
            if (auto* audio = manager->HitAudioSource.get()) {
                if (x >= 30.0f)
                    audio->PlayOneShot(manager->BigHitSound, clamp(x / 40.0f, 0.3f, 2.0f));
                else
                    audio->PlayOneShot(manager->SmallHitSound, clamp(x / 15.0f, 0.3f, 1.0f));
                audio->pitch = engine::Random::range(0.9f, 1.1f);
                audio->transform()->setPosition(point);
            }
            const int layer = c->gameObject ? c->gameObject->layer() : 0;
            // Tests the other object's layer as a bit: layer 8 is bit 256. Only a hit from these
            // layers costs health here, 25 m/s taking 0.25.
            if (c->gameObject && (manager->PlayerLayers & (1 << layer)) != 0) {
                VehicleHealth -= x / 100.0f;
                UpdateVehicleStatus();
                playerHit = true;
            }
        }
    }
    // A car already off its lane is not detached again by a collision. A hit that destroyed the
    // car gets here too, and DetachVehicleFromRails then returns at once.
    if (SelfVehicleData_ && SelfVehicleData_->IsOnRoad) DetachVehicleFromRails();
    if (playerHit) RestorePlayerVelocity();
}

void AICarHandler::DetachVehicleFromRails() {
    if (IsDestroyed) return;
    const ActionWhenHit action = actionWhenHit();
    if (action == ActionWhenHit::NothingIgnoreCollisions) return;
    engine::Rigidbody* rb = SelfRigidbody_.get();
    SetWheelCollidersActive(true);
    if (SelfVehicleData_) SelfVehicleData_->IsOnRoad = false;
    if (action == ActionWhenHit::StopBecomePhysical) {
        // A wreck that does not drive.
        SetHazardsActive(true);
        if (rb) {
            rb->setIsKinematic(false);
            rb->setUseGravity(true);
            rb->setInterpolation(engine::RigidbodyInterpolation::None);
        }
        return;
    }
    if (rb) {
        rb->setIsKinematic(false);
        rb->setUseGravity(true);
    }
    // A car hit again (or shot) while still planning starts over from this hit.
    StopRejoinPlanning();
    RejoinRoutine_ = startCoroutine(InitialRejoinPathDelay());
}

void AICarHandler::RestoreAIVelocity() {
    if (auto* rb = SelfRigidbody_.get()) {
        rb->setVelocity(LastVelocity_);
        rb->setAngularVelocity(LastAngularVelocity_);
    }
}

void AICarHandler::RestorePlayerVelocity() {
    engine::Log::info("Developer notice! Call RestorePlayerVelocity in your vehicle script here!");
}

// ---- rejoin -------------------------------------------------------------------------------------

engine::Coroutine AICarHandler::InitialRejoinPathDelay() {
    // No plan is made in the first two seconds after the detach; a new detach in that time cancels
    // this wait and starts it over.
    co_await engine::WaitForSeconds(2.0);
    GenerateRejoinPath();
}

void AICarHandler::GenerateRejoinPath() {
    if (!SelfVehicleData_) return;
    // Replaces whatever rejoin routine runs (this is also how the delay and each finished plan hand
    // over to the next plan, stopping themselves as they end).
    StopRejoinPlanning();
    RejoinRoutine_ = startCoroutine(GeneratePath(SelfVehicleData_->LastTargetPosition));
}

void AICarHandler::StopRejoinPlanning() {
    // The planner first: it works on a planner that lives in the outer routine's frame.
    stopCoroutine(PlannerRoutine_);
    stopCoroutine(RejoinRoutine_);
    PlannerRoutine_ = {};
    RejoinRoutine_ = {};
}

engine::Coroutine AICarHandler::GeneratePath(Vector3 Destination) {
    // Destination is a copy and the planner a local because both must live in this coroutine's
    // frame while it waits. The inner handle is kept in PlannerRoutine_ so StopRejoinPlanning can
    // reach it.
    RejoinPathPlanner planner(transform());
    engine::CoroutineHandle planning = startCoroutine(planner.Run(Destination));
    PlannerRoutine_ = planning;
    co_await planning;
    if (!planner.Located) co_return; // no way found: the car keeps what it had
    PathData.GeneratedPath = planner.PathTempStorage;
    // The car starts the new plan at its first point; dropping the old path makes UpdateAIInputs
    // compute a fresh one with CornerId 1.
    PathData.Path.reset();
    PathData.HasPathGenerated = true;
    PathData.CurPathId = 0;
    // A fresh plan is always followed, even after an earlier one had ended.
    PathData.HasReachedDestination = false;
    // Off the lane the car keeps planning from wherever it has got to.
    if (SelfVehicleData_ && !SelfVehicleData_->IsOnRoad && !IsDestroyed) GenerateRejoinPath();
}

} // namespace game
