/*
 * Turns a triangle soup into Detour tiles. The settings are clamped first, then unusable triangles
 * are dropped, lengths are converted to voxel counts, and each kept triangle is filed under the
 * tiles it touches. Every tile with triangles then goes through Recast on its own: voxels,
 * walkable filtering, regions, contours, polygons, and finally one Detour data block. Threads
 * share the job description and the triangle lists without changing them, draw tile numbers from
 * an atomic counter and write each result to its own slot. The slots are gathered only after all
 * threads have joined, so the thread count does not affect tile order.
 */
#include "engine/nav/NavMeshTileBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine {

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are handed to Recast as a float array");

// Unity area 1 is "Not Walkable": its triangles block the bake like walls instead of carrying agents.
constexpr uint8_t NotWalkableArea = 1;
constexpr uint8_t MaxArea = 15; // Detour polygon flags are 16 bits, one per area

// Forwards Recast's own errors (too many vertices, out of memory...) to our log; its timers stay off.
class BuildContext : public rcContext {
public:
    // True enables logging in the base class; with false, doLog would not be reached.
    BuildContext() : rcContext(true) {}

protected:
    // Categories other than errors are dropped. It runs on the thread baking the tile, since each
    // buildTile call has its own context.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR)
            Log::error("NavMesh bake: " + std::string(msg, static_cast<size_t>(len)));
    }
};

// The deleters let unique_ptr release Recast objects through Recast's own free functions, so every
// early return in buildTile frees what was built up to then.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactHeightfieldDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourSetDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct PolyMeshDetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The triangles that survived validation, with the Recast area each one rasterizes as.
struct CleanInput {
    std::vector<int> triangles; // indices into the vertex array, three per triangle
    std::vector<uint8_t> areas; // Recast area per triangle: RC_NULL_AREA (solid) or Unity area + 1
    Vector3 min, max;           // bounds of the kept triangles
};

// Kept triangles still index the original vertex array, so the geometry must outlive the result.
// When nothing is kept, areas is empty and the bounds stay inverted at infinity, so check areas
// before using min or max.
CleanInput cleanInput(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    CleanInput out;
    const size_t vertexCount = geometry.vertices.size();
    const size_t triangleCount = geometry.indices.size() / 3;
    if (geometry.indices.size() % 3 != 0)
        Log::error("NavMesh bake: index count " + std::to_string(geometry.indices.size()) +
                   " is not a multiple of 3; the trailing indices are ignored");
    bool useAreas = !geometry.areas.empty();
    if (useAreas && geometry.areas.size() != triangleCount) {
        Log::error("NavMesh bake: " + std::to_string(geometry.areas.size()) + " areas for " +
                   std::to_string(triangleCount) + " triangles; every triangle is baked as walkable");
        useAreas = false;
    }

    // Winding is ignored on purpose: our meshes are clockwise seen from above, Recast expects the
    // opposite, so a triangle is walkable when its normal is steep enough in either direction.
    const float minUp = std::cos(std::clamp(settings.maxSlope, 0.0f, 90.0f) * Mathf::Deg2Rad);
    size_t badIndices = 0, badVertices = 0, badAreas = 0;
    // Inverted bounds: the first kept triangle replaces both ends.
    out.min = Vector3(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity);
    out.max = -out.min;
    for (size_t t = 0; t < triangleCount; ++t) {
        int ia = geometry.indices[t * 3], ib = geometry.indices[t * 3 + 1], ic = geometry.indices[t * 3 + 2];
        auto inRange = [&](int i) { return i >= 0 && static_cast<size_t>(i) < vertexCount; };
        if (!inRange(ia) || !inRange(ib) || !inRange(ic)) {
            ++badIndices;
            continue;
        }
        Vector3 a = geometry.vertices[ia], b = geometry.vertices[ib], c = geometry.vertices[ic];
        // One NaN or infinite vertex would spoil the bounds, and with them the origin of the whole
        // tile grid.
        if (!finite(a) || !finite(b) || !finite(c)) {
            ++badVertices;
            continue;
        }
        Vector3 n = Vector3::cross(b - a, c - a);
        float len = n.magnitude();
        // The length is twice the triangle's area. Writing the test as a negation makes a NaN
        // length fail it too.
        if (!(len > 1e-12f)) continue; // degenerate: covers no ground
        uint8_t area = useAreas ? geometry.areas[t] : 0;
        if (area > MaxArea) {
            ++badAreas;
            area = 0;
        }
        // n.y / len is the cosine of the slope. With maxSlope 45 the limit is about 0.707: a 40
        // degree slope gives 0.766 and is walkable, a 50 degree one gives 0.643 and becomes solid.
        // The small tolerance keeps slopes exactly at the limit from being lost to rounding.
        bool walkable = area != NotWalkableArea && std::fabs(n.y) / len >= minUp - 1e-6f;
        out.triangles.insert(out.triangles.end(), {ia, ib, ic});
        // Shifted by one because RC_NULL_AREA is 0 and would otherwise be the same as Unity area
        // 0. buildTile undoes the shift once the polygons exist. Solid triangles are kept, since
        // they must still block.
        out.areas.push_back(walkable ? static_cast<uint8_t>(area + 1) : RC_NULL_AREA);
        out.min = Vector3::min(out.min, Vector3::min(a, Vector3::min(b, c)));
        out.max = Vector3::max(out.max, Vector3::max(a, Vector3::max(b, c)));
    }
    if (badIndices > 0)
        Log::error("NavMesh bake: skipped " + std::to_string(badIndices) +
                   " triangles with indices outside the " + std::to_string(vertexCount) + " vertices");
    if (badVertices > 0)
        Log::error("NavMesh bake: skipped " + std::to_string(badVertices) +
                   " triangles with non-finite vertices");
    if (badAreas > 0)
        Log::error("NavMesh bake: " + std::to_string(badAreas) + " triangles had an area above " +
                   std::to_string(MaxArea) + "; baked as area 0");
    return out;
}

// Separating-axis test of a triangle against an axis-aligned rectangle in the xz plane, so a long
// diagonal road triangle is only handed to the tiles it really crosses.
bool triangleOverlapsRect(const Vector3& a, const Vector3& b, const Vector3& c, float minX, float minZ,
                          float maxX, float maxZ) {
    // The rectangle's own two axes come first. The comparisons are strict, so a shape that merely
    // touches the rectangle counts as overlapping.
    if (std::max({a.x, b.x, c.x}) < minX || std::min({a.x, b.x, c.x}) > maxX) return false;
    if (std::max({a.z, b.z, c.z}) < minZ || std::min({a.z, b.z, c.z}) > maxZ) return false;
    const Vector3* v[3] = {&a, &b, &c};
    for (int e = 0; e < 3; ++e) {
        const Vector3& p = *v[e];
        const Vector3& q = *v[(e + 1) % 3];
        // These three normals and the two axes above are all the directions that can separate the
        // shapes. Triangle (0,0), (10,0), (0,10) and rectangle (8,8)-(9,9) pass the bounds test,
        // but on the slanted edge's normal (10,10) they cover 0..100 and 160..180, so they are
        // apart. An edge that is vertical in 3D has a zero normal here and separates nothing.
        float nx = q.z - p.z, nz = p.x - q.x; // edge normal
        auto project = [&](float x, float z) { return nx * x + nz * z; };
        float triMin = std::min({project(a.x, a.z), project(b.x, b.z), project(c.x, c.z)});
        float triMax = std::max({project(a.x, a.z), project(b.x, b.z), project(c.x, c.z)});
        float r0 = project(minX, minZ), r1 = project(maxX, minZ), r2 = project(minX, maxZ),
              r3 = project(maxX, maxZ);
        float rectMin = std::min({r0, r1, r2, r3}), rectMax = std::max({r0, r1, r2, r3});
        if (triMax < rectMin || triMin > rectMax) return false;
    }
    return true;
}

// What every tile shares: the Recast configuration in voxel units.
struct TileJob {
    // Both pointers are borrowed. build() keeps the cleaned input alive until the workers have
    // joined, and the caller's geometry must not change during the bake.
    const NavMeshGeometry* geometry = nullptr;
    const CleanInput* input = nullptr;
    NavMeshBuildSettings settings;
    rcConfig config{};
    Vector3 origin;
    // Edge of a tile in metres, without the border.
    float tileWorld = 0.0f;
};

// Builds one tile from the triangles that touch it (tile rect plus border); empty data when nothing
// walkable is left in the tile.
std::vector<uint8_t> buildTile(const TileJob& job, int tx, int ty, const std::vector<int>& triangleIds) {
    BuildContext ctx;
    // A private copy, because the bounds differ per tile while other threads read the shared job.
    rcConfig cfg = job.config;
    const NavMeshBuildSettings& s = job.settings;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;

    std::vector<int> tris;
    std::vector<uint8_t> areas;
    tris.reserve(triangleIds.size() * 3);
    areas.reserve(triangleIds.size());
    // The height range comes from this tile's triangles alone. The id list is never empty, as
    // build() creates a bin only when it adds a triangle.
    float minY = Mathf::Infinity, maxY = -Mathf::Infinity;
    const Vector3* verts = job.geometry->vertices.data();
    for (int id : triangleIds) {
        for (int k = 0; k < 3; ++k) {
            int vi = job.input->triangles[id * 3 + k];
            tris.push_back(vi);
            minY = std::min(minY, verts[vi].y);
            maxY = std::max(maxY, verts[vi].y);
        }
        areas.push_back(job.input->areas[id]);
    }

    // The box must span exactly cfg.width by cfg.height cells. With 64 cells of 0.25 m and a
    // border of 5 cells, tile 1 runs from origin + 14.75 to origin + 33.25, which is 18.5 m or 74
    // cells.
    cfg.bmin[0] = job.origin.x + tx * job.tileWorld - border;
    // The margins here and at the top keep a perfectly flat floor from giving a box of zero
    // height.
    cfg.bmin[1] = minY - cfg.ch;
    cfg.bmin[2] = job.origin.z + ty * job.tileWorld - border;
    cfg.bmax[0] = job.origin.x + (tx + 1) * job.tileWorld + border;
    cfg.bmax[1] = maxY + s.agentHeight + cfg.ch;
    cfg.bmax[2] = job.origin.z + (ty + 1) * job.tileWorld + border;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return {};
    // The last argument is the merge threshold: where surfaces in one column merge and their tops
    // lie within it, Recast keeps the larger area id.
    if (!rcRasterizeTriangles(&ctx, reinterpret_cast<const float*>(verts),
                              static_cast<int>(job.geometry->vertices.size()), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return {};

    // The order matters. This filter makes low obstacles such as kerbs walkable, so running it
    // after the ledge filter could bring back spans that filter had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    if (s.filterLedges) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactHeightfieldDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return {};
    // Later steps read only the compact field, so the voxels are released early; several tiles may
    // be in memory at once.
    solid.reset();
    // Only walkable spans are counted, so zero means nothing to stand on. That is a normal outcome
    // and is not logged.
    if (chf->spanCount == 0) return {};
    // Pulls the walkable area back from walls and drops by the agent radius, so an agent's centre
    // can follow a polygon edge.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
    // The region step grows its regions from this distance field, so it must come first. Passing
    // the border size there keeps the border strip out of the final polygons.
    if (!rcBuildDistanceField(&ctx, *chf)) return {};
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

    std::unique_ptr<rcContourSet, ContourSetDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
    if (cset->nconts == 0) return {};

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
    std::unique_ptr<rcPolyMeshDetail, PolyMeshDetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return {};
    // The detail mesh samples its heights from the compact field, so that field cannot be released
    // any earlier.
    chf.reset();
    cset.reset();
    if (pmesh->npolys == 0) return {};
    // Detour stores vertex indices in 16 bits and cannot take this many.
    if (pmesh->nverts >= 0xffff) {
        Log::error("NavMesh bake: tile " + std::to_string(tx) + "," + std::to_string(ty) +
                   " has too many vertices; lower tileSize");
        return {};
    }

    // Detour areas are our Unity area indices; the query filter tests one flag bit per area.
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Undoes the shift from cleanInput: Recast area 4 becomes area 3 with flag 8, the same 1
        // << area form that query masks use.
        uint8_t area = pmesh->areas[i] > 0 ? static_cast<uint8_t>(pmesh->areas[i] - 1) : 0;
        pmesh->areas[i] = area;
        pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }

    // Vertices stay in voxel units and are scaled by cs and ch, while the agent sizes are in
    // metres, unlike their counterparts in cfg. Fields left at zero mean no off-mesh connections.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // The bounds come from the polygon mesh and not from cfg, because Recast has already taken the
    // border off them. Using cfg's bounds would shift the tile by the border width.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) {
        Log::error("NavMesh bake: could not build Detour data for tile " + std::to_string(tx) + "," +
                   std::to_string(ty));
        return {};
    }
    std::vector<uint8_t> out(navData, navData + navDataSize);
    // Detour allocated this block, so it must go back through dtFree; the caller gets its own
    // copy.
    dtFree(navData);
    return out;
}

} // namespace

// Values in range pass unchanged, so sanitizing twice alters and logs nothing more. build() calls
// this itself.
NavMeshBuildSettings NavMeshTileBuilder::sanitized(const NavMeshBuildSettings& in) {
    NavMeshBuildSettings s = in;
    auto fix = [](auto& value, auto lo, auto hi, const char* name) {
        using T = std::remove_reference_t<decltype(value)>;
        T clamped = std::clamp<T>(value, static_cast<T>(lo), static_cast<T>(hi));
        // A slope of 120 becomes 90. NaN passes through clamp unchanged and is unequal to itself,
        // so it lands here and takes the lower limit.
        if (!(clamped == value)) { // also catches NaN
            if constexpr (std::is_floating_point_v<T>)
                if (std::isnan(value)) clamped = static_cast<T>(lo);
            Log::warning(std::string("NavMesh bake: setting ") + name + " out of range; using " +
                         std::to_string(clamped));
            value = clamped;
        }
    };
    // The cell sizes must stay above zero, because build() divides by them.
    fix(s.cellSize, 0.01f, 100.0f, "cellSize");
    fix(s.cellHeight, 0.01f, 100.0f, "cellHeight");
    fix(s.agentRadius, 0.0f, 100.0f, "agentRadius");
    // The lower limit is the cell height fixed just above, so this call must come after it. It
    // keeps the agent at least one voxel tall.
    fix(s.agentHeight, s.cellHeight, 1000.0f, "agentHeight");
    fix(s.maxClimb, 0.0f, 1000.0f, "maxClimb");
    fix(s.maxSlope, 0.0f, 90.0f, "maxSlope");
    fix(s.tileSize, 16, 1024, "tileSize");
    fix(s.minRegionArea, 0.0f, 1e6f, "minRegionArea");
    fix(s.mergeRegionArea, 0.0f, 1e6f, "mergeRegionArea");
    fix(s.edgeMaxLength, 0.0f, 1e6f, "edgeMaxLength");
    fix(s.edgeMaxError, 0.1f, 100.0f, "edgeMaxError");
    // Detour polygons have a fixed maximum vertex count, and tile creation fails above it.
    fix(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON, "vertsPerPoly");
    fix(s.detailSampleDistance, 0.0f, 1e4f, "detailSampleDistance");
    fix(s.detailSampleMaxError, 0.0f, 1e4f, "detailSampleMaxError");
    fix(s.bakeThreads, 0, 256, "bakeThreads");
    return s;
}

NavMeshTileSet NavMeshTileBuilder::build(const NavMeshGeometry& geometry,
                                         const NavMeshBuildSettings& rawSettings) {
    const NavMeshBuildSettings s = sanitized(rawSettings);
    NavMeshTileSet result;
    CleanInput input = cleanInput(geometry, s);
    // The bounds are still infinite in this case, so return before any grid is derived from them;
    // the result's tileSize stays 0.
    if (input.areas.empty()) {
        Log::warning("NavMesh bake: no usable triangles; the navigation mesh is empty");
        return result;
    }

    TileJob job;
    job.geometry = &geometry;
    job.input = &input;
    job.settings = s;
    rcConfig& cfg = job.config;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // nimbler than asked. With 0.3 m cells, a height of 2 m gives 7 and a climb of 0.4 m gives 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    // The small offset absorbs division error: a quotient of 3.00001 gives 3 cells, not 4. A
    // radius of 0 still gives 0.
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // Square metres to cell counts: 2 m² with 0.25 m cells is 32.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    cfg.tileSize = s.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3; // neighbouring geometry must be seen for seams to match
    // The grid has a border on both sides: 64 cells with a border of 5 make 74.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    job.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    job.origin = Vector3(input.min.x, input.min.y, input.min.z);
    result.origin = job.origin;
    result.tileSize = job.tileWorld;

    // Hand each triangle to every tile whose rect (grown by the border) it crosses.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Keys can be negative. A triangle starting at the origin, less the border, reaches into tile
    // -1, and rounding with floor gives -1 where a plain cast would give 0.
    std::map<std::pair<int, int>, std::vector<int>> bins; // ordered, so the tile order is deterministic
    const Vector3* verts = geometry.vertices.data();
    const int triangleCount = static_cast<int>(input.areas.size());
    for (int t = 0; t < triangleCount; ++t) {
        const Vector3& a = verts[input.triangles[t * 3]];
        const Vector3& b = verts[input.triangles[t * 3 + 1]];
        const Vector3& c = verts[input.triangles[t * 3 + 2]];
        auto tileOf = [&](float v, float o) { return static_cast<int>(std::floor((v - o) / job.tileWorld)); };
        int x0 = tileOf(std::min({a.x, b.x, c.x}) - border, job.origin.x);
        int x1 = tileOf(std::max({a.x, b.x, c.x}) + border, job.origin.x);
        int z0 = tileOf(std::min({a.z, b.z, c.z}) - border, job.origin.z);
        int z1 = tileOf(std::max({a.z, b.z, c.z}) + border, job.origin.z);
        for (int tz = z0; tz <= z1; ++tz)
            for (int tx = x0; tx <= x1; ++tx) {
                float minX = job.origin.x + tx * job.tileWorld - border;
                float minZ = job.origin.z + tz * job.tileWorld - border;
                if (triangleOverlapsRect(a, b, c, minX, minZ, minX + job.tileWorld + 2 * border,
                                         minZ + job.tileWorld + 2 * border))
                    bins[{tx, tz}].push_back(t);
            }
    }

    std::vector<std::pair<std::pair<int, int>, std::vector<int>>> work(bins.begin(), bins.end());
    bins.clear();
    // Sized before any thread starts and never resized, so workers can write to different elements
    // without a lock.
    std::vector<std::vector<uint8_t>> built(work.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each index is handed out once, so a thread stuck on a heavy tile simply takes fewer of
        // them.
        for (size_t i = next++; i < work.size(); i = next++)
            built[i] = buildTile(job, work[i].first.first, work[i].first.second, work[i].second);
    };
    unsigned threads = s.bakeThreads > 0 ? static_cast<unsigned>(s.bakeThreads)
                                         : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than tiles: 8 wanted for 3 tiles gives 3, two in the pool and this one.
    threads = static_cast<unsigned>(std::min<size_t>(threads, work.size()));
    // This thread works too, so a machine that refuses more threads still finishes the bake.
    std::vector<std::thread> pool;
    // The exception must not escape, because destroying a pool that still holds running threads
    // would end the program. Threads already started keep working and are joined below.
    try {
        for (unsigned i = 1; i < threads; ++i)
            pool.emplace_back(worker);
    } catch (const std::system_error& e) {
        Log::warning(std::string("NavMesh bake: could not start worker threads: ") + e.what());
    }
    worker();
    // The workers refer to locals of this function, and their results may be read only after the
    // join.
    for (auto& t : pool)
        t.join();

    // Follows the order of the work list, not the order of completion. Empty tiles are left out,
    // so the result can hold fewer tiles than were tried, or none.
    for (size_t i = 0; i < work.size(); ++i)
        if (!built[i].empty())
            result.tiles.push_back({work[i].first.first, work[i].first.second, std::move(built[i])});
    return result;
}

} // namespace engine
