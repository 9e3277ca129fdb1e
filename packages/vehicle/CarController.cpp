#include "packages/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "packages/touchinput/VirtualInput.h"
#include "packages/vehicle/CarAudio.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/CarWheel.h"
#include "packages/vehicle/VehicleHooks.h"

namespace vehicle {

using engine::Vector3;
using engine::Mathf::clamp01;

namespace {

constexpr float kGravity = 9.81f;

// The value of the two that is further from zero.
float stronger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// The torque a tyre can pass to the road at the top of its forward friction curve, at its load now.
float peakTorque(const engine::WheelCollider& wc, const engine::WheelHit& hit) {
    const engine::WheelFrictionCurve fwd = wc.forwardFriction();
    return fwd.extremumValue * fwd.stiffness * hit.force * wc.radius();
}

} // namespace

engine::Rigidbody* CarController::rigidbody() const {
    return body_.get();
}

float CarController::speed() const {
    const engine::Rigidbody* rb = body_.get();
    return rb ? rb->velocity().magnitude() : 0.0f;
}

float CarController::forwardSpeed() const {
    const engine::Rigidbody* rb = body_.get();
    return rb ? Vector3::dot(rb->velocity(), transform()->forward()) : 0.0f;
}

void CarController::awake() {
    body_ = engine::Ref<engine::Rigidbody>(getComponent<engine::Rigidbody>());
    if (!body_) engine::Log::warning("CarController on \"" + gameObject()->path() + "\" has no Rigidbody");
    if (!body) {
        if (engine::Transform* t = transform()->find("Chassis/body"))
            body = engine::Ref<engine::MeshFilter>(t->gameObject()->getComponent<engine::MeshFilter>());
    }
    wheels_ = gameObject()->getComponentsInChildren<CarWheel>(true);
    sideStiffness_.clear();
    for (CarWheel* w : wheels_) {
        engine::WheelCollider* wc = w->getComponent<engine::WheelCollider>();
        sideStiffness_.push_back(wc ? wc->sidewaysFriction().stiffness : 1.0f);
    }
    tractionCut_.assign(wheels_.size(), 1.0f);
    absCut_.assign(wheels_.size(), 1.0f);
    float front = 0.0f, rear = 0.0f;
    int nf = 0, nr = 0;
    for (CarWheel* w : wheels_) {
        const float z = transform()->inverseTransformPoint(w->transform()->position()).z;
        if (w->steer)
            front += z, ++nf;
        else
            rear += z, ++nr;
    }
    if (nf > 0 && nr > 0) wheelbase_ = std::max(0.5f, front / nf - rear / nr);
    if (nr > 0) rearAxleZ_ = rear / nr;
    float radius = 0.0f;
    int driven = 0;
    for (CarWheel* w : wheels_)
        if (w->drive && w->collider()) radius += w->collider()->radius(), ++driven;
    if (driven > 0) drivenRadius_ = radius / driven;
    driftingObject_ = engine::Ref<engine::GameObject>(engine::GameObject::find("Drifting"));
    rpm_ = engine.idleRpm;
}

void CarController::onEnable() {
    shiftTimer_ = 0.0f;
}

void CarController::onDisable() {
    releaseWheels();
}

void CarController::releaseWheels() {
    // No driver input reaches the car: it coasts.
    for (CarWheel* w : wheels_) {
        if (engine::WheelCollider* wc = w->collider()) {
            wc->setMotorTorque(0.0f);
            wc->setBrakeTorque(0.0f);
            if (w->steer) wc->setSteerAngle(0.0f); // a let-go wheel centres itself
        }
    }
    steer_ = 0.0f;
    handbrakeTimer_ = 10.0f;
    applied_ = CarInput{};
}

CarInput CarController::readDevices() const {
    CarInput in;
    const float vertical =
        stronger(engine::Input::GetAxis("Vertical"), touchinput::VirtualInput::getAxis("Vertical"));
    const float horizontal =
        stronger(engine::Input::GetAxis("Horizontal"), touchinput::VirtualInput::getAxis("Horizontal"));
    in.throttle = std::max(0.0f, vertical);
    in.brake = std::max(0.0f, -vertical);
    in.steer = horizontal;
    in.handbrake = engine::Input::GetKey(engine::KeyCode::Space) ||
                   engine::Input::GetKey(engine::KeyCode::JoystickButton0) ||
                   engine::Input::GetKey(engine::KeyCode::JoystickButton5);
    if (const CarTouchPanel* panel = CarTouchPanel::current()) {
        in.throttle = std::max(in.throttle, panel->throttle());
        in.brake = std::max(in.brake, panel->brake());
        in.steer = stronger(in.steer, panel->steer());
        in.handbrake = in.handbrake || panel->handbrake();
    }
    in.throttle = clamp01(in.throttle);
    in.brake = clamp01(in.brake);
    in.steer = engine::Mathf::clamp(in.steer, -1.0f, 1.0f);
    return in;
}

float CarController::gearRatio() const {
    if (gear_ < 0) return gearbox.reverseRatio;
    if (gear_ == 0 || gearbox.gearRatios.empty()) return 0.0f;
    return gearbox
        .gearRatios[std::min<size_t>(static_cast<size_t>(gear_ - 1), gearbox.gearRatios.size() - 1)];
}

void CarController::selectGear(const CarInput& in, float& drive, float& footBrake) {
    // Arcade reverse: the brake pedal held at a standstill drives backwards; the gas pedal while
    // rolling backwards brakes first and selects first gear once the car has stopped.
    drive = 0.0f;
    footBrake = 0.0f;
    if (gear_ < 0) {
        if (in.throttle > 0.05f) {
            if (forwardSpeed_ > -1.0f) {
                gear_ = 1;
                drive = in.throttle;
            } else {
                footBrake = in.throttle;
            }
        } else {
            drive = in.brake;
        }
    } else {
        if (gear_ == 0) gear_ = 1;
        if (in.brake > 0.05f && in.throttle <= 0.05f && forwardSpeed_ < 1.0f) {
            gear_ = -1;
            drive = in.brake;
        } else {
            drive = in.throttle;
            footBrake = in.brake;
        }
    }
}

float CarController::updateEngine(float drive, float dt) {
    // Driven wheels' speed, in the direction of travel of the selected gear.
    float wheelRpm = 0.0f;
    int driven = 0;
    bool drivenGrounded = false;
    for (CarWheel* w : wheels_) {
        if (!w->drive) continue;
        if (engine::WheelCollider* wc = w->collider()) {
            wheelRpm += wc->rpm();
            ++driven;
            drivenGrounded = drivenGrounded || w->grounded();
        }
    }
    if (driven > 0) wheelRpm /= static_cast<float>(driven);
    const float direction = gear_ < 0 ? -1.0f : 1.0f;
    const float ratio = gearRatio();
    const float gearing = ratio * gearbox.finalDrive;
    const float wheelSide = std::max(0.0f, wheelRpm * direction) * gearing;
    // Shifts go by the road speed, so neither a spinning nor a locked wheel shifts the box.
    const float roadSide = std::max(0.0f, forwardSpeed_ * direction) /
                           (2.0f * engine::Mathf::PI * std::max(drivenRadius_, 0.05f)) * 60.0f * gearing;

    // The clutch slips while pulling away, so the engine revs above what the wheels give.
    const float launch =
        engine.idleRpm + drive * std::max(0.0f, engine.launchRpm * engine.peakRpm - engine.idleRpm);
    const float target = std::min(std::max(wheelSide, launch), engine.maxRpm * 1.02f);
    rpm_ += (target - rpm_) * clamp01(engine.rpmResponse * dt);

    // Automatic shifts on the wheels' rpm, so a spinning tyre does not shift early.
    if (shiftTimer_ > 0.0f) {
        shiftTimer_ -= dt;
    } else if (gear_ > 0 && !drifting_) { // a drift holds its gear: a shift would drop the tail
        const int top = static_cast<int>(gearbox.gearRatios.size());
        const float up = std::min(gearbox.upshiftRpm, 0.97f * engine.maxRpm);
        if (roadSide > up && gear_ < top && drivenGrounded) {
            ++gear_;
            shiftTimer_ = gearbox.shiftTime;
        } else if (gear_ > 1) {
            const float lowerRatio = gearbox.gearRatios[static_cast<size_t>(gear_ - 2)];
            // Only down when the lower gear would not be near the limiter.
            if (roadSide < gearbox.downshiftRpm && roadSide * lowerRatio / ratio < 0.9f * up) {
                --gear_;
                shiftTimer_ = 0.5f * gearbox.shiftTime;
            }
        }
    }

    float torque = 0.0f;
    if (drive > 0.0f && shiftTimer_ <= 0.0f && wheelSide < engine.maxRpm)
        torque = engine.maxTorque * engine.torqueShare(rpm_) * drive;
    // Top speed (forwards) and the reverse limit are held by easing the drive off just below them.
    const float limit = gear_ < 0 ? maxReverseKmh : topSpeedKmh;
    const float kmh = std::fabs(forwardSpeed_) * 3.6f;
    torque *= clamp01((limit - kmh) / std::max(0.03f * limit, 1.0f));
    float wheelTorque = torque * gearing * gearbox.efficiency * direction;
    if (drive <= 0.0f && wheelSide > 1.2f * engine.idleRpm)
        wheelTorque = -direction * engine.engineBraking * engine.maxTorque * gearing *
                      clamp01(wheelSide / engine.maxRpm);
    return wheelTorque;
}

void CarController::applyWheels(float wheelTorque, float footBrake, const CarInput& in, float dt) {
    // Steering: rate limited, less lock the faster the car goes, but room to counter-steer a slide.
    const float rate = std::fabs(in.steer) > std::fabs(steer_) || in.steer * steer_ < 0.0f
                           ? steering.steerRate
                           : steering.returnRate;
    steer_ = engine::Mathf::moveTowards(steer_, in.steer, rate * dt);
    float lock = engine::Mathf::lerp(steering.lowSpeedAngle, steering.highSpeedAngle,
                                     speed_ * 3.6f / std::max(steering.highSpeedKmh, 1.0f));
    if (drifting_) lock = std::max(lock, steering.driftLock);
    const float steerAngle = steer_ * lock;

    // Rear grip: gone at once with the handbrake, back gradually (to the drift grip while sliding).
    const float gripTarget =
        in.handbrake ? brakes.handbrakeRearGrip : (drifting_ ? stability.driftRearGrip : 1.0f);
    rearGrip_ = gripTarget < rearGrip_
                    ? gripTarget
                    : engine::Mathf::moveTowards(rearGrip_, gripTarget, brakes.gripRecovery * dt);

    int nf = 0, nr = 0;
    for (CarWheel* w : wheels_)
        if (w->drive) (w->steer ? nf : nr)++;
    float frontShare = nr == 0 ? 1.0f : (nf == 0 ? 0.0f : clamp01(frontTorqueShare));
    const bool assisted = stability.tractionControl && !drifting_ && handbrakeTimer_ > 0.5f;

    for (size_t i = 0; i < wheels_.size(); ++i) {
        CarWheel* w = wheels_[i];
        engine::WheelCollider* wc = w->collider();
        if (!wc) continue;
        if (w->steer) wc->setSteerAngle(steerAngle);

        float motor = 0.0f;
        if (w->drive) {
            motor = wheelTorque *
                    (w->steer ? frontShare / std::max(nf, 1) : (1.0f - frontShare) / std::max(nr, 1));
            if (assisted && motor != 0.0f) {
                // Traction control: never ask more of a tyre than its grip can pass on, and cut back
                // further while it still spins faster than the road.
                engine::WheelHit hit;
                if (wc->GetGroundHit(hit)) {
                    // Just under the tyre's peak (past it the grip falls away and the wheel runs
                    // off), less whatever the tyre already spends holding the car in a corner.
                    const engine::WheelFrictionCurve side = wc->sidewaysFriction();
                    const float lateral =
                        clamp01(std::fabs(hit.sidewaysSlip) / std::max(side.extremumSlip, 1e-3f));
                    const float share = std::max(0.15f, std::sqrt(std::max(0.0f, 1.0f - lateral * lateral)));
                    const float cap = 0.85f * share * peakTorque(*wc, hit);
                    motor = engine::Mathf::clamp(motor, -cap, cap);
                }
                const float spin = -w->forwardSlip() * (motor >= 0.0f ? 1.0f : -1.0f);
                float cut = 1.0f;
                if (spin > stability.tractionSlip)
                    cut = clamp01(1.0f -
                                  (spin - stability.tractionSlip) / std::max(stability.tractionSlip, 1e-3f));
                // Off at once, back on gradually, so the wheel does not flick between spin and grip.
                tractionCut_[i] =
                    cut < tractionCut_[i] ? cut : engine::Mathf::moveTowards(tractionCut_[i], cut, 4.0f * dt);
                motor *= tractionCut_[i];
            } else {
                tractionCut_[i] = 1.0f;
            }
        }
        wc->setMotorTorque(motor);

        float brake =
            footBrake * brakes.brakeTorque * 2.0f * (w->steer ? brakes.frontBias : 1.0f - brakes.frontBias);
        if (brakes.abs && brake > 0.0f) {
            // ABS: hold each brake under what its tyre can take; a wheel that starts to lock gets its
            // brake eased at once and reapplied gradually, so it keeps turning down to a crawl.
            engine::WheelHit hit;
            // At a crawl a wheel's spin is small enough to stop within a step, so the hold eases off.
            const float crawl = 0.4f + 0.6f * clamp01(std::fabs(forwardSpeed_) / 5.0f);
            if (wc->GetGroundHit(hit)) brake = std::min(brake, 0.85f * crawl * peakTorque(*wc, hit));
            const float release = std::fabs(w->forwardSlip()) > brakes.absSlip ? 0.25f : 1.0f;
            absCut_[i] =
                release < absCut_[i] ? release : engine::Mathf::moveTowards(absCut_[i], 1.0f, 3.0f * dt);
            brake *= absCut_[i];
        } else {
            absCut_[i] = 1.0f;
        }
        if (in.handbrake && w->handbrake) brake += brakes.handbrakeTorque;
        wc->setBrakeTorque(brake);

        if (w->handbrake && i < sideStiffness_.size()) {
            engine::WheelFrictionCurve side = wc->sidewaysFriction();
            const float wanted = sideStiffness_[i] * rearGrip_;
            if (std::fabs(side.stiffness - wanted) > 1e-4f) {
                side.stiffness = wanted;
                wc->setSidewaysFriction(side);
            }
        }
    }
}

void CarController::applyStability(float assist) {
    engine::Rigidbody* rb = body_.get();
    engine::Transform* t = transform();
    const Vector3 up = t->up();

    // Anti-roll bars: each axle's wheels pull towards the same suspension travel.
    auto axle = [&](bool front, float stiffness) {
        CarWheel* left = nullptr;
        CarWheel* right = nullptr;
        for (CarWheel* w : wheels_) {
            if (w->steer != front) continue;
            const float x = t->inverseTransformPoint(w->transform()->position()).x;
            (x < 0.0f ? left : right) = w;
        }
        if (!left || !right || stiffness <= 0.0f) return;
        auto travel = [](CarWheel* w, bool& grounded) {
            engine::WheelCollider* wc = w->collider();
            engine::WheelHit hit;
            grounded = wc && wc->GetGroundHit(hit);
            if (!grounded) return 1.0f;
            const Vector3 local = w->transform()->inverseTransformPoint(hit.point) - wc->center();
            return clamp01((-local.y - wc->radius()) / std::max(wc->suspensionDistance(), 1e-3f));
        };
        bool gl = false, gr = false;
        const float tl = travel(left, gl), tr = travel(right, gr);
        const float force = (tl - tr) * stiffness;
        if (gl) rb->AddForceAtPosition(up * -force, left->transform()->position());
        if (gr) rb->AddForceAtPosition(up * force, right->transform()->position());
    };
    axle(true, stability.antiRollFront);
    axle(false, stability.antiRollRear);

    // Yaw damper: takes out yaw beyond what the steering and the tyres' grip call for (oversteer only).
    int grounded = 0;
    float steerAngle = 0.0f;
    for (CarWheel* w : wheels_) {
        if (w->grounded()) ++grounded;
        if (w->steer && w->collider()) steerAngle = w->collider()->steerAngle();
    }
    if (grounded >= 3 && speed_ > 2.0f) {
        const float yawRate = Vector3::dot(rb->angularVelocity(), up);
        float wanted = forwardSpeed_ * std::tan(steerAngle * engine::Mathf::Deg2Rad) / wheelbase_;
        const float gripLimit = kGravity / std::max(speed_, 1.0f);
        wanted = engine::Mathf::clamp(wanted, -gripLimit, gripLimit);
        const float excess = yawRate - wanted;
        if (excess * yawRate > 0.0f) {
            const float torque = engine::Mathf::clamp(-stability.yawAssist * excess,
                                                      -stability.maxAssistTorque, stability.maxAssistTorque);
            rb->AddTorque(up * (torque * assist));
        }
    }

    // Air: downforce grows with speed, drag holds the car back.
    const Vector3 v = rb->velocity();
    if (stability.downforce > 0.0f) rb->AddForce(up * (-stability.downforce * forwardSpeed_ * forwardSpeed_));
    if (stability.dragCoefficient > 0.0f) rb->AddForce(v * (-stability.dragCoefficient * v.magnitude()));
}

void CarController::fixedUpdate() {
    engine::Rigidbody* rb = body_.get();
    if (!rb) return;
    const float dt = engine::Time::fixedDeltaTime();
    const CarInput in = readDriverInput ? readDevices() : input_;
    applied_ = in;

    engine::Transform* t = transform();
    const Vector3 v = rb->velocity();
    speed_ = v.magnitude();
    forwardSpeed_ = Vector3::dot(v, t->forward());
    // The drift angle is taken at the rear axle: in a tight, slow turn the middle of the car moves
    // askew of its heading without anything sliding, the rear axle does not.
    const Vector3 rearAxle = t->transformPoint({0.0f, 0.0f, rearAxleZ_});
    const Vector3 planar = Vector3::projectOnPlane(rb->GetPointVelocity(rearAxle), t->up());
    driftAngle_ = planar.magnitude() > 3.0f ? Vector3::signedAngle(t->forward(), planar, t->up()) : 0.0f;
    if (forwardSpeed_ < 0.0f) driftAngle_ = 0.0f; // reversing is not drifting
    const float entry = stability.driftAngle;
    if (!drifting_ && std::fabs(driftAngle_) > entry && speed_ > 6.0f)
        drifting_ = true;
    else if (drifting_ && (std::fabs(driftAngle_) < 0.5f * entry || speed_ < 3.0f))
        drifting_ = false;
    handbrakeTimer_ = in.handbrake ? 0.0f : handbrakeTimer_ + dt;
    // Help backs off in a drift, but comes back as the car swings towards a spin.
    float assist = 1.0f;
    if (drifting_ || handbrakeTimer_ < 0.5f) {
        const float spin = engine::Mathf::smoothStep(0.0f, 1.0f, (std::fabs(driftAngle_) - 40.0f) / 30.0f);
        assist = stability.driftAssist + (1.0f - stability.driftAssist) * spin;
    }

    float drive = 0.0f, footBrake = 0.0f;
    selectGear(in, drive, footBrake);
    const float wheelTorque = updateEngine(drive, dt);
    applyWheels(wheelTorque, footBrake, in, dt);
    applyStability(assist);
    for (CarWheel* w : wheels_)
        w->physicsStep(speed_);
}

void CarController::onCollisionEnter(const engine::Collision& c) {
    if (c.contacts.empty()) return;
    const float relative = c.relativeVelocity.magnitude();
    const bool prop = c.gameObject && c.gameObject->compareTag("props");
    if (relative >= minimumCollisionForce && !prop) {
        if (engine::GameObject* d = driftingObject_.get()) VehicleHooks::failDrift(*d);
    }

    // How hard the car itself was hit: the speed the impact took out of it. A wall stops the car
    // and dents it; a light prop bounces off and hardly does; a scrape along a wall hardly does either.
    const engine::Rigidbody* rb = body_.get();
    const float mass = rb ? std::max(rb->mass(), 1.0f) : 1.0f;
    const float impact = c.impulse.magnitude() / mass;
    if (auto* audio = getComponent<CarAudio>()) audio->playCrash(impact);
    if (impact > damage.minImpactSpeed) {
        const float depth =
            std::min(damage.maxDeform, (impact - damage.minImpactSpeed) * damage.deformPerSpeed);
        const size_t n = std::min<size_t>(c.contacts.size(), 4);
        for (size_t i = 0; i < n; ++i)
            // The normal points from the other collider into this car: the way the panel is pushed.
            dent(c.contacts[i].point, c.contacts[i].normal,
                 depth / static_cast<float>(n) * std::min<float>(n, 2));
        totalDent_ += depth;
        ++dentCount_;
    }
}

void CarController::dent(Vector3 worldPoint, Vector3 worldDirection, float depth) {
    engine::MeshFilter* filter = body.get();
    if (!filter || depth <= 0.0f) return;
    std::shared_ptr<engine::Mesh> mesh = filter->mesh();
    if (!mesh) return;
    if (undented_.empty()) {
        undented_ = mesh->vertices();
        undentedNormals_ = mesh->normals();
    }
    engine::Transform* bt = filter->transform();
    const Vector3 p = bt->inverseTransformPoint(worldPoint);
    Vector3 d = bt->inverseTransformDirection(worldDirection);
    if (d.sqrMagnitude() < 1e-8f) return;
    d = d.normalized();
    std::vector<Vector3> vertices = mesh->vertices();
    if (vertices.size() != undented_.size()) return;
    const float radius = std::max(damage.deformRadius, 1e-3f);
    bool moved = false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float dist = Vector3::distance(vertices[i], p);
        if (dist >= radius) continue;
        const float a = 1.0f - dist / radius;
        vertices[i] = vertices[i] + d * (depth * a * a * (3.0f - 2.0f * a));
        const Vector3 offset = vertices[i] - undented_[i];
        if (offset.magnitude() > damage.maxDeform)
            vertices[i] = undented_[i] + offset.normalized() * damage.maxDeform;
        moved = true;
    }
    if (!moved) return;
    mesh->setVertices(std::move(vertices));
    mesh->recalculateNormals();
}

void CarController::repair() {
    if (engine::MeshFilter* filter = body.get()) {
        if (!undented_.empty()) {
            if (std::shared_ptr<engine::Mesh> mesh = filter->mesh()) {
                mesh->setVertices(undented_);
                if (undentedNormals_.size() == undented_.size())
                    mesh->setNormals(undentedNormals_);
                else
                    mesh->recalculateNormals();
            }
        }
    }
    totalDent_ = 0.0f;
    dentCount_ = 0;
}

float CarController::damageLevel() const {
    return damage.fullDamage > 0.0f ? clamp01(totalDent_ / damage.fullDamage) : 0.0f;
}

} // namespace vehicle
