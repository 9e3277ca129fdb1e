/*
 * Bakes small road layouts and checks path, sampling and edge queries made through the NavMesh
 * functions. Those functions work on one active mesh shared by the whole process: activate() bakes
 * and installs it, the queries follow, and TearDown removes it so that no test sees another's
 * roads. Expected positions come from the road sizes, with tolerances for the agent radius and for
 * the height at which the baked surface floats. The last tests cover a very long road, faulty
 * triangles, and a mesh that is empty or absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "tests/engine/nav/RoadGeometry.h"

namespace engine {
namespace {

using test::RoadPiece;

// The surface floats up to about a cell height or two above the road geometry at y = 0.
constexpr float SurfaceSlack = 0.45f;

// Leaves out the height, because query points may lie above the road and the surface itself is not
// exactly at y = 0.
float horizontalDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class NavMeshQueryTest : public ::testing::Test {
protected:
    // Replaces whatever mesh was active, so a test can call this once per table row without
    // clearing up in between.
    void activate(const NavMeshGeometry& geometry,
                  const NavMeshBuildSettings& settings = test::testSettings()) {
        NavMesh::setActive(NavMeshData::bake(geometry, settings));
    }
    void TearDown() override { NavMesh::setActive(nullptr); }
};

// --- paths ---

class PathWindingTest : public NavMeshQueryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PathWindingTest, PathAlongAStraightRoadIsCompleteFromStartToEnd) {
    // 300 m crosses several 64 m tiles, so this also needs the tiles stitched together.
    activate(test::roads({{.x = 0, .z0 = 0, .z1 = 300}}, GetParam()));
    // Both ends are half a metre above the road. Queries must bring them down to the surface,
    // which is why the corners are compared with them by horizontal distance.
    Vector3 start(2, 0.5f, 10), end(-3, 0.5f, 290);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(horizontalDistance(path.corners.front(), start), 0.01f);
    EXPECT_LT(horizontalDistance(path.corners.back(), end), 0.01f);
    for (const Vector3& c : path.corners) {
        EXPECT_NEAR(c.y, 0.0f, SurfaceSlack);
        // The road's edges are at x = -10 and 10, so no corner may lie outside them.
        EXPECT_LE(std::fabs(c.x), 10.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindings, PathWindingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CounterClockwise" : "Clockwise"; });

// A target that exists but cannot be reached still makes CalculatePath return true. Only the
// status tells a partial path from a complete one, so callers have to check both.
TEST_F(NavMeshQueryTest, PathAcrossAGapBetweenRoadPiecesIsPartialAndStopsAtTheNearSide) {
    activate(test::roads({{.z0 = 0, .z1 = 100}, {.z0 = 110, .z1 = 200}}));

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 10}, {0, 0, 190}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(horizontalDistance(path.corners.front(), {0, 0, 10}), 0.01f);
    // The nearest reachable point to the target is the far end of the first piece.
    EXPECT_GT(path.corners.back().z, 97.0f);
    EXPECT_LE(path.corners.back().z, 100.0f);
    EXPECT_NEAR(path.corners.back().y, 0.0f, SurfaceSlack);
}

// Each case moves one end of the path, 40 m to the side or 30 m up, where there is no surface
// close enough. Unlike a blocked route, this returns false and leaves no corners.
TEST_F(NavMeshQueryTest, PathWithAnEndOffTheMeshIsInvalid) {
    activate(test::roads({{.z0 = 0, .z1 = 200}}));
    struct Case {
        const char* name;
        Vector3 start, end;
    };
    const Case cases[] = {
        {"start beside the road", {40, 0, 50}, {0, 0, 150}},
        {"start far above the road", {0, 30, 50}, {0, 0, 150}},
        {"end beside the road", {0, 0, 50}, {40, 0, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshPath path;
        path.corners = {Vector3::one()}; // stale corners from an earlier query must not survive
        EXPECT_FALSE(NavMesh::CalculatePath(c.start, c.end, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
        EXPECT_TRUE(path.corners.empty());
    }
}

TEST_F(NavMeshQueryTest, PathTurnsAtAJunction) {
    // An L: north along x = 0, then east along z = 200.
    NavMeshGeometry g = test::roads({{.x = 0, .z0 = 0, .z1 = 210}});
    // Ten quads carry the eastern arm from x = 10 to x = 210, joined to the side of the northern
    // road.
    for (float x = 10; x < 200; x += 20)
        g.addQuad({x, 0, 190}, {x, 0, 210}, {x + 20, 0, 210}, {x + 20, 0, 190});
    activate(g);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 10}, {190, 0, 200}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A path with a turn needs at least a start, a turn and an end. The two roads meet in an inner
    // corner at x = 10, z = 190, and the ranges below lie around that point.
    ASSERT_GE(path.corners.size(), 3u);
    // The turn cuts the inner corner of the junction, as an agent would.
    const Vector3& turn = path.corners[1];
    EXPECT_GT(turn.x, 5.0f);
    EXPECT_LT(turn.x, 11.0f);
    EXPECT_GT(turn.z, 185.0f);
    EXPECT_LT(turn.z, 191.0f);
}

// --- sampling ---

TEST_F(NavMeshQueryTest, SamplePositionFindsTheSurfaceOnlyWithinMaxDistance) {
    // The point at x = 15 shows how the radius decides: the mesh is expected to end at x = 9.5,
    // which is 5.5 m away, so 4.5 misses and 7 hits. In the same way a point 3 m up misses with 2
    // and hits with 4.
    activate(test::roads({{.z0 = 0, .z1 = 200}}));
    struct Case {
        const char* name;
        Vector3 source;
        float maxDistance;
        bool hit;
        Vector3 expected; // where the hit lands (y on the surface, within slack)
    };
    const Case cases[] = {
        {"on the road", {3, 0, 50}, 0.5f, true, {3, 0, 50}},
        {"above the road, radius too small", {0, 3, 50}, 2.0f, false, {}},
        {"above the road, within radius", {0, 3, 50}, 4.0f, true, {0, 0, 50}},
        {"beside the road, radius too small", {15, 0, 50}, 4.5f, false, {}},
        {"beside the road, within radius", {15, 0, 50}, 7.0f, true, {9.5f, 0, 50}},
        {"negative radius", {0, 0, 50}, -1.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        bool found = NavMesh::SamplePosition(c.source, hit, c.maxDistance, NavMesh::AllAreas);
        EXPECT_EQ(found, c.hit);
        EXPECT_EQ(hit.hit, c.hit);
        if (c.hit) {
            EXPECT_LT(horizontalDistance(hit.position, c.expected), 0.6f);
            EXPECT_NEAR(hit.position.y, 0.0f, SurfaceSlack);
            // The distance is the full one in three dimensions, including the height between
            // source and surface.
            EXPECT_NEAR(hit.distance, Vector3::distance(hit.position, c.source), 1e-3f);
            EXPECT_LE(hit.distance, c.maxDistance);
            // The hit reports its area as a single bit, here that of area 0, and not as the area's
            // number.
            EXPECT_EQ(hit.mask, 1 << 0);
        } else {
            // A miss is written as infinity, so a caller that forgets to check the result cannot
            // take the position for a real place.
            EXPECT_TRUE(std::isinf(hit.position.x));
            EXPECT_TRUE(std::isinf(hit.distance));
        }
    }
}

// --- edges ---

class ClosestEdgeTest : public NavMeshQueryTest, public ::testing::WithParamInterface<float> {};

TEST_P(ClosestEdgeTest, EdgeOfA20mRoadIsHalfItsWidthFromTheCentreLine) {
    // The mesh keeps the agent radius away from the road's edge, so the distance is half the width
    // less the radius (the road's edges lie on cell boundaries here, so no voxel rounding either).
    const float radius = GetParam();
    NavMeshBuildSettings settings = test::testSettings(radius);
    activate(test::roads({{.x = 0, .z0 = 0, .z1 = 300, .width = 20}}), settings);
    // With a radius of 1 the mesh ends 9 m from the centre line, so a source at x = 4 should be 9
    // - 4 = 5 m from its nearest edge.
    const float expected = 10.0f - radius;

    struct Case {
        const char* name;
        Vector3 source;
        float sideOffset; // source's distance from the centre line towards +x
    };
    const Case cases[] = {
        {"on the centre line", {0, 0, 150}, 0.0f},
        {"above the centre line", {0, 1.0f, 150}, 0.0f},
        {"right of the centre line", {4, 0, 150}, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::FindClosestEdge(c.source, hit, NavMesh::AllAreas));
        EXPECT_TRUE(hit.hit);
        EXPECT_NEAR(hit.distance, expected - c.sideOffset, 0.5f * settings.cellSize);
        // From the centre line both edges are equally far away and either may be returned, so the
        // sign of x is ignored here. Only a source off to the right settles the side.
        EXPECT_NEAR(std::fabs(hit.position.x), expected, 0.5f * settings.cellSize);
        EXPECT_NEAR(hit.position.z, 150.0f, 0.5f);
        EXPECT_NEAR(hit.position.y, 0.0f, SurfaceSlack);
        if (c.sideOffset > 0) {
            EXPECT_GT(hit.position.x, 0.0f);
        }
        // The normal points from the edge back into the road.
        EXPECT_NEAR(hit.normal.x, hit.position.x > 0 ? -1.0f : 1.0f, 0.05f);
        EXPECT_NEAR(hit.normal.y, 0.0f, 1e-4f);
    }
}

// The expected distances from the centre line are 10, 9.5 and 9 m.
INSTANTIATE_TEST_SUITE_P(AgentRadii, ClosestEdgeTest, ::testing::Values(0.0f, 0.5f, 1.0f));

// At distance zero the line from edge to source has no length, so it gives no direction for a
// normal. The result must still be a unit vector that points into the mesh.
TEST_F(NavMeshQueryTest, ClosestEdgeFromAPointOnTheEdgeHasANormalIntoTheMesh) {
    activate(test::roads({{.z0 = 0, .z1 = 200}}));
    NavMeshHit first;
    ASSERT_TRUE(NavMesh::FindClosestEdge({0, 0, 100}, first, NavMesh::AllAreas));

    NavMeshHit onEdge;
    ASSERT_TRUE(NavMesh::FindClosestEdge(first.position, onEdge, NavMesh::AllAreas));
    EXPECT_NEAR(onEdge.distance, 0.0f, 0.05f);
    EXPECT_NEAR(onEdge.normal.magnitude(), 1.0f, 1e-3f);
    // The first query started inside the road, so its normal is known to point inwards. For unit
    // vectors a dot product above 0.9 means they are less than about 26 degrees apart.
    EXPECT_GT(Vector3::dot(onEdge.normal, first.normal), 0.9f);
}

// The point is 40 m outside the road. This query does not reach out to a distant mesh as
// SamplePosition does with a large radius.
TEST_F(NavMeshQueryTest, ClosestEdgeOffTheMeshMisses) {
    activate(test::roads({{.z0 = 0, .z1 = 200}}));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::FindClosestEdge({50, 0, 100}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
}

// --- areas ---

TEST_F(NavMeshQueryTest, AreaMaskDecidesWhichPiecesAPathMayUse) {
    // Every row has a first piece of area 0 that reaches at least z = 95, so the path to z = 90
    // must succeed under each mask. The second path, to z = 190, depends on the mask and the areas
    // in between.
    struct Case {
        const char* name;
        std::vector<RoadPiece> pieces;
        int mask;
        NavMeshPathStatus status;
    };
    const Case cases[] = {
        {"all areas cross area 3",
         {{.z0 = 0, .z1 = 100}, {.z0 = 100, .z1 = 200, .area = 3}},
         NavMesh::AllAreas,
         NavMeshPathStatus::PathComplete},
        {"walkable only stops at area 3",
         {{.z0 = 0, .z1 = 100}, {.z0 = 100, .z1 = 150, .area = 3}, {.z0 = 150, .z1 = 200}},
         1 << 0,
         NavMeshPathStatus::PathPartial},
        {"a not walkable strip blocks the road",
         {{.z0 = 0, .z1 = 95}, {.z0 = 95, .z1 = 105, .area = 1}, {.z0 = 105, .z1 = 200}},
         NavMesh::AllAreas,
         NavMeshPathStatus::PathPartial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activate(test::roads(c.pieces));
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 10}, {0, 0, 90}, c.mask, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "the start piece is always usable";
        // The return value is true for partial paths as well, so only the status is compared.
        NavMesh::CalculatePath({0, 0, 10}, {0, 0, 190}, c.mask, path);
        EXPECT_EQ(path.status, c.status);
        if (c.status == NavMeshPathStatus::PathPartial) {
            // The blocked part starts at z = 100 in one partial case and at z = 95 in the other,
            // so 100 with a little rounding is a limit for both.
            EXPECT_LE(path.corners.back().z, 100.01f);
        }
    }
}

// The source lies in area 3, 50 m from the nearest area 0 surface at z = 100. With only area 0
// allowed, a radius of 1 therefore misses and a radius of 60 lands exactly on the border.
TEST_F(NavMeshQueryTest, SamplePositionReportsTheAreaAndHonoursTheMask) {
    activate(test::roads({{.z0 = 0, .z1 = 100}, {.z0 = 100, .z1 = 200, .area = 3}}));
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 150}, hit, 1.0f, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1 << 3);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 150}, hit, 1.0f, 1 << 0));
    ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 150}, hit, 60.0f, 1 << 0));
    EXPECT_NEAR(hit.position.z, 100.0f, 0.01f) << "areas meet without a gap";
    EXPECT_EQ(hit.mask, 1 << 0);
}

// --- long roads, bad input, no mesh ---

TEST_F(NavMeshQueryTest, FourKilometreRoadBakesAndConnectsEndToEnd) {
    NavMeshBuildSettings settings = test::testSettings();
    activate(test::roads({{.z0 = 0, .z1 = 4000, .width = 10}}), settings);
    // Tile size times cell size is the side of a tile in metres. With 64 m tiles, 4000 / 64 is
    // 62.5, and the cast cuts it to 62, a lower bound for a road one tile wide or more.
    ASSERT_GE(NavMesh::active()->tileCount(),
              static_cast<int>(4000 / (settings.tileSize * settings.cellSize)));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 5}, {0, 0, 3995}, NavMesh::AllAreas, path));
    // The route passes through all these tiles, so a search that gave up early would show as a
    // partial path here.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().z, 3995.0f, 0.01f);
}

// The fault is added to a good road in each case. The bake must log it and still produce the road,
// which the path from end to end proves.
TEST_F(NavMeshQueryTest, BadTrianglesAreLoggedAndSkipped) {
    struct Case {
        const char* name;
        void (*damage)(NavMeshGeometry&);
        const char* logged;
    };
    const Case cases[] = {
        {"index past the vertices",
         [](NavMeshGeometry& g) {
             g.indices.insert(g.indices.end(), {0, 1, 999});
         },
         "outside"},
        {"negative index",
         [](NavMeshGeometry& g) {
             g.indices.insert(g.indices.end(), {-1, 1, 2});
         },
         "outside"},
        {"non-finite vertex",
         [](NavMeshGeometry& g) {
             g.vertices.push_back({std::nanf(""), 0, 0});
             // Counted after the new vertex is added, so n - 1 is the index of the NaN vertex. A
             // triangle has to use that vertex for the case to test skipping.
             int n = static_cast<int>(g.vertices.size());
             g.indices.insert(g.indices.end(), {0, 1, n - 1});
         },
         "non-finite"},
        {"index count not a multiple of 3", [](NavMeshGeometry& g) { g.indices.push_back(0); },
         "multiple of 3"},
        {"area list of the wrong length",
         [](NavMeshGeometry& g) {
             g.areas = {0, 0, 0};
         },
         "areas for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshGeometry g = test::roads({{.z0 = 0, .z1 = 200}});
        c.damage(g);
        // The messages come from the bake inside activate(), so the capture has to exist before
        // that call.
        LogCapture log;
        activate(g);
        EXPECT_TRUE(log.contains(c.logged));
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 10}, {0, 0, 190}, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    }
}

TEST_F(NavMeshQueryTest, EmptyOrMissingMeshMissesEveryQuery) {
    LogCapture log;
    auto empty = NavMeshData::bake(NavMeshGeometry{}, test::testSettings());
    // Baking nothing still returns an object. Callers tell it from a usable mesh with empty(), not
    // by a null check.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(log.contains("no usable triangles"));

    // A steep wall alone has nothing to stand on either.
    NavMeshGeometry wall;
    // All four corners have z = 0, so the quad stands upright and has no floor area.
    wall.addQuad({0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0});
    auto wallOnly = NavMeshData::bake(wall, test::testSettings());

    // The third entry is a null pointer, meaning no active mesh. Its type is spelled out because
    // all items in the braces must have the same type for the loop to compile.
    for (auto mesh : {empty, wallOnly, std::shared_ptr<NavMeshData>()}) {
        NavMesh::setActive(mesh);
        NavMeshHit hit;
        NavMeshPath path;
        // With a radius of 100 m around a point at the foot of the wall, a miss cannot be put down
        // to distance.
        EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 0}, hit, 100.0f, NavMesh::AllAreas));
        EXPECT_FALSE(NavMesh::FindClosestEdge({5, 0, 0}, hit, NavMesh::AllAreas));
        EXPECT_FALSE(NavMesh::CalculatePath({5, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    }
}

} // namespace
} // namespace engine
