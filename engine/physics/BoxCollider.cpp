/*
 * Holds a box's centre and edge lengths and turns them into a scaled shape definition; both
 * setters end in shapeChanged(), so a registered collider is refreshed.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace engine {

void BoxCollider::setCenter(Vector3 c) {
    center_ = c;
    shapeChanged();
}

void BoxCollider::setSize(Vector3 s) {
    size_ = s;
    shapeChanged();
}

bool BoxCollider::buildShape(ColliderDef& def, Vector3 scale) const {
    def.shape = ColliderShape::Box;
    def.center = Vector3::scale(center_, scale);
    // A mirroring scale is negative, so fabs keeps edge lengths positive: size 2 at scale -3 gives
    // 6.
    def.size = {std::fabs(size_.x * scale.x), std::fabs(size_.y * scale.y), std::fabs(size_.z * scale.z)};
    return true;
}

} // namespace engine
