/*
 * Turns a centre and radius into a scaled sphere definition, and signals shapeChanged() after each
 * edit.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::setCenter(Vector3 c) {
    center_ = c;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

bool SphereCollider::buildShape(ColliderDef& def, Vector3 scale) const {
    def.shape = ColliderShape::Sphere;
    def.center = Vector3::scale(center_, scale);
    // Scale (1, -3, 2) with radius 0.5 gives 1.5; absolute values keep mirrored scales from
    // producing a negative radius.
    def.radius = std::fabs(radius_) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return true;
}

} // namespace engine
