#pragma once
// Triangle data for mesh colliders, with the first UV set per vertex so ray hits can report texture
// coordinates. Immutable once built; colliders share it through shared_ptr. Keep triangles under
// about 30 m across: bodies resting on larger ones jitter (Bullet's contact precision), and the world
// logs a warning for them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class CollisionMesh {
public:
    // Triangles whose indices are out of range or whose vertices are not finite are dropped with a
    // logged error (naming `name`); UVs whose count does not match the vertices are dropped too.
    CollisionMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices, std::vector<Vector2> uvs = {},
                  std::string name = "mesh");

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; } // three per triangle
    const std::vector<Vector2>& uvs() const { return uvs_; }          // empty, or one per vertex
    const std::string& name() const { return name_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
    bool hasUvs() const { return !uvs_.empty(); }
    Bounds bounds() const;

    // UV at a point of triangle `triangle` (mesh space), by barycentric interpolation; zero if the
    // triangle does not exist or the mesh has no UVs.
    Vector2 textureCoordAt(int triangle, Vector3 point) const;

private:
    std::vector<Vector3> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Vector2> uvs_;
    std::string name_;
};

} // namespace engine
