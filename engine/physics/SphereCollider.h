#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; } // m, in the object's local frame
    void setCenter(Vector3 c);
    // m, before scale; scaled by the largest axis of the transform's scale.
    float radius() const { return radius_; }
    void setRadius(float r);

    bool buildShape(ColliderDef& def, Vector3 scale) const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

} // namespace engine
