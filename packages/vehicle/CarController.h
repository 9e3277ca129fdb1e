#pragma once
// The player car's controller, on the root of every car template (beside its Rigidbody). Each
// physics step it turns the driver's input (keyboard arrows/WASD with Space for the handbrake, a
// gamepad's left stick with A or RB for the handbrake, the scene's CarTouchPanel, the touch-input
// layer's "Horizontal"/"Vertical" axes, or setInput) into wheel torques and steering:
//
//   engine        torque curve over rpm, rev limiter, engine braking; top speed held at topSpeedKmh
//   gearbox       automatic, with reverse engaged by holding the brake at a standstill
//   steering      speed sensitive, with lock kept for counter-steering while drifting
//   brakes        with ABS; the handbrake locks the rear wheels and takes away rear side grip
//   stability     anti-roll bars, a capped yaw damper and traction control that back off in a drift
//   damage        impacts dent the body mesh near the contact and add to the damage state;
//                 repair() restores both
//
// Disabling the component stops all driver input from reaching the car (the wheels are released
// and coast) and freezes the wheels' sliding flags; enabling it hands control back.
//
// Collisions: on creation the controller finds the scene object named "Drifting"; on each collision
// with at least one contact whose relative speed reaches minimumCollisionForce it calls
// VehicleHooks::failDrift with that object, unless the other object is tagged "props". Impacts also
// play the car's crash sound by strength (CarAudio).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "packages/vehicle/CarBrakeSettings.h"
#include "packages/vehicle/CarDamageSettings.h"
#include "packages/vehicle/CarEngineSettings.h"
#include "packages/vehicle/CarGearboxSettings.h"
#include "packages/vehicle/CarInput.h"
#include "packages/vehicle/CarStabilitySettings.h"
#include "packages/vehicle/CarSteeringSettings.h"

namespace engine {
class GameObject;
class MeshFilter;
class Rigidbody;
} // namespace engine

namespace vehicle {

class CarWheel;

class CarController : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::MeshFilter> body; // the body the damage model dents; default: child "Chassis/body"
    CarEngineSettings engine;
    CarGearboxSettings gearbox;
    CarSteeringSettings steering;
    CarBrakeSettings brakes;
    CarStabilitySettings stability;
    CarDamageSettings damage;
    float topSpeedKmh = 200.0f;         // km/h forwards
    float maxReverseKmh = 35.0f;        // km/h backwards
    float frontTorqueShare = 0.0f;      // 0 rear-wheel drive .. 1 front-wheel drive
    float minimumCollisionForce = 4.0f; // m/s of relative speed from which a collision fails a drift
    bool readDriverInput = true;        // false: only setInput() drives the car

    // Input from code (tests, a replay, a driving aid); used instead of the devices while
    // readDriverInput is off.
    void setInput(const CarInput& input) { input_ = input; }
    const CarInput& lastInput() const { return applied_; }

    // Restores the body mesh to its undented shape and clears the damage state.
    void repair();

    // The car's motion now (also while the controller is disabled).
    float speed() const;                              // m/s
    float speedKmh() const { return speed() * 3.6f; } // km/h
    float forwardSpeed() const;                       // m/s along the car, negative reversing
    // State of the controller's last physics step.
    float engineRpm() const { return rpm_; }
    int gear() const { return gear_; } // -1 reverse, 1.. forward gears
    bool isReversing() const { return gear_ < 0; }
    bool isDrifting() const { return drifting_; }
    float driftAngle() const { return driftAngle_; } // degrees from the heading to the travel, + to the right
    float damageLevel() const;                       // 0 intact .. 1 wrecked
    float totalDent() const { return totalDent_; }   // m of dents since the last repair
    int dentCount() const { return dentCount_; }
    const std::vector<CarWheel*>& wheels() const { return wheels_; }
    engine::Rigidbody* rigidbody() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision& c) override;

private:
    friend void registerVehicleTypes();
    CarInput readDevices() const;
    void selectGear(const CarInput& in, float& drive, float& footBrake);
    float updateEngine(float drive, float dt);
    void applyWheels(float wheelTorque, float footBrake, const CarInput& in, float dt);
    void applyStability(float assist);
    void dent(engine::Vector3 worldPoint, engine::Vector3 worldDirection, float depth);
    void releaseWheels();
    float gearRatio() const;

    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::GameObject> driftingObject_; // the scene's "Drifting" object, found on creation
    std::vector<CarWheel*> wheels_;
    std::vector<float> sideStiffness_; // each wheel's own side grip, before the handbrake and drift change it
    std::vector<float> tractionCut_;   // per wheel, 1 = full drive
    std::vector<float> absCut_;        // per wheel, 1 = full brake
    std::vector<engine::Vector3> undented_; // the body as it was before its first dent
    std::vector<engine::Vector3> undentedNormals_;
    CarInput input_;
    CarInput applied_;
    float steer_ = 0.0f; // -1..1 after the steering's rate limit
    float rearGrip_ = 1.0f;
    float rpm_ = 0.0f;
    int gear_ = 1;
    float shiftTimer_ = 0.0f;
    float handbrakeTimer_ = 10.0f; // s since the handbrake was last held
    float speed_ = 0.0f;
    float forwardSpeed_ = 0.0f;
    float driftAngle_ = 0.0f;
    bool drifting_ = false;
    float totalDent_ = 0.0f;
    int dentCount_ = 0;
    float wheelbase_ = 2.6f;     // m between the axles
    float rearAxleZ_ = -1.3f;    // m, in the car's frame
    float drivenRadius_ = 0.33f; // m, of the driven wheels
};

} // namespace vehicle
