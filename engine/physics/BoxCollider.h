#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; } // m, in the object's local frame
    void setCenter(Vector3 c);
    Vector3 size() const { return size_; } // edge lengths, m, before the transform's scale
    void setSize(Vector3 s);

    bool buildShape(ColliderDef& def, Vector3 scale) const override;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

} // namespace engine
