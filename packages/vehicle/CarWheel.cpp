/*
 * Samples the WheelCollider's ground contact in physicsStep(), stores the slip for the accessors
 * and lays skid marks while the tyre slides. lastMark_ carries the current strip from one step to
 * the next. lateUpdate() works apart from this and copies the collider's pose to the visible
 * wheel.
 */
#include "packages/vehicle/CarWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "packages/vehicle/SkidMarks.h"
#include "packages/vehicle/VehicleHooks.h"

namespace vehicle {

void CarWheel::awake() {
    collider_ = engine::Ref<engine::WheelCollider>(getComponent<engine::WheelCollider>());
    if (engine::GameObject* drifting = engine::GameObject::find("Drifting"))
        VehicleHooks::registerWheel(*drifting, *this, wheelNumber);
}

engine::WheelCollider* CarWheel::collider() const {
    return collider_.get();
}

float CarWheel::skidAmount() const {
    if (!grounded_ || skidThreshold <= 0.0f) return 0.0f;
    // Both slips are scaled so that 1 is the sliding limit. At threshold 0.25, a sideways slip of
    // 0.5 gives over = 2 and a result of 0.5.
    const float over =
        std::max(std::fabs(sidewaysSlip_) / skidThreshold, std::fabs(forwardSlip_) / (2.0f * skidThreshold));
    return engine::Mathf::clamp01((over - 1.0f) * 0.5f);
}

void CarWheel::physicsStep(float carSpeed) {
    engine::WheelCollider* wc = collider_.get();
    engine::WheelHit hit;
    grounded_ = wc && wc->GetGroundHit(hit);
    forwardSlip_ = grounded_ ? hit.forwardSlip : 0.0f;
    sidewaysSlip_ = grounded_ ? hit.sidewaysSlip : 0.0f;

    SkidMarks* marks = SkidMarks::current();
    if (!marks) return; // no manager in the scene: the flag is not kept
    const bool slides =
        grounded_ && carSpeed > 1.0f &&
        (std::fabs(sidewaysSlip_) > skidThreshold || std::fabs(forwardSlip_) > 2.0f * skidThreshold);
    sliding_ = slides;
    if (slides) {
        // skidAmount() reads the slips stored above, so they must be set first. A slide that has
        // just begun starts near 0.35, which keeps its mark visible.
        const float intensity = 0.35f + 0.65f * std::max(skidAmount(), 0.0f);
        lastMark_ = marks->addSkidMark(hit.point, hit.normal, intensity, lastMark_, markWidth);
    } else {
        // Ends the strip, so the next slide does not draw a mark across the gap.
        lastMark_ = -1;
    }
}

void CarWheel::lateUpdate() {
    engine::WheelCollider* wc = collider_.get();
    engine::Transform* v = visual.get();
    if (!wc || !v) return;
    engine::Vector3 pos;
    engine::Quaternion rot;
    wc->GetWorldPose(pos, rot);
    v->setPositionAndRotation(pos, rot);
}

} // namespace vehicle
