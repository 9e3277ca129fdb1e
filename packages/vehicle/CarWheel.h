#pragma once
// One wheel of a player car, beside the WheelCollider on the wheel's object: its wheel number, what
// the car does with it (steer, drive, handbrake), its visible wheel, and the sliding flag the drift
// scorer reads.
//
// Sliding flag: in each physics step in which the car controller runs, a grounded wheel lays a skid
// mark and raises the flag when its sideways slip (absolute) exceeds skidThreshold or its forward
// slip (absolute) exceeds twice that, while the car moves faster than 1 m/s; otherwise the flag is
// cleared. While the controller is disabled the flag keeps its last value. The flag is only kept
// when the scene has an enabled SkidMarks manager (without one it stays as it is, false at first).
//
// On creation the wheel looks up the scene object named "Drifting" and, when it exists, hands
// itself to the game through VehicleHooks::registerWheel with its wheel number.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/WheelHit.h"

namespace engine {
class Transform;
class WheelCollider;
} // namespace engine

namespace vehicle {

class SkidMarks;

class CarWheel : public engine::Component {
public:
    int wheelNumber = 0;         // this wheel's slot in the drift scorer's wheel list
    bool steer = false;          // turned by the steering
    bool drive = false;          // driven by the engine
    bool handbrake = false;      // locked by the handbrake, and its grip is what the handbrake takes away
    float skidThreshold = 0.25f; // slip above which the wheel slides (sideways: radians; forward: twice this)
    float markWidth = 0.0f;      // m of skid mark (0: the manager's default)
    engine::Ref<engine::Transform> visual; // the visible wheel, placed on the collider's pose every frame

    bool isSliding() const { return sliding_; }
    // The slip of the last physics step; zero while in the air.
    float forwardSlip() const { return forwardSlip_; }
    float sidewaysSlip() const { return sidewaysSlip_; }
    bool grounded() const { return grounded_; }
    // How hard the tyre slides, 0 (within its threshold) .. 1 (three times over it): skid marks and sound.
    float skidAmount() const;
    engine::WheelCollider* collider() const;

    // Called by the car controller in each of its physics steps: reads the tyre, keeps the flag
    // and lays the skid mark. `carSpeed` in m/s.
    void physicsStep(float carSpeed);

    void awake() override;
    void lateUpdate() override;

private:
    friend void registerVehicleTypes();
    engine::Ref<engine::WheelCollider> collider_;
    bool sliding_ = false;
    bool grounded_ = false;
    float forwardSlip_ = 0.0f;
    float sidewaysSlip_ = 0.0f;
    int lastMark_ = -1;
};

} // namespace vehicle
