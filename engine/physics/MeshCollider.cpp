/*
 * Shapes a collider from its own mesh or, failing that, from its object's MeshFilter, with the
 * subsystem supplying the collision data. The setters store and call shapeChanged(), and the mesh
 * is resolved again at each build.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshCollider::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
    convex_ = convex;
    shapeChanged();
}

bool MeshCollider::buildShape(ColliderDef& def, Vector3 scale) const {
    std::shared_ptr<Mesh> mesh = sharedMesh_;
    if (!mesh)
        if (auto* filter = getComponent<MeshFilter>()) mesh = filter->sharedMesh;
    // The collision mesh comes from the subsystem, so an unregistered collider has no shape. Both
    // false returns come before the first write to def, which stays untouched.
    if (!mesh || !system()) return false;
    auto collision = system()->collisionMesh(mesh);
    if (!collision || collision->triangleCount() == 0) return false;
    def.shape = convex_ ? ColliderShape::ConvexMesh : ColliderShape::TriangleMesh;
    def.center = {};
    def.mesh = std::move(collision);
    def.meshScale = scale;
    return true;
}

} // namespace engine
