#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; } // m, in the object's local frame
    void setCenter(Vector3 c);
    // m, before scale; scaled by the larger of the two axes across the capsule.
    float radius() const { return radius_; }
    void setRadius(float r);
    // End to end including the caps, m, before scale; scaled by the capsule's own axis.
    float height() const { return height_; }
    void setHeight(float h);
    // Axis of the capsule in the object's frame: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void setDirection(int axis);

    bool buildShape(ColliderDef& def, Vector3 scale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
