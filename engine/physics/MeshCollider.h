#pragma once
// A collider shaped by a mesh: the triangles themselves on a static collider (ray hits then report
// the triangle and the texture coordinate of the mesh's first UV set), or the mesh's convex hull when
// `convex` is set or the collider is part of a moving body. Without a mesh of its own it takes its
// object's MeshFilter mesh, as when the component is added in an editor.

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    // Takes the mesh as it is now; assign it again after editing the mesh.
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    bool convex() const { return convex_; }
    void setConvex(bool convex);

    bool buildShape(ColliderDef& def, Vector3 scale) const override;

private:
    std::shared_ptr<Mesh> sharedMesh_;
    bool convex_ = false;
};

} // namespace engine
