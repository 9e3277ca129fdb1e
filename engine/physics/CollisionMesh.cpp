/*
 * Filters triangle data once, in the constructor, so that later methods can index the vertices
 * without checking. Bad triangles are left out and mismatched UVs cleared, but the vertex array
 * stays whole, which keeps the surviving indices valid. Bounds and texture lookups then work from
 * the kept triangles.
 */
#include "engine/physics/CollisionMesh.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

CollisionMesh::CollisionMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices,
                             std::vector<Vector2> uvs, std::string name)
    : vertices_(std::move(vertices)), uvs_(std::move(uvs)), name_(std::move(name)) {
    if (indices.size() % 3 != 0)
        Log::error("physics: mesh '" + name_ + "' has " + std::to_string(indices.size()) +
                   " indices, not a multiple of 3; the trailing ones are ignored");
    size_t dropped = 0;
    indices_.reserve(indices.size() - indices.size() % 3);
    // Stops before an incomplete triple: 7 indices give triangles from 0..2 and 3..5.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Reads the members, because the vertices parameter has been moved from. The range tests
        // come first, so finite() never sees an index outside the array.
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size() ||
            !finite(vertices_[a]) || !finite(vertices_[b]) || !finite(vertices_[c])) {
            // Later triangles move down by one, so triangle numbers refer to indices_ and not to
            // the input list.
            ++dropped;
            continue;
        }
        indices_.insert(indices_.end(), {a, b, c});
    }
    if (dropped > 0)
        Log::error("physics: mesh '" + name_ + "' has " + std::to_string(dropped) +
                   " triangles with bad indices or vertices; they are left out");
    if (!uvs_.empty() && uvs_.size() != vertices_.size()) {
        Log::error("physics: mesh '" + name_ + "' has " + std::to_string(uvs_.size()) + " UVs for " +
                   std::to_string(vertices_.size()) + " vertices; hits on it report no texture coordinates");
        uvs_.clear();
    }
}

Bounds CollisionMesh::bounds() const {
    if (indices_.empty()) return {};
    Vector3 lo = vertices_[indices_[0]], hi = lo;
    // Goes through the indices, so vertices that no kept triangle uses, non-finite ones included,
    // cannot affect the box.
    for (uint32_t i : indices_) {
        lo = Vector3::min(lo, vertices_[i]);
        hi = Vector3::max(hi, vertices_[i]);
    }
    // Centre and half extents: x from 2 to 6 gives 4 and 2.
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Vector2 CollisionMesh::textureCoordAt(int triangle, Vector3 p) const {
    if (uvs_.empty() || triangle < 0 || triangle >= triangleCount()) return {};
    const uint32_t* t = &indices_[static_cast<size_t>(triangle) * 3];
    Vector3 a = vertices_[t[0]], b = vertices_[t[1]], c = vertices_[t[2]];
    // Barycentric coordinates of p projected onto the triangle's plane.
    Vector3 e0 = b - a, e1 = c - a, d = p - a;
    float d00 = Vector3::dot(e0, e0), d01 = Vector3::dot(e0, e1), d11 = Vector3::dot(e1, e1);
    float d20 = Vector3::dot(d, e0), d21 = Vector3::dot(d, e1);
    float den = d00 * d11 - d01 * d01;
    // A triangle with almost no area would divide by about zero, so its first corner's UV stands
    // for all of it.
    if (std::fabs(den) < 1e-20f) return uvs_[t[0]];
    // The weights of b and c; a gets the rest. For a (0,0,0), b (2,0,0), c (0,4,0) and p (1,1,0),
    // den is 64, v is 0.5, w is 0.25 and u is 0.25.
    float v = (d11 * d20 - d01 * d21) / den;
    float w = (d00 * d21 - d01 * d20) / den;
    float u = 1.0f - v - w;
    return uvs_[t[0]] * u + uvs_[t[1]] * v + uvs_[t[2]] * w;
}

} // namespace engine
