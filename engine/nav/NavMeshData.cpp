/*
 * Turns baked tiles into a Detour mesh and answers position, wall and path queries on it. Tiles
 * come from NavMeshTileBuilder or from a cache file, and both routes go through assemble(), which
 * hands them to Impl and builds the mesh and the search object on top. The wall and path queries
 * first snap their points to the surface with Impl::locate(), while samplePosition() runs its own
 * nearest search. Detour points into the tile bytes and writes to them, so they must stay in place
 * while the mesh lives. Without tiles there is no mesh and the queries return false.
 */
#include "engine/nav/NavMeshData.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshCacheFile.h"
#include "engine/nav/NavMeshTileBuilder.h"
#include "engine/nav/NavMeshTileSet.h"

namespace engine {

namespace {

constexpr int MaxSearchNodes = 65535;  // Detour's limit; a 4 km network needs thousands
constexpr int MaxCorridorPolys = 4096; // polygons along one path
constexpr int MaxCorners = 4096;
constexpr float MaxEdgeSearch = 10000.0f; // m; the wall search stops at the first wall anyway
constexpr int RefBits = 22;               // 32-bit polygon ids keep 10 bits for the salt

// Detour objects come from Detour's own allocator, so they must go back through its free functions
// and not through delete.
struct MeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

Vector3 toVector(const float* p) {
    return {p[0], p[1], p[2]};
}

// Detour tests this mask against polygon flags, not area ids, so the tiles must carry a flag bit
// for their area. Only the low 16 bits count: -1 becomes 0xffff and accepts a polygon with any
// flag set, while 0 accepts none.
dtQueryFilter makeFilter(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

// Smallest power of two not below v: 5 gives 8, and 0 gives 1. v must not exceed 2^31, the largest
// power an unsigned holds here.
unsigned nextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// 8 gives 3; 0 and 1 give 0. Exact for the powers of two it is used on.
int log2Floor(unsigned v) {
    int bits = 0;
    while (v > 1) {
        v >>= 1;
        ++bits;
    }
    return bits;
}

// Keeps the polygon whose closest surface point is nearest to the centre in a straight line, the way
// a sample radius is meant (Detour's own nearest search favours polygons straight below).
class NearestPointQuery : public dtPolyQuery {
public:
    NearestPointQuery(const dtNavMeshQuery& query, const float* center) : query_(query) {
        dtVcopy(center_, center);
    }
    // Detour may deliver the polygons in several batches, so the best result is kept in members
    // across calls. On equal distances the first polygon found stays.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], center_, closest, nullptr))) continue;
            float d = dtVdistSqr(center_, closest);
            if (d < bestDistSqr) {
                bestDistSqr = d;
                best = refs[i];
                dtVcopy(bestPoint, closest);
            }
        }
    }

    // 0 is Detour's null reference and means that nothing was found.
    dtPolyRef best = 0;
    float bestPoint[3] = {};
    float bestDistSqr = Mathf::Infinity;

private:
    const dtNavMeshQuery& query_;
    float center_[3];
};

} // namespace

struct NavMeshData::Impl {
    NavMeshBuildSettings settings;
    NavMeshTileSet tiles; // owns the tile memory the Detour mesh points into, so it is declared first
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    // Declared after the mesh it searches, so it is destroyed first; the mesh follows, and the
    // tile memory goes last.
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    bool fromCache = false;
    int polygonCount = 0;
    // Half sizes of the box in which locate() looks for a polygon, set by assemble().
    float extents[3] = {};
    float boundsMin[3] = {}, boundsMax[3] = {}; // of all tiles

    // Scratch buffers of the path query, kept between calls.
    std::vector<dtPolyRef> corridor;
    std::vector<float> corners;
    std::vector<unsigned char> cornerFlags;
    std::vector<dtPolyRef> cornerRefs;

    // Area 3 gives mask 8. A reference the mesh does not know gives 0.
    int areaMaskOf(dtPolyRef ref) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
        return 1 << poly->getArea();
    }

    // The polygon and surface point an agent standing at p is on, if any.
    bool locate(const float* p, const dtQueryFilter& filter, dtPolyRef& ref, float* onMesh) const {
        // Detour reports success even when the box holds no matching polygon and leaves the
        // reference at 0, so both the status and the reference are checked.
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, onMesh))) return false;
        return ref != 0;
    }

    // Horizontal normal of the wall segment of ref nearest to p, pointing into the polygon; used when the
    // source lies on the edge itself and the direction from edge to source is undefined.
    Vector3 wallNormalAt(dtPolyRef ref, const dtQueryFilter& filter, const float* p) const {
        // Room for 32 segments of two xyz points each. With no array for neighbour references,
        // Detour returns only the walls and leaves out edges shared with a passable polygon.
        float segs[32 * 6];
        int count = 0;
        if (dtStatusFailed(query->getPolyWallSegments(ref, &filter, segs, nullptr, &count, 32)) || count == 0)
            return {};
        int best = 0;
        float bestDist = Mathf::Infinity;
        for (int i = 0; i < count; ++i) {
            float t = 0;
            float d = dtDistancePtSegSqr2D(p, &segs[i * 6], &segs[i * 6 + 3], t);
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        const float* a = &segs[best * 6];
        const float* b = &segs[best * 6 + 3];
        // The segment turned by 90 degrees in the horizontal plane; its side depends on the order
        // of a and b. For a = (0,0,0) and b = (2,0,0) it is (0,0,1). With the polygon centre at
        // (1,0,-3) the dot product below is -3, so the result flips to (0,0,-1).
        Vector3 n = Vector3(-(b[2] - a[2]), 0.0f, b[0] - a[0]).normalized();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The unchecked lookup is enough, since getPolyWallSegments has already accepted ref.
        mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        Vector3 centre;
        for (int i = 0; i < poly->vertCount; ++i)
            centre += toVector(&tile->verts[poly->verts[i] * 3]);
        // Detour polygons are convex, so the average of the vertices lies inside and tells which
        // side of the wall is the inner one.
        centre /= static_cast<float>(poly->vertCount);
        Vector3 toCentre = centre - toVector(a);
        return toCentre.x * n.x + toCentre.z * n.z >= 0.0f ? n : -n;
    }
};

NavMeshData::NavMeshData(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
NavMeshData::~NavMeshData() = default;

bool NavMeshData::empty() const {
    return !impl_->mesh;
}
int NavMeshData::tileCount() const {
    return static_cast<int>(impl_->tiles.tiles.size());
}
int NavMeshData::polygonCount() const {
    return impl_->polygonCount;
}
bool NavMeshData::loadedFromCache() const {
    return impl_->fromCache;
}
const NavMeshBuildSettings& NavMeshData::settings() const {
    return impl_->settings;
}

// Takes over the tiles and returns null with a reason when Detour cannot hold them. An empty set
// is not a failure: it gives an object without a mesh, which the bake functions rely on as their
// fallback.
std::shared_ptr<NavMeshData> NavMeshData::assemble(NavMeshTileSet&& tiles,
                                                   const NavMeshBuildSettings& settings, bool fromCache,
                                                   std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->fromCache = fromCache;
    // Start and end points may sit on the road just outside the eroded mesh, or a little above it.
    float horizontal = settings.agentRadius + 2.0f * settings.cellSize;
    // With the default settings the box reaches 0.5 + 2 * 0.5 = 1.5 m sideways and 2 m up and
    // down.
    impl->extents[0] = horizontal;
    impl->extents[1] = settings.agentHeight;
    impl->extents[2] = horizontal;
    impl->tiles = std::move(tiles);
    if (impl->tiles.tiles.empty()) return std::shared_ptr<NavMeshData>(new NavMeshData(std::move(impl)));

    unsigned maxPolys = 1;
    for (const auto& t : impl->tiles.tiles) {
        dtMeshHeader header;
        std::memcpy(&header, t.data.data(), sizeof header);
        maxPolys = std::max(maxPolys, static_cast<unsigned>(header.polyCount));
        impl->polygonCount += header.polyCount;
        // The first tile seeds the bounds. Starting from the zeros in Impl would stretch them to
        // the world origin for a mesh that lies far from it.
        if (&t == &impl->tiles.tiles.front()) {
            dtVcopy(impl->boundsMin, header.bmin);
            dtVcopy(impl->boundsMax, header.bmax);
        }
        dtVmin(impl->boundsMin, header.bmin);
        dtVmax(impl->boundsMax, header.bmax);
    }
    unsigned maxTiles = nextPow2(static_cast<unsigned>(impl->tiles.tiles.size()));
    maxPolys = nextPow2(maxPolys);
    // Tile index and polygon index share the 22 bits, each rounded up to whole bits. 300 tiles
    // need 9 bits and 5000 polygons need 13, which just fits; 600 tiles would need 10 and be
    // refused.
    if (log2Floor(maxTiles) + log2Floor(maxPolys) > RefBits) {
        error = std::to_string(impl->tiles.tiles.size()) + " tiles of up to " + std::to_string(maxPolys) +
                " polygons do not fit 32-bit polygon ids; change tileSize";
        return nullptr;
    }

    dtNavMeshParams params{};
    params.orig[0] = impl->tiles.origin.x;
    params.orig[1] = impl->tiles.origin.y;
    params.orig[2] = impl->tiles.origin.z;
    // A length in world units, unlike settings.tileSize, which counts cells. Origin and size must
    // be those of the bake, because Detour uses them to find the tile under a position.
    params.tileWidth = impl->tiles.tileSize;
    params.tileHeight = impl->tiles.tileSize;
    params.maxTiles = static_cast<int>(maxTiles);
    params.maxPolys = static_cast<int>(maxPolys);
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(&params))) {
        error = "cannot initialise the navigation mesh";
        return nullptr;
    }
    for (auto& t : impl->tiles.tiles) {
        // No DT_TILE_FREE_DATA: the tile set owns the memory.
        dtStatus status = impl->mesh->addTile(t.data.data(), static_cast<int>(t.data.size()), 0, 0, nullptr);
        if (dtStatusFailed(status)) {
            error = "tile " + std::to_string(t.x) + "," + std::to_string(t.y) + " was refused";
            return nullptr;
        }
    }
    impl->query.reset(dtAllocNavMeshQuery());
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), MaxSearchNodes))) {
        error = "cannot initialise the path search";
        return nullptr;
    }
    // Sized once to the limits that calculatePath() passes to Detour, so a path query does not
    // have to grow them.
    impl->corridor.resize(MaxCorridorPolys);
    impl->corners.resize(MaxCorners * 3);
    impl->cornerFlags.resize(MaxCorners);
    impl->cornerRefs.resize(MaxCorners);
    return std::shared_ptr<NavMeshData>(new NavMeshData(std::move(impl)));
}

std::shared_ptr<NavMeshData> NavMeshData::bake(const NavMeshGeometry& geometry,
                                               const NavMeshBuildSettings& settings) {
    auto start = std::chrono::steady_clock::now();
    NavMeshBuildSettings clean = NavMeshTileBuilder::sanitized(settings);
    NavMeshTileSet tiles = NavMeshTileBuilder::build(geometry, clean);
    std::string error;
    auto data = assemble(std::move(tiles), clean, false, error);
    if (!data) {
        Log::error("NavMesh bake failed: " + error + "; using an empty navigation mesh");
        // Cannot fail, as assemble() returns before its first check when there are no tiles; data
        // is therefore not null below.
        data = assemble(NavMeshTileSet{}, clean, false, error);
    }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::info("NavMesh: baked " + std::to_string(data->tileCount()) + " tiles, " +
              std::to_string(data->polygonCount()) + " polygons in " + std::to_string(static_cast<int>(ms)) +
              " ms");
    return data;
}

// Hashes the settings as given, before sanitizing, exactly as bakeCached() does. Both must stay
// alike or the name would not match the file.
std::string NavMeshData::cacheFileName(const NavMeshGeometry& geometry,
                                       const NavMeshBuildSettings& settings) {
    return NavMeshCacheFile::fileName(NavMeshCacheFile::inputHash(geometry, settings));
}

// Tries the cache file first and bakes when it is missing or refused. A refused file is replaced
// by the new bake if the write succeeds.
std::shared_ptr<NavMeshData> NavMeshData::bakeCached(const NavMeshGeometry& geometry,
                                                     const NavMeshBuildSettings& settings,
                                                     const std::filesystem::path& cacheDir) {
    const uint64_t hash = NavMeshCacheFile::inputHash(geometry, settings);
    const std::filesystem::path file = cacheDir / NavMeshCacheFile::fileName(hash);
    NavMeshBuildSettings clean = NavMeshTileBuilder::sanitized(settings);
    std::error_code ec;
    // Checked first so that a missing file leads quietly to a bake and is not logged as damaged.
    // With ec passed, a file system error counts as missing and does not throw.
    if (std::filesystem::exists(file, ec)) {
        NavMeshTileSet tiles;
        std::string error;
        if (NavMeshCacheFile::read(file, hash, tiles, error)) {
            if (auto data = assemble(std::move(tiles), clean, true, error)) {
                Log::info("NavMesh: loaded " + std::to_string(data->tileCount()) + " tiles from " +
                          file.string());
                return data;
            }
        }
        Log::error("NavMesh cache file " + file.string() + " is damaged (" + error + "); baking again");
    }

    auto start = std::chrono::steady_clock::now();
    NavMeshTileSet tiles = NavMeshTileBuilder::build(geometry, clean);
    // Written before the mesh takes the tiles: Detour stores its links inside the tile memory.
    std::string error;
    // A failed write costs only the cache: the tiles in memory are still used.
    if (!NavMeshCacheFile::write(file, hash, tiles, error))
        Log::warning("NavMesh: could not write the cache file: " + error);
    auto data = assemble(std::move(tiles), clean, false, error);
    if (!data) {
        Log::error("NavMesh bake failed: " + error + "; using an empty navigation mesh");
        // Tiles that assemble() refuses now would be refused again on the next load, so the file
        // is not kept.
        std::filesystem::remove(file, ec);
        return assemble(NavMeshTileSet{}, clean, false, error);
    }
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::info("NavMesh: baked " + std::to_string(data->tileCount()) + " tiles, " +
              std::to_string(data->polygonCount()) + " polygons in " + std::to_string(static_cast<int>(ms)) +
              " ms; cached as " + file.string());
    return data;
}

bool NavMeshData::samplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    // The negated comparison also refuses NaN. Infinity is allowed, because the box is clipped to
    // the mesh bounds below.
    if (!impl_->mesh || !(maxDistance >= 0.0f)) return false;
    const float center[3] = {source.x, source.y, source.z};
    // Search only the part of the sample box that overlaps the mesh: Detour visits every tile slot
    // the box covers, which a huge radius would make millions.
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // For x = 10, a distance of 1000 and a mesh from 0 to 128, the range becomes 0 to 128,
        // with centre 64 and half size 64. If the low end passes the high end, the box misses the
        // mesh.
        lo[i] = std::max(center[i] - maxDistance, impl_->boundsMin[i]);
        hi[i] = std::min(center[i] + maxDistance, impl_->boundsMax[i]);
        if (lo[i] > hi[i]) return false;
    }
    const float boxCenter[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    dtQueryFilter filter = makeFilter(areaMask);
    // Distances are measured from the original source, not from the centre of the clipped box.
    NearestPointQuery nearest(*impl_->query, center);
    impl_->query->queryPolygons(boxCenter, half, &filter, &nearest);
    // The box reaches further than the radius at its corners: with a distance of 1, a point 0.9
    // away in both x and z is about 1.27 away and must be dropped.
    if (nearest.best == 0 || nearest.bestDistSqr > maxDistance * maxDistance) return false;
    hit.position = toVector(nearest.bestPoint);
    hit.distance = std::sqrt(nearest.bestDistSqr);
    hit.hit = true;
    hit.mask = impl_->areaMaskOf(nearest.best);
    return true;
}

// The source is snapped to the mesh first, so the distance runs from the snapped point to the wall
// and not from the source itself.
bool NavMeshData::findClosestEdge(Vector3 source, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    if (!impl_->mesh) return false;
    dtQueryFilter filter = makeFilter(areaMask);
    const float p[3] = {source.x, source.y, source.z};
    dtPolyRef ref = 0;
    float onMesh[3];
    if (!impl_->locate(p, filter, ref, onMesh)) return false;
    float distance = 0.0f, wall[3] = {}, normal[3];
    dtStatus status =
        impl_->query->findDistanceToWall(ref, onMesh, MaxEdgeSearch, &filter, &distance, wall, normal);
    // When no wall is in reach, Detour succeeds and returns the search radius as the distance, so
    // a value that is not below it means no edge was found.
    if (dtStatusFailed(status) || !(distance < MaxEdgeSearch)) return false;

    Vector3 from = toVector(onMesh), edge = toVector(wall);
    // Height is left out so that the normal stays horizontal on slopes.
    Vector3 away(from.x - edge.x, 0.0f, from.z - edge.z);
    hit.position = edge;
    hit.distance = distance;
    // Within 0.1 mm of the wall the offset is too short to give a reliable direction, so the
    // normal is taken from the wall segment instead.
    hit.normal = away.magnitude() > 1e-4f ? away.normalized() : impl_->wallNormalAt(ref, filter, wall);
    hit.hit = true;
    hit.mask = impl_->areaMaskOf(ref);
    return true;
}

// Finds a corridor of polygons between the snapped ends, then pulls it straight into corners.
// Although const, it writes to the shared buffers and to Detour's search state, so two path
// queries must not run on one object at the same time.
bool NavMeshData::calculatePath(Vector3 start, Vector3 end, int areaMask, NavMeshPath& path) const {
    path.clearCorners();
    if (!impl_->mesh) return false;
    Impl& m = *impl_;
    dtQueryFilter filter = makeFilter(areaMask);
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPoint[3], endPoint[3];
    if (!m.locate(s, filter, startRef, startPoint) || !m.locate(e, filter, endRef, endPoint)) return false;

    int polys = 0;
    dtStatus status = m.query->findPath(startRef, endRef, startPoint, endPoint, &filter, m.corridor.data(),
                                        &polys, MaxCorridorPolys);
    if (dtStatusFailed(status) || polys == 0) return false;
    // Covers a target that cannot be reached as well as a corridor cut off by the node or polygon
    // limit: in each case the last polygon is not the target's.
    bool partial = m.corridor[polys - 1] != endRef;
    if (partial) {
        // Detour leaves the corridor at the polygon nearest the target; finish at its nearest point.
        if (dtStatusFailed(m.query->closestPointOnPoly(m.corridor[polys - 1], e, endPoint, nullptr)))
            return false;
    }

    int count = 0;
    status = m.query->findStraightPath(startPoint, endPoint, m.corridor.data(), polys, m.corners.data(),
                                       m.cornerFlags.data(), m.cornerRefs.data(), &count, MaxCorners);
    if (dtStatusFailed(status) || count == 0) return false;
    // Detour still succeeds when the corners do not fit; the first 4096 are kept and the path
    // counts as partial.
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) partial = true;

    path.corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float* c = &m.corners[i * 3];
        // Turning corners come from polygon outlines; put them on the detail surface like the ends.
        float onSurface[3];
        // The first and last corners already lie on the surface and are skipped, so a path of two
        // corners is left as it is. Only the height is taken over, which keeps the turn at the
        // same place in plan; if the lookup fails, the outline height stays.
        if (i > 0 && i + 1 < count && m.cornerRefs[i] != 0 &&
            dtStatusSucceed(m.query->closestPointOnPoly(m.cornerRefs[i], c, onSurface, nullptr)))
            c[1] = onSurface[1];
        path.corners.push_back(toVector(c));
    }
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

} // namespace engine
