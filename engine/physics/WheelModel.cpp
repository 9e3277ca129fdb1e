#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Slip denominators never drop below this speed: it removes the singularity of slip at rest.
constexpr float kLowSpeed = 1.0f; // m/s
// Below this speed the tyre holds like static friction, up to its peak force, instead of needing slip.
constexpr float kStickSpeed = 1.0f; // m/s
// Share of the bump-stop penetration removed per step.
constexpr float kBumpStopBias = 0.2f;

Vector3 mulComponents(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

bool finite(float v) {
    return std::isfinite(v);
}
bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool checkFinite(float v, const char* what) {
    if (finite(v)) return true;
    Log::error(std::string("physics: wheel ") + what + " is not a finite number; ignored");
    return false;
}

} // namespace

Vector3 WheelModel::SolverBody::pointVelocity(Vector3 p) const {
    return velocity + Vector3::cross(angularVelocity, p - com);
}

float WheelModel::SolverBody::denominator(Vector3 p, Vector3 dir) const {
    Vector3 r = p - com;
    Vector3 rxd = Vector3::cross(r, dir);
    Vector3 iw{Vector3::dot(invInertia[0], rxd), Vector3::dot(invInertia[1], rxd),
               Vector3::dot(invInertia[2], rxd)};
    return invMass * Vector3::dot(dir, mulComponents(linearFactor, dir)) +
           Vector3::dot(rxd, mulComponents(angularFactor, iw));
}

void WheelModel::SolverBody::applyImpulse(Vector3 impulse, Vector3 p) {
    velocity += mulComponents(linearFactor, impulse) * invMass;
    Vector3 t = Vector3::cross(p - com, impulse);
    Vector3 iw{Vector3::dot(invInertia[0], t), Vector3::dot(invInertia[1], t),
               Vector3::dot(invInertia[2], t)};
    angularVelocity += mulComponents(angularFactor, iw);
}

WheelModel::WheelModel(const PhysicsWorld* world, WheelHandle handle, BodyHandle body, const WheelDef& def)
    : world_(world), handle_(handle), body_(body) {
    def_.layer = def.layer;
    def_.enabled = def.enabled;
    def_.userId = def.userId;
    setCenter(def.center);
    setLocalRotation(def.rotation);
    setRadius(def.radius);
    setSuspensionDistance(def.suspensionDistance);
    setSuspensionSpring(def.suspensionSpring);
    setMass(def.mass);
    setWheelDampingRate(def.wheelDampingRate);
    setForwardFriction(def.forwardFriction);
    setSidewaysFriction(def.sidewaysFriction);
    setMotorTorque(def.motorTorque);
    setBrakeTorque(def.brakeTorque);
    setSteerAngle(def.steerAngle);
    setLayer(def.layer);
    travel_ = def_.suspensionDistance;
}

void WheelModel::setCenter(Vector3 center) {
    if (!finite(center)) {
        Log::error("physics: wheel center is not finite; ignored");
        return;
    }
    def_.center = center;
    layoutChanged_ = true;
}

void WheelModel::setLocalRotation(Quaternion rotation) {
    Quaternion q = rotation.normalized();
    if (!std::isfinite(q.x + q.y + q.z + q.w)) return;
    def_.rotation = q;
    layoutChanged_ = true;
}

void WheelModel::setRadius(float metres) {
    if (!checkFinite(metres, "radius")) return;
    def_.radius = std::max(metres, 0.01f);
    layoutChanged_ = true;
}

void WheelModel::setSuspensionDistance(float metres) {
    if (!checkFinite(metres, "suspension distance")) return;
    def_.suspensionDistance = std::max(metres, 0.0f);
    layoutChanged_ = true;
}

void WheelModel::setSuspensionSpring(JointSpring spring) {
    if (!checkFinite(spring.spring + spring.damper + spring.targetPosition, "suspension spring")) return;
    spring.spring = std::max(spring.spring, 0.0f);
    spring.damper = std::max(spring.damper, 0.0f);
    spring.targetPosition = Mathf::clamp01(spring.targetPosition);
    def_.suspensionSpring = spring;
    layoutChanged_ = true;
}

void WheelModel::setMass(float kg) {
    if (!checkFinite(kg, "mass")) return;
    def_.mass = std::max(kg, 0.1f);
}

void WheelModel::setWheelDampingRate(float rate) {
    if (!checkFinite(rate, "damping rate")) return;
    def_.wheelDampingRate = std::max(rate, 0.0f);
}

void WheelModel::setForwardFriction(const WheelFrictionCurve& curve) {
    if (!checkFinite(curve.extremumSlip + curve.extremumValue + curve.asymptoteSlip + curve.asymptoteValue +
                         curve.stiffness,
                     "forward friction"))
        return;
    def_.forwardFriction = curve;
    def_.forwardFriction.stiffness = std::max(curve.stiffness, 0.0f);
}

void WheelModel::setSidewaysFriction(const WheelFrictionCurve& curve) {
    if (!checkFinite(curve.extremumSlip + curve.extremumValue + curve.asymptoteSlip + curve.asymptoteValue +
                         curve.stiffness,
                     "sideways friction"))
        return;
    def_.sidewaysFriction = curve;
    def_.sidewaysFriction.stiffness = std::max(curve.stiffness, 0.0f);
}

void WheelModel::setMotorTorque(float newtonMetres) {
    if (!checkFinite(newtonMetres, "motor torque")) return;
    if (newtonMetres != def_.motorTorque) inputChanged_ = true;
    def_.motorTorque = newtonMetres;
}

void WheelModel::setBrakeTorque(float newtonMetres) {
    if (!checkFinite(newtonMetres, "brake torque")) return;
    newtonMetres = std::max(newtonMetres, 0.0f);
    if (newtonMetres != def_.brakeTorque) inputChanged_ = true;
    def_.brakeTorque = newtonMetres;
}

void WheelModel::setSteerAngle(float degrees) {
    if (!checkFinite(degrees, "steer angle")) return;
    if (degrees != def_.steerAngle) inputChanged_ = true;
    def_.steerAngle = degrees;
}

void WheelModel::setLayer(int layer) {
    if (layer < 0 || layer >= PhysicsWorld::LayerCount) {
        Log::error("physics: wheel layer " + std::to_string(layer) + " is outside 0..31; using 0");
        layer = 0;
    }
    def_.layer = layer;
}

void WheelModel::setEnabled(bool enabled) {
    if (enabled == def_.enabled) return;
    def_.enabled = enabled;
    inputChanged_ = true;
    layoutChanged_ = true;
    if (!enabled) airborne();
}

float WheelModel::rpm() const {
    return omega_ * 60.0f / (2.0f * Mathf::PI);
}

bool WheelModel::getGroundHit(WheelGroundHit& hit) const {
    if (!grounded_ || !def_.enabled) return false;
    hit.point = hitPoint_;
    hit.normal = hitNormal_;
    hit.forwardDir = forward_;
    hit.sidewaysDir = sideways_;
    hit.force = load_;
    hit.forwardSlip = forwardSlip_;
    hit.sidewaysSlip = sidewaysSlip_;
    hit.collider = groundCollider_;
    hit.body = groundBody_;
    return true;
}

void WheelModel::getWorldPose(Vector3& position, Quaternion& rotation) const {
    Vector3 bodyPos = world_->position(body_);
    Quaternion bodyRot = world_->rotation(body_);
    Quaternion frame = bodyRot * def_.rotation;
    position = bodyPos + bodyRot * def_.center - frame * Vector3::up() * travel_;
    // Steer about the wheel's up, then spin about its (steered) axle; positive spin rolls forward.
    rotation = frame * Quaternion::angleAxis(def_.steerAngle, Vector3::up()) *
               Quaternion::angleAxis(spinAngle_, Vector3::right());
}

void WheelModel::castRay(Vector3 bodyPosition, Quaternion bodyRotation, Vector3& origin, Vector3& direction,
                         float& length) const {
    Quaternion frame = bodyRotation * def_.rotation;
    Vector3 up = frame * Vector3::up();
    origin = bodyPosition + bodyRotation * def_.center + up * def_.radius;
    direction = -up;
    length = def_.suspensionDistance + 2.0f * def_.radius;
}

void WheelModel::airborne() {
    grounded_ = false;
    travel_ = def_.suspensionDistance;
    load_ = 0.0f;
    forwardSlip_ = sidewaysSlip_ = 0.0f;
    groundCollider_ = {};
    groundBody_ = {};
    groundImpulse_ = {};
}

void WheelModel::beginStep(Vector3 bodyPosition, Quaternion bodyRotation, const Ground& ground,
                           Vector3 gravity, SolverBody& body, float dt) {
    forwardSlipSum_ = sidewaysSlipSum_ = 0.0f;
    slipSamples_ = 0;
    groundImpulse_ = {};
    Quaternion frame = bodyRotation * def_.rotation;
    Vector3 up = frame * Vector3::up();
    if (!ground.hit || Vector3::dot(ground.normal, up) < 0.1f) {
        airborne();
        return;
    }
    const float r = def_.radius;
    const float travelMax = def_.suspensionDistance;
    float s = ground.distance - 2.0f * r; // wheel centre below the suspension top
    if (s > travelMax) {
        airborne();
        return;
    }
    grounded_ = true;
    travel_ = Mathf::clamp(s, 0.0f, travelMax);
    hitPoint_ = ground.point;
    hitNormal_ = ground.normal;
    groundVelocity_ = ground.velocity;
    groundCollider_ = ground.collider;
    groundBody_ = ground.body;

    Vector3 n = ground.normal;
    Vector3 wheelForward =
        frame * (Quaternion::angleAxis(def_.steerAngle, Vector3::up()) * Vector3::forward());
    forward_ = Vector3::projectOnPlane(wheelForward, n).normalized();
    if (forward_.sqrMagnitude() < 0.5f) forward_ = Vector3::cross(frame * Vector3::right(), n).normalized();
    sideways_ = Vector3::cross(n, forward_);

    // Suspension: spring about the rest point plus the preload that carries the sprung mass, solved
    // implicitly so any spring rate is stable at the step.
    const JointSpring& sp = def_.suspensionSpring;
    const Vector3 p = hitPoint_;
    float denom = body.denominator(p, n);
    float compressionSpeed = -Vector3::dot(body.pointVelocity(p) - groundVelocity_, n);
    float compression = sp.targetPosition * travelMax - travel_;
    float preload = sprungMass_ * std::max(0.0f, -Vector3::dot(gravity, n));
    float kh = sp.spring * dt + sp.damper;
    float impulse =
        (dt * (preload + sp.spring * compression) + dt * kh * compressionSpeed) / (1.0f + dt * kh * denom);
    impulse = std::max(impulse, 0.0f);
    body.applyImpulse(n * impulse, p);
    float total = impulse;

    // Bump stop: the ground is above a fully compressed wheel (a kerb, a hard landing). Stop the
    // approach and push out a share of the overlap, like a contact.
    if (s < 0.0f) {
        float vn = Vector3::dot(body.pointVelocity(p) - groundVelocity_, n);
        float target = std::min(kBumpStopBias * (-s) / dt, 2.0f);
        if (vn < target && denom > 0.0f) {
            float j = (target - vn) / denom;
            body.applyImpulse(n * j, p);
            total += j;
        }
    }
    load_ = total / dt;
    groundImpulse_ += n * total;
}

namespace {

// Friction force (N) of one direction under combined slip: both slips scaled to their curve's
// extremum, the resultant's curve value shared out again; blended towards the peak at low speed.
float combinedForce(const WheelFrictionCurve& own, const WheelFrictionCurve& other, float ownSlip,
                    float otherSlip, float load, float stick) {
    float so = std::fabs(ownSlip) / std::max(own.extremumSlip, 1e-4f);
    float sq = std::fabs(otherSlip) / std::max(other.extremumSlip, 1e-4f);
    float s = std::sqrt(so * so + sq * sq);
    float f = s > 1e-6f ? own.stiffness * load * own.evaluate(s * own.extremumSlip) * (so / s) : 0.0f;
    return Mathf::lerp(f, own.stiffness * load * own.extremumValue, stick);
}

// Tyre impulse solved implicitly: the impulse j (0..the one that stops the sliding) with
// j = h × force(slip left after j). Where the curve allows, the root on its rising side is taken, so a
// wheel keeps its grip rather than jumping past the peak; past it (too much torque) it spins or slides.
// w0: sliding speed before (m/s, >= 0); denom: inverse effective mass; peakW: sliding speed of the
// curve's peak; force(w): N at sliding speed w.
template <class Force> float implicitImpulse(float w0, float denom, float h, float peakW, Force&& force) {
    if (w0 <= 0.0f || denom <= 0.0f) return 0.0f;
    float jMax = w0 / denom;
    auto g = [&](float j) { return j - h * force(std::max(w0 - j * denom, 0.0f)); };
    float ghi = g(jMax);
    if (ghi <= 0.0f) return jMax; // grips: the sliding stops
    float lo = 0.0f, hi = jMax;
    float glo = -h * force(w0);
    if (w0 > peakW) {
        float jPeak = (w0 - peakW) / denom;
        float gp = g(jPeak);
        if (gp <= 0.0f) {
            lo = jPeak;
            glo = gp;
        } else {
            hi = jPeak;
            ghi = gp;
        }
    }
    // Illinois regula falsi: a handful of force evaluations for a smooth curve.
    int side = 0;
    for (int i = 0; i < 8; ++i) {
        if (ghi - glo <= 0.0f) break;
        float j = lo + (hi - lo) * (-glo / (ghi - glo));
        float gj = g(j);
        if (std::fabs(gj) <= 1e-4f * jMax) return j;
        if (gj < 0.0f) {
            lo = j;
            glo = gj;
            if (side == -1) ghi *= 0.5f;
            side = -1;
        } else {
            hi = j;
            ghi = gj;
            if (side == 1) glo *= 0.5f;
            side = 1;
        }
    }
    return ghi > glo ? lo + (hi - lo) * (-glo / (ghi - glo)) : lo;
}

// atan for x >= 0, to about 1e-5 rad; the tyre loop calls it many times per substep.
float fastAtan(float x) {
    bool inv = x > 1.0f;
    float t = inv ? 1.0f / x : x;
    float t2 = t * t;
    float a =
        t * (0.9998660f + t2 * (-0.3302995f + t2 * (0.1801410f + t2 * (-0.0851330f + t2 * 0.0208351f))));
    return inv ? 0.5f * Mathf::PI - a : a;
}

} // namespace

void WheelModel::solveTyre(SolverBody& body, float h) {
    const float r = def_.radius;
    const float inertia = 0.5f * def_.mass * r * r;
    const Vector3 p = hitPoint_;
    const bool contact = grounded_ && def_.enabled;
    const WheelFrictionCurve& fc = def_.forwardFriction;
    const WheelFrictionCurve& sc = def_.sidewaysFriction;

    float speedRef = kLowSpeed, slipRatio = 0.0f, stick = 0.0f;
    if (contact) {
        Vector3 v = body.pointVelocity(p) - groundVelocity_;
        float u = Vector3::dot(v, forward_);
        float lateral = Vector3::dot(v, sideways_);
        speedRef = std::max(std::fabs(u), kLowSpeed);
        slipRatio = (omega_ * r - u) / speedRef;
        stick = Mathf::clamp01(1.0f - std::sqrt(u * u + lateral * lateral) / kStickSpeed);
    }

    // Motor and spin damping act on the wheel whether or not it touches the ground.
    omega_ += def_.motorTorque / inertia * h;
    omega_ /= 1.0f + def_.wheelDampingRate * h / inertia;
    // The brake stops the wheel if it can within this substep; the wheel then stays locked while the
    // brake's remaining torque holds it against the tyre.
    float brakeImpulse = def_.brakeTorque * h;
    bool locked = false;
    float brakeLeft = 0.0f;
    if (std::fabs(omega_) * inertia <= brakeImpulse) {
        locked = def_.brakeTorque > 0.0f;
        brakeLeft = brakeImpulse - std::fabs(omega_) * inertia;
        omega_ = 0.0f;
    } else {
        omega_ -= Mathf::sign(omega_) * brakeImpulse / inertia;
    }
    if (!contact) return;

    // Sideways: take out the lateral speed, no further than the curve allows.
    float lateral = Vector3::dot(body.pointVelocity(p) - groundVelocity_, sideways_);
    float denomSide = body.denominator(p, sideways_);
    {
        float peakW = speedRef * std::tan(std::min(sc.extremumSlip, 1.5f));
        float j = implicitImpulse(std::fabs(lateral), denomSide, h, peakW, [&](float w) {
            return combinedForce(sc, fc, fastAtan(w / speedRef), slipRatio, load_, stick);
        });
        Vector3 impulse = sideways_ * (-Mathf::sign(lateral) * j);
        body.applyImpulse(impulse, p);
        groundImpulse_ += impulse;
    }
    lateral = Vector3::dot(body.pointVelocity(p) - groundVelocity_, sideways_);
    float slipAngle = std::atan2(lateral, speedRef);

    // Forward: bring wheel surface speed and ground speed together through the tyre.
    float u = Vector3::dot(body.pointVelocity(p) - groundVelocity_, forward_);
    float denomForward = body.denominator(p, forward_);
    if (locked) {
        if (denomForward > 0.0f) {
            float fx = combinedForce(fc, sc, -u / speedRef, slipAngle, load_, stick);
            float j = Mathf::clamp(-u / denomForward, -fx * h, fx * h);
            body.applyImpulse(forward_ * j, p);
            groundImpulse_ += forward_ * j;
            float reaction = std::fabs(j) * r; // the tyre's torque on the wheel
            if (reaction > brakeLeft) omega_ = -Mathf::sign(j) * (reaction - brakeLeft) / inertia;
        }
    } else {
        float delta = omega_ * r - u;
        float denom = denomForward + r * r / inertia;
        float j = implicitImpulse(std::fabs(delta), denom, h, fc.extremumSlip * speedRef, [&](float w) {
            return combinedForce(fc, sc, w / speedRef, slipAngle, load_, stick);
        });
        j *= Mathf::sign(delta);
        body.applyImpulse(forward_ * j, p);
        groundImpulse_ += forward_ * j;
        omega_ -= j * r / inertia;
    }
    u = Vector3::dot(body.pointVelocity(p) - groundVelocity_, forward_);
    // Report the slip the tyre settled at in this substep.
    forwardSlipSum_ += (u - omega_ * r) / std::max(std::fabs(u), kLowSpeed);
    sidewaysSlipSum_ += slipAngle;
    ++slipSamples_;
}

void WheelModel::endStep(float dt) {
    spinAngle_ = Mathf::repeat(spinAngle_ + omega_ * dt * Mathf::Rad2Deg, 360.0f);
    if (slipSamples_ > 0) {
        forwardSlip_ = forwardSlipSum_ / static_cast<float>(slipSamples_);
        sidewaysSlip_ = sidewaysSlipSum_ / static_cast<float>(slipSamples_);
    } else {
        forwardSlip_ = sidewaysSlip_ = 0.0f;
    }
}

} // namespace engine
