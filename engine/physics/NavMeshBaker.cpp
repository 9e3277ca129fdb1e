/*
 * Collects world-space triangles from the objects of one layer and hands them to the navigation
 * bake. Meshes and boxes are appended to one shared vertex and index list, with indices shifted to
 * match. A bake first collects, stops if there is nothing to work on, then builds or loads the
 * data and logs the time taken.
 */
#include "engine/physics/NavMeshBaker.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"

namespace engine {
namespace {

void addMesh(NavMeshGeometry& g, const Mesh& mesh, const Matrix4x4& toWorld) {
    const auto& vertices = mesh.vertices();
    // Mesh indices start at 0, so they are shifted by the vertices already present: after 8
    // vertices, index 2 becomes 10. All the mesh's vertices are appended, even unused ones, to
    // keep this offset right.
    const int base = static_cast<int>(g.vertices.size());
    for (const Vector3& v : vertices)
        g.vertices.push_back(toWorld.multiplyPoint3x4(v));
    const std::vector<int> triangles = mesh.allTriangles();
    const int count = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // One bad index drops its whole triangle; the others keep their numbering.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        g.indices.insert(g.indices.end(), {base + a, base + b, base + c});
    }
}

void addBox(NavMeshGeometry& g, const BoxCollider& box, const Matrix4x4& toWorld) {
    const Vector3 h = box.size() * 0.5f;
    const Vector3 c = box.center();
    Vector3 p[8];
    // The bits of i choose the sign on each axis: i = 5 has bits 1 and 4 set, giving +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        p[i] =
            toWorld.multiplyPoint3x4(c + Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Corners of each face (bit 1 x, bit 2 y, bit 4 z set on the positive side) and its outward axis.
    struct Face {
        int a, b, c, d;
        Vector3 normal;
    };
    // Corners run around the edge of the face, so the quad does not cross itself: the top, 2, 3,
    // 7, 6, goes from -x to +x, then to +z, then back to -x.
    static constexpr Face faces[6] = {{2, 3, 7, 6, {0, 1, 0}},  {0, 4, 5, 1, {0, -1, 0}},
                                      {0, 1, 3, 2, {0, 0, -1}}, {4, 6, 7, 5, {0, 0, 1}},
                                      {0, 2, 6, 4, {-1, 0, 0}}, {1, 5, 7, 3, {1, 0, 0}}};
    for (const Face& f : faces) {
        // Faces looking down are left out: under a thick box they would read as a floor with headroom.
        if (toWorld.multiplyVector(f.normal).normalized().y < -0.7f) continue;
        g.addQuad(p[f.a], p[f.b], p[f.c], p[f.d]); // the bake accepts either winding
    }
}

} // namespace

NavMeshGeometry NavMeshBaker::collectGeometry(const World& world, int layer) {
    NavMeshGeometry g;
    for (const auto& go : world.objects()) {
        if (go->isDestroyed() || go->layer() != layer || !go->activeInHierarchy()) continue;
        const Matrix4x4 toWorld = go->transform()->localToWorldMatrix();
        // Kept per object, not per scene: two objects sharing a mesh must both add it, each with
        // its own transform.
        std::set<const Mesh*> added;
        for (MeshCollider* mc : go->getComponents<MeshCollider>()) {
            // A disabled collider adds nothing here, but the same mesh can still come in through a
            // MeshFilter below.
            if (!mc->enabled()) continue;
            std::shared_ptr<Mesh> mesh = mc->sharedMesh();
            if (!mesh)
                if (auto* filter = go->getComponent<MeshFilter>()) mesh = filter->sharedMesh;
            if (mesh && added.insert(mesh.get()).second) addMesh(g, *mesh, toWorld);
        }
        for (BoxCollider* box : go->getComponents<BoxCollider>())
            if (box->enabled()) addBox(g, *box, toWorld);
        // Drawn meshes count even without a collider, so an object with a box and a MeshFilter
        // contributes both. The set skips what the mesh colliders already added.
        for (MeshFilter* filter : go->getComponents<MeshFilter>())
            if (filter->sharedMesh && added.insert(filter->sharedMesh.get()).second)
                addMesh(g, *filter->sharedMesh, toWorld);
    }
    return g;
}

std::shared_ptr<NavMeshData> NavMeshBaker::bake(const World& world, int layer,
                                                const NavMeshBuildSettings& settings,
                                                const std::filesystem::path& cacheDir) {
    using Clock = std::chrono::steady_clock;
    // Started before collecting, so the logged time covers gathering as well as baking or loading.
    const auto start = Clock::now();
    NavMeshGeometry geometry = collectGeometry(world, layer);
    // Returns before the bake and the log line, so callers must handle null for an empty layer.
    if (geometry.triangleCount() == 0) return nullptr;
    auto data = NavMeshData::bakeCached(geometry, settings, cacheDir);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char line[200];
    std::snprintf(line, sizeof line, "navigation: %zu triangles -> %d polygons in %d tiles, %s in %.1f ms",
                  geometry.triangleCount(), data->polygonCount(), data->tileCount(),
                  data->loadedFromCache() ? "loaded from the cache" : "baked", ms);
    Log::info(line);
    return data;
}

} // namespace engine
