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
    const int base = static_cast<int>(g.vertices.size());
    for (const Vector3& v : vertices)
        g.vertices.push_back(toWorld.multiplyPoint3x4(v));
    const std::vector<int> triangles = mesh.allTriangles();
    const int count = static_cast<int>(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        g.indices.insert(g.indices.end(), {base + a, base + b, base + c});
    }
}

void addBox(NavMeshGeometry& g, const BoxCollider& box, const Matrix4x4& toWorld) {
    const Vector3 h = box.size() * 0.5f;
    const Vector3 c = box.center();
    Vector3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] =
            toWorld.multiplyPoint3x4(c + Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Six faces; the bake accepts either winding.
    g.addQuad(p[2], p[3], p[7], p[6]); // top
    g.addQuad(p[0], p[4], p[5], p[1]); // bottom
    g.addQuad(p[0], p[1], p[3], p[2]); // -z
    g.addQuad(p[4], p[6], p[7], p[5]); // +z
    g.addQuad(p[0], p[2], p[6], p[4]); // -x
    g.addQuad(p[1], p[5], p[7], p[3]); // +x
}

} // namespace

NavMeshGeometry NavMeshBaker::collectGeometry(const World& world, int layer) {
    NavMeshGeometry g;
    for (const auto& go : world.objects()) {
        if (go->isDestroyed() || go->layer() != layer || !go->activeInHierarchy()) continue;
        const Matrix4x4 toWorld = go->transform()->localToWorldMatrix();
        std::set<const Mesh*> added;
        for (MeshCollider* mc : go->getComponents<MeshCollider>()) {
            if (!mc->enabled()) continue;
            std::shared_ptr<Mesh> mesh = mc->sharedMesh();
            if (!mesh)
                if (auto* filter = go->getComponent<MeshFilter>()) mesh = filter->sharedMesh;
            if (mesh && added.insert(mesh.get()).second) addMesh(g, *mesh, toWorld);
        }
        for (BoxCollider* box : go->getComponents<BoxCollider>())
            if (box->enabled()) addBox(g, *box, toWorld);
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
    const auto start = Clock::now();
    NavMeshGeometry geometry = collectGeometry(world, layer);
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
