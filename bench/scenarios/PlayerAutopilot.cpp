/*
 * Drives a car along a lane curve from the fixed step. Each step measures where the car is on the
 * lane and updates the stuck and tipped clocks, then either resets the car or steers it at a point
 * ahead. Changing Lane only swaps the curve, and the steering carries the car across.
 */
#include "bench/scenarios/PlayerAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarInput.h"

namespace bench {
namespace {

using engine::Vector3;

constexpr float kFullLock = 20.0f;     // degrees off the aim point for full steering
constexpr float kStuckSpeed = 2.0f;    // m/s
constexpr float kStuckTime = 4.0f;     // s
constexpr float kTippedTime = 2.0f;    // s
constexpr float kOffRoad = 12.0f;      // m from the lane's centre line
constexpr float kRecoverAhead = 20.0f; // m along the lane a recovery puts the car

} // namespace

void PlayerAutopilot::start() {
    controller_ = engine::Ref<vehicle::CarController>(getComponent<vehicle::CarController>());
    if (auto* c = controller_.get()) c->readDriverInput = false;
    nextChange_ = LaneChangeTime;
}

const traffic::LaneBezier* PlayerAutopilot::lane() const {
    auto* m = traffic::TrafficLaneManager::instance();
    traffic::MapTrafficData* map = m ? m->activeMapData() : nullptr;
    // Lane is public, so it is clamped before it indexes the three lanes.
    if (!map || map->RoadData.empty() || map->RoadData[0].Lanes.size() < 3) return nullptr;
    return map->RoadData[0].Lanes[static_cast<size_t>(std::clamp(Lane, 0, 2))].Bezier;
}

void PlayerAutopilot::fixedUpdate() {
    vehicle::CarController* car = controller_.get();
    engine::Rigidbody* rb = getComponent<engine::Rigidbody>();
    const traffic::LaneBezier* curve = lane();
    if (!car || !rb || !curve) return;
    const float dt = engine::Time::fixedDeltaTime();
    engine::Transform* self = transform();
    const Vector3 p = rb->position();
    float off = 0.0f;
    const float s = curve->nearestDistance(p, &off);
    // The curve hands back a squared distance: 144 becomes 12 m, right at the off-road limit.
    off = std::sqrt(off);
    const float speed = car->forwardSpeed();
    Distance += std::fabs(speed) * dt;

    // The clocks measure unbroken time, so one step at 2 m/s or more clears this one. An up.y
    // below 0.3 means a tilt of more than about 72 degrees.
    stuck_ = std::fabs(speed) < kStuckSpeed ? stuck_ + dt : 0.0f;
    tipped_ = self->up().y < 0.3f ? tipped_ + dt : 0.0f;
    if (stuck_ > kStuckTime || tipped_ > kTippedTime || off > kOffRoad) {
        recover(*curve, s);
        return;
    }
    nextChange_ -= dt;
    if (nextChange_ <= 0.0f) {
        nextChange_ = LaneChangeTime;
        // Adds 1 or 2 and wraps, so the lane always differs: from 2 it goes to 0 or 1.
        Lane = (Lane + engine::Random::range(1, 3)) % 3;
    }

    const Vector3 aim = curve->pointAt(std::min(s + LookAhead, curve->length()));
    const Vector3 local = self->inverseTransformDirection(aim - p);
    // Positive is to the right. An aim point 25 m ahead and 3.5 m right is about 8 degrees off,
    // which gives 0.4 steering.
    const float angle = std::atan2(local.x, local.z) * engine::Mathf::Rad2Deg;
    vehicle::CarInput in;
    in.steer = std::clamp(angle / kFullLock, -1.0f, 1.0f);
    in.throttle = std::clamp((CruiseSpeed - speed) / 5.0f, 0.0f, 1.0f);
    // Starts 2 m/s above cruise so throttle and brake don't alternate: at 33 the car coasts from
    // 33 to 35, and 36 brakes at 0.6.
    in.brake = speed > CruiseSpeed + 2.0f ? std::clamp((speed - CruiseSpeed) / 5.0f, 0.0f, 1.0f) : 0.0f;
    car->setInput(in);
}

void PlayerAutopilot::recover(const traffic::LaneBezier& curve, float progress) {
    engine::Rigidbody* rb = getComponent<engine::Rigidbody>();
    // Stays 1 m short of the curve's end, however far along the car was.
    const float s = std::min(progress + kRecoverAhead, curve.length() - 1.0f);
    const Vector3 tangent = curve.tangentAt(s);
    rb->setPosition(curve.pointAt(s) + Vector3::up() * 0.5f);
    rb->setRotation(engine::Quaternion::lookRotation(tangent));
    // Well above the stuck speed, so the stuck clock doesn't start again at once.
    rb->setVelocity(tangent * 15.0f);
    rb->setAngularVelocity(Vector3::zero());
    stuck_ = tipped_ = 0.0f;
    ++Recoveries;
}

} // namespace bench
