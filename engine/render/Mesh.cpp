/*
 * Stores vertex attributes and per-sub-mesh index lists, and derives bounds and normals from them.
 * The setters move whole lists in without comparing sizes, so a mesh may be inconsistent while it
 * is being filled; validate() is the check to run once the lists are in place. Changes to drawn
 * data end in changed(), which marks the GPU copy stale.
 */
#include "engine/render/Mesh.h"

namespace engine {

// Members are listed by hand because gpu is a unique_ptr and cannot be copied. The copy starts
// with no GPU resource and version 1. A new data member must be added here too, or copies lose it.
Mesh::Mesh(const Mesh& o)
    : Asset(o), vertices_(o.vertices_), normals_(o.normals_), uv_(o.uv_), uv2_(o.uv2_), colors_(o.colors_),
      subMeshes_(o.subMeshes_), boneWeights_(o.boneWeights_), bindposes_(o.bindposes_), bounds_(o.bounds_) {}

void Mesh::setVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    // This replaces a box given earlier through setBounds, so custom bounds have to be set after
    // the vertices.
    recalculateBounds();
    changed();
}
void Mesh::setNormals(std::vector<Vector3> n) {
    normals_ = std::move(n);
    changed();
}
void Mesh::setUv(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    changed();
}
void Mesh::setUv2(std::vector<Vector2> uv) {
    uv2_ = std::move(uv);
    changed();
}
void Mesh::setColors(std::vector<Color> c) {
    colors_ = std::move(c);
    changed();
}
void Mesh::setSubMeshCount(int n) {
    subMeshes_.resize(n < 0 ? 0 : static_cast<size_t>(n));
    changed();
}

const std::vector<int>& Mesh::triangles(int subMesh) const {
    // Static, so the returned reference stays valid when the sub-mesh does not exist.
    static const std::vector<int> none;
    return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh] : none;
}

void Mesh::setTriangles(std::vector<int> indices, int subMesh) {
    if (subMesh < 0) return;
    // Skipped slots become empty sub-meshes: index 2 on an empty mesh makes three, with 0 and 1
    // empty.
    if (subMesh >= subMeshCount()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(indices);
    changed();
}

std::vector<int> Mesh::allTriangles() const {
    std::vector<int> out;
    for (auto& s : subMeshes_)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

void Mesh::setBoneWeights(std::vector<BoneWeight> w) {
    boneWeights_ = std::move(w);
    changed();
}
void Mesh::setBindposes(std::vector<Matrix4x4> m) {
    bindposes_ = std::move(m);
    changed();
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box unless the
    // vertices surround it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = Vector3::min(lo, v);
        hi = Vector3::max(hi, v);
    }
    // Extents are half sizes: x from -1 to 3 gives centre 1 and extent 2.
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

void Mesh::recalculateNormals() {
    std::vector<Vector3> n(vertices_.size());
    const int count = static_cast<int>(vertices_.size());
    for (auto& tris : subMeshes_) {
        // Written as i + 2 < size so that short lists cannot wrap the unsigned size; leftover
        // indices are ignored, so 7 indices give two triangles.
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            int a = tris[i], b = tris[i + 1], c = tris[i + 2];
            // Callers may get here without validate(), so triangles with indices out of range are
            // skipped.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
            // Clockwise winding: (b - a) x (c - a) points to the front in our left-handed space.
            Vector3 f = Vector3::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            // The cross product is left unnormalised: its length is twice the triangle's area,
            // which is what weights the sum.
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    }
    for (auto& v : n)
        v = v.normalized();
    normals_ = std::move(n);
    changed();
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    subMeshes_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    bounds_ = Bounds{};
    changed();
}

std::string Mesh::validate() const {
    const size_t n = vertices_.size();
    auto check = [n](size_t size, const char* what) -> std::string {
        // An empty list means the attribute is absent, which is allowed; otherwise it needs one
        // entry per vertex.
        if (size != 0 && size != n)
            return std::string(what) + " has " + std::to_string(size) + " entries for " + std::to_string(n) +
                   " vertices";
        return {};
    };
    for (auto e : {check(normals_.size(), "normals"), check(uv_.size(), "uv"), check(uv2_.size(), "uv2"),
                   check(colors_.size(), "colors"), check(boneWeights_.size(), "boneWeights")})
        if (!e.empty()) return e;
    for (size_t s = 0; s < subMeshes_.size(); ++s) {
        if (subMeshes_[s].size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " has " + std::to_string(subMeshes_[s].size()) +
                   " indices, not a multiple of 3";
        for (int i : subMeshes_[s])
            if (i < 0 || static_cast<size_t>(i) >= n)
                return "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " +
                       std::to_string(n);
    }
    return {};
}

} // namespace engine
