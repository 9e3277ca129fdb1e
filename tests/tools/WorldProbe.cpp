/*
 * Copies the world's mesh triangles into world space once, in the constructor, and answers queries
 * from that copy, so objects moved or added later are not seen. The stores refer to each other by
 * index: a triangle names its object, an object lists its triangles, and grid cells list triangles
 * by xz position. raycast takes its candidates from one grid cell for a vertical ray and from
 * object boxes otherwise, then keeps the nearest hit; extent reads just the object boxes.
 */
#include "tests/tools/WorldProbe.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"

namespace engine::test {

WorldProbe::WorldProbe(World& world) {
    for (MeshFilter* f : world.findObjectsOfType<MeshFilter>()) {
        if (!f->sharedMesh) continue;
        const Mesh& mesh = *f->sharedMesh;
        const Matrix4x4 m = f->gameObject()->transform()->localToWorldMatrix();
        std::vector<Vector3> w;
        w.reserve(mesh.vertices().size());
        for (const Vector3& v : mesh.vertices())
            w.push_back(m.multiplyPoint3x4(v));
        Object obj{f->gameObject()->name(), f->gameObject()->layer(), {}, {}, {}};
        // The slot obj will take once it is pushed below. A mesh without triangles is not pushed
        // and has stored no Tri, so the next object can reuse the same index.
        const int objIndex = static_cast<int>(objects_.size());
        bool first = true;
        const std::vector<int> idx = mesh.allTriangles();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Tri t{w[static_cast<size_t>(idx[i])], w[static_cast<size_t>(idx[i + 1])],
                  w[static_cast<size_t>(idx[i + 2])], obj.layer, objIndex};
            const Vector3 lo = Vector3::min(Vector3::min(t.a, t.b), t.c),
                          hi = Vector3::max(Vector3::max(t.a, t.b), t.c);
            obj.lo = first ? lo : Vector3::min(obj.lo, lo);
            obj.hi = first ? hi : Vector3::max(obj.hi, hi);
            first = false;
            const int ti = static_cast<int>(tris_.size());
            tris_.push_back(t);
            obj.tris.push_back(ti);
            // A triangle is listed in every cell its xz box overlaps: x from 8 to 12 gives columns
            // 0 and 1. floor rather than a plain cast puts x = -3 in column -1 instead of 0.
            for (int cx = static_cast<int>(std::floor(lo.x / kCell));
                 cx <= static_cast<int>(std::floor(hi.x / kCell)); ++cx)
                for (int cz = static_cast<int>(std::floor(lo.z / kCell));
                     cz <= static_cast<int>(std::floor(hi.z / kCell)); ++cz)
                    cells_[cellKey(cx, cz)].push_back(ti);
        }
        if (!first) objects_.push_back(std::move(obj));
    }
}

std::optional<float> WorldProbe::intersect(const Tri& t, Vector3 o, Vector3 d) {
    // Moller-Trumbore, both faces.
    const Vector3 e1 = t.b - t.a, e2 = t.c - t.a;
    const Vector3 p = Vector3::cross(d, e2);
    const float det = Vector3::dot(e1, p);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area; dividing by it would give meaningless u and v.
    if (std::abs(det) < 1e-9f) return std::nullopt;
    const float inv = 1.0f / det;
    const Vector3 s = o - t.a;
    const float u = Vector3::dot(s, p) * inv;
    // The small slack on u and v keeps a ray aimed at an edge shared by two triangles from
    // slipping between them through rounding.
    if (u < -1e-5f || u > 1 + 1e-5f) return std::nullopt;
    const Vector3 q = Vector3::cross(s, e1);
    const float v = Vector3::dot(d, q) * inv;
    if (v < -1e-5f || u + v > 1 + 1e-5f) return std::nullopt;
    const float dist = Vector3::dot(e2, q) * inv;
    if (dist < 0) return std::nullopt;
    return dist;
}

std::optional<WorldProbe::Hit> WorldProbe::raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                   uint32_t layerMask) const {
    // With a unit direction the distance from intersect is in world units and can be compared with
    // maxDistance.
    const Vector3 d = direction.normalized();
    float best = maxDistance;
    int bestTri = -1;
    auto test = [&](int ti) {
        const Tri& t = tris_[static_cast<size_t>(ti)];
        if (!((layerMask >> t.layer) & 1u)) return;
        // best starts at maxDistance and shrinks with each hit, so a hit exactly at the limit
        // counts, and of two equal distances the one tested later wins.
        if (auto dist = intersect(t, origin, d); dist && *dist <= best) {
            best = *dist;
            bestTri = ti;
        }
    };
    // A vertical ray, up or down, stays in one grid column: an origin at x 23, z -4 needs just
    // cell (2, -1). A missing cell means there is nothing above or below.
    if (std::abs(d.x) < 1e-6f && std::abs(d.z) < 1e-6f) {
        auto it = cells_.find(cellKey(static_cast<int>(std::floor(origin.x / kCell)),
                                      static_cast<int>(std::floor(origin.z / kCell))));
        if (it != cells_.end())
            for (int ti : it->second)
                test(ti);
    } else {
        // For other directions the box round the ray's whole segment is compared with each
        // object's box, and triangles are tested only where the two overlap.
        const Vector3 end = origin + d * maxDistance;
        const Vector3 lo = Vector3::min(origin, end), hi = Vector3::max(origin, end);
        for (const Object& o : objects_) {
            if (!((layerMask >> o.layer) & 1u)) continue;
            if (o.hi.x < lo.x || o.lo.x > hi.x || o.hi.y < lo.y || o.lo.y > hi.y || o.hi.z < lo.z ||
                o.lo.z > hi.z)
                continue;
            for (int ti : o.tris)
                test(ti);
        }
    }
    if (bestTri < 0) return std::nullopt;
    const Tri& t = tris_[static_cast<size_t>(bestTri)];
    return Hit{origin + d * best, best, t.layer, objects_[static_cast<size_t>(t.object)].name};
}

std::optional<WorldProbe::Hit> WorldProbe::down(Vector3 from, float maxDistance, uint32_t layerMask) const {
    return raycast(from, Vector3::down(), maxDistance, layerMask);
}

std::pair<Vector3, Vector3> WorldProbe::extent(uint32_t layerMask) const {
    bool any = false;
    Vector3 lo, hi;
    for (const Object& o : objects_) {
        if (!((layerMask >> o.layer) & 1u)) continue;
        // The first matching box replaces lo and hi outright; merging it with their initial values
        // would pull the origin into the result.
        lo = any ? Vector3::min(lo, o.lo) : o.lo;
        hi = any ? Vector3::max(hi, o.hi) : o.hi;
        any = true;
    }
    return {lo, hi};
}

} // namespace engine::test
