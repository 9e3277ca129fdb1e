/*
 * Keeps a capsule's centre, radius, height and axis, and combines them with the transform's scale
 * when a shape is built. The setters store what they are given, except for a bad axis, and then
 * call shapeChanged(). Negative values and heights that are too short are resolved in buildShape,
 * so the getters can return numbers that differ from the built shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

void CapsuleCollider::setCenter(Vector3 c) {
    center_ = c;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // The axis indexes scale in buildShape, so a value outside 0..2 must not be stored.
    if (axis < 0 || axis > 2) {
        Log::error("CapsuleCollider direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis) +
                   "; using 1");
        axis = 1;
    }
    direction_ = axis;
    shapeChanged();
}

bool CapsuleCollider::buildShape(ColliderDef& def, Vector3 scale) const {
    def.shape = ColliderShape::Capsule;
    def.center = Vector3::scale(center_, scale);
    def.direction = direction_;
    const float along = std::fabs(scale[direction_]);
    // Adding 1 and 2 modulo 3 picks the other two axes. With direction 1 and scale (2, 1, 3),
    // across is 3: radius 0.5 becomes 1.5, and height 2 is raised to 3.
    const float across =
        std::max(std::fabs(scale[(direction_ + 1) % 3]), std::fabs(scale[(direction_ + 2) % 3]));
    def.radius = std::fabs(radius_) * across;
    // The caps never overlap: a capsule shorter than its diameter is a sphere.
    def.height = std::max(std::fabs(height_) * along, 2.0f * def.radius);
    return true;
}

} // namespace engine
