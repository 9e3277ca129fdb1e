// Map 3, the highway strip: its extent, the wrap between its ends, the road under every lane and
// spawn point, the lanes file, and the deep water beside the road.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/tools/ContentTestSupport.h"
#include "tests/tools/WorldProbe.h"

namespace engine::test {
namespace {

using S = ContentTestSupport;

// Where the game wraps the car (the car spawner's rule): past 1241 it moves by (+71, -0.4) to -2331,
// past -2331 by (-71, +0.9) to 1241.
constexpr float kFarEnd = 1241.0f, kNearEnd = -2331.0f;

// Loads the highway scene once and lets all the tests of the suite examine it, since building
// colliders and navigation for each test would be slow. The world, the probe built over it and the
// lane list are static and shared, so a test must leave them as it found them. The lanes say where
// road ought to be, and the probe and the physics queries say what is really there; most tests
// compare the two. SetUp repeats the load check before each test, so a failed load stops the test
// bodies from running.
class Highway : public ::testing::Test {
protected:
    // The order counts: files cannot be found before S::setUp, and the probe needs the loaded
    // world. The scene has index 3, while its lane file is called map1.
    static void SetUpTestSuite() {
        S::setUp();
        scene_ = new S::LoadedScene(S::loadScene(3));
        probe_ = new WorldProbe(*scene_->world);
        lanes_ = new std::vector<S::LanePath>(S::lanes("map1"));
    }
    // The probe was built from the scene's world, so it goes before the scene.
    static void TearDownTestSuite() {
        delete probe_;
        delete lanes_;
        delete scene_;
    }
    void SetUp() override {
        ASSERT_TRUE(scene_->ok);
        ASSERT_FALSE(lanes_->empty());
    }
    // The highway's lanes (road 0) in one direction.
    static std::vector<const S::LanePath*> highwayLanes(int direction) {
        // The pointers lead into lanes_, which is not changed after loading, so they stay good for
        // the whole suite. The order is that of the lane file.
        std::vector<const S::LanePath*> out;
        for (auto& l : *lanes_)
            if (l.road == 0 && l.direction == direction) out.push_back(&l);
        return out;
    }
    // Drives (in 2 m steps on the colliders' ground) from `start` along `dir` until inside `trigger`;
    // false when a step is too steep, something on the obstructing layers is in the way, or the
    // trigger is not reached within `metres`.
    static bool drivesInto(Vector3 start, Vector3 dir, Collider* trigger, float metres) {
        // Dropping the height keeps every step 2 m long over the ground, whatever the slope. The
        // height is taken from the ground ray instead.
        dir = Vector3{dir.x, 0, dir.z}.normalized();
        Vector3 at = start;
        for (float travelled = 0; travelled < metres; travelled += 2.0f) {
            Vector3 next = at + dir * 2.0f;
            RaycastHit ground;
            // The ray starts 20 m above the current height and is 60 m long, so it finds ground
            // down to 40 m below. Triggers are ignored, or the target volume itself could be taken
            // for ground.
            if (!Physics::Raycast(next + Vector3{0, 20, 0}, Vector3::down(), ground, 60.0f,
                                  Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
                ADD_FAILURE() << "no ground at " << next.x << ", " << next.z;
                return false;
            }
            next.y = ground.point.y;
            // 1.2 m over a 2 m step is a slope of about 31 degrees, and it is refused downhill as
            // well as uphill.
            if (std::abs(next.y - at.y) > 1.2f) {
                ADD_FAILURE() << "too steep at " << next.x << ", " << next.z;
                return false;
            }
            RaycastHit wall;
            const Vector3 eye{0, 0.6f, 0};
            // The line runs 0.6 m above the ground at both ends, so it follows the slope and does
            // not graze the surface.
            if (Physics::Linecast(at + eye, next + eye, wall, S::kObstructMask,
                                  QueryTriggerInteraction::Ignore)) {
                ADD_FAILURE() << wall.collider->gameObject()->name() << " is in the way at " << at.x << ", "
                              << at.z;
                return false;
            }
            at = next;
            // Here triggers must be included and no layer left out, because the target is a
            // trigger on the water layer. The test is made after each step, so the starting point
            // itself is not tried.
            for (Collider* c :
                 Physics::OverlapSphere(at + eye, 0.5f, Physics::AllLayers, QueryTriggerInteraction::Collide))
                if (c == trigger) return true;
        }
        ADD_FAILURE() << "never reached the trigger";
        return false;
    }
    // Looks from 3 m above the point to 7 m below it. Despite the name, it accepts a surface on
    // any layer in the mask, so callers check for layer 10 themselves.
    static std::optional<WorldProbe::Hit> roadBelow(Vector3 p) {
        return probe_->down(p + Vector3{0, 3, 0}, 10, S::kRaycastMask);
    }

    static S::LoadedScene* scene_;
    static WorldProbe* probe_;
    static std::vector<S::LanePath>* lanes_;
};
S::LoadedScene* Highway::scene_ = nullptr;
WorldProbe* Highway::probe_ = nullptr;
std::vector<S::LanePath>* Highway::lanes_ = nullptr;

TEST_F(Highway, LoadsAndRunsWithoutWarnings) {
    for (auto& w : scene_->warnings)
        ADD_FAILURE() << w;
}

TEST_F(Highway, ColliderTrianglesAreSmallEnoughToRestACarOn) {
    // Bodies resting on collider triangles with edges much over 20 m jitter.
    const auto [edge, mesh] = S::longestColliderEdge(*scene_->world);
    // A length of zero would mean that no collider mesh was measured, and the upper limit would
    // then pass for nothing.
    EXPECT_GT(edge, 0.0f);
    EXPECT_LE(edge, 30.0f) << mesh;
}

TEST_F(Highway, RoadSpansTheWholeStrip) {
    // Between the two wrap points lie 1241 + 2331 = 3572 m, and the road must reach at least as
    // far at both ends.
    const auto [lo, hi] = probe_->extent(S::kRoadMask);
    EXPECT_LE(lo.z, kNearEnd);
    EXPECT_GE(hi.z, kFarEnd);
}

TEST_F(Highway, HasThreeLanesEachWayRunningEndToEnd) {
    for (int dir : {1, -1}) {
        const auto lanes = highwayLanes(dir);
        ASSERT_EQ(lanes.size(), 3u);
        for (auto* l : lanes) {
            const float first = l->points.front().z, last = l->points.back().z;
            // Points are stored in driving order, so a lane of direction 1 starts at the near end
            // and one of direction -1 starts at the far end.
            EXPECT_NEAR(dir > 0 ? first : last, kNearEnd, 0.5f);
            EXPECT_NEAR(dir > 0 ? last : first, kFarEnd, 0.5f);
        }
    }
}

TEST_F(Highway, CarWrappedPastEitherEndLandsOnTheRoad) {
    for (auto* lane : highwayLanes(1)) {
        // Leaving past the far end.
        const Vector3 far = lane->points.back();
        const auto atFar = roadBelow(far);
        ASSERT_TRUE(atFar);
        // The wrap is replayed from the real road height, not the lane's. With the road at 10.0 m
        // at the far end, the car arrives at 9.6 m, and the near end must be within 0.1 m of that.
        const Vector3 moved{far.x + 71.0f, atFar->point.y - 0.4f, kNearEnd};
        const auto landing = roadBelow(moved);
        ASSERT_TRUE(landing) << "no road at " << moved.x << ", " << moved.z;
        EXPECT_EQ(landing->layer, 10) << landing->object;
        EXPECT_NEAR(landing->point.y, moved.y, 0.1f) << "the road at the near end is not 0.4 m lower";

        // Leaving past the near end.
        const Vector3 near = lane->points.front();
        const auto atNear = roadBelow(near);
        ASSERT_TRUE(atNear);
        const Vector3 back{near.x - 71.0f, atNear->point.y + 0.9f, kFarEnd};
        const auto landed = roadBelow(back);
        ASSERT_TRUE(landed) << "no road at " << back.x << ", " << back.z;
        EXPECT_EQ(landed->layer, 10) << landed->object;
        // On the way back the car arrives a little above the road. Taking the same heights, 9.6 +
        // 0.9 = 10.5 m over a road at 10.0 m gives a drop of 0.5 m.
        const float drop = back.y - landed->point.y;
        EXPECT_GT(drop, 0.0f) << "the car would appear inside the road";
        EXPECT_LT(drop, 1.0f) << "the car would fall onto the road from high up";
    }
}

TEST_F(Highway, RayStraightDownAnywhereOnTheMainRoadHitsTheRoadLayer) {
    size_t rays = 0;
    for (int dir : {1, -1})
        for (auto* lane : highwayLanes(dir))
            for (size_t i = 0; i + 1 < lane->points.size(); ++i)
                for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
                    // The fractions stop at 0.75 because the end of a segment is the start of the
                    // next one.
                    const Vector3 c = Vector3::lerp(lane->points[i], lane->points[i + 1], t);
                    // Turns the lane direction by 90 degrees in the horizontal plane: (0, 0, 1)
                    // becomes (1, 0, 0). The rays then fall on the centre line and 1.6 m to each
                    // side.
                    const Vector3 across =
                        Vector3{S::laneDirection(*lane, i).z, 0, -S::laneDirection(*lane, i).x};
                    for (float off : {-1.6f, 0.0f, 1.6f}) {
                        const Vector3 p = c + across * off;
                        const auto hit = roadBelow(p);
                        ++rays;
                        // These checks are fatal so that one hole in the road gives one message
                        // instead of thousands.
                        ASSERT_TRUE(hit) << "nothing under " << p.x << ", " << p.z;
                        ASSERT_EQ(hit->layer, 10) << hit->object << " at " << p.x << ", " << p.z;
                        ASSERT_NEAR(hit->point.y, p.y, 0.15f) << "at " << p.x << ", " << p.z;
                    }
                }
    // Each segment gives 4 x 3 = 12 rays, so passing 10000 takes at least 834 segments. A lane
    // file with too few points cannot pass unnoticed.
    EXPECT_GT(rays, 10000u);
}

TEST_F(Highway, SpawnPointsSitOnLanesFacingTheTraffic) {
    GameObject* group = GameObject::find("SpawnPoints");
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->transform()->childCount(), 4);
    for (Transform* t : group->transform()->children()) {
        const Vector3 p = t->position();
        // Starts at the spawn point itself, so the point must lie above the road surface and
        // within 2 m of it.
        const auto hit = probe_->down(p, 2.0f, S::kRaycastMask);
        ASSERT_TRUE(hit) << t->gameObject()->name();
        EXPECT_EQ(hit->layer, 10) << t->gameObject()->name();
        // The nearest lane point, and that lane's direction there.
        float best = 1e9f;
        Vector3 dir;
        for (auto& lane : *lanes_)
            for (size_t i = 0; i < lane.points.size(); ++i) {
                // Heights are left out, so a spawn point raised above the road is not counted as
                // farther from its lane. Side roads are searched too.
                const float d =
                    Vector3::distance(Vector3{p.x, 0, p.z}, Vector3{lane.points[i].x, 0, lane.points[i].z});
                if (d < best) {
                    best = d;
                    dir = S::laneDirection(lane, i);
                }
            }
        EXPECT_LT(best, 5.5f) << t->gameObject()->name() << " is off the lanes";
        const Vector3 facing = t->rotation() * Vector3::forward();
        // A dot product of 0.97 allows about 14 degrees between the two directions. A spawn point
        // facing the oncoming way gives about -1.
        EXPECT_GT(Vector3::dot(facing, dir), 0.97f) << t->gameObject()->name() << " faces against its lane";
    }
}

TEST_F(Highway, LaneFileIsWellFormedAndOnTheRoad) {
    const nlohmann::json doc = S::readJson("lanes/map1.json");
    ASSERT_EQ(doc["format"], "sideslip-lanes");
    // The map number in the lane file is a numbering of its own, not the scene index 3 used for
    // loading.
    EXPECT_EQ(doc["map"], 0);
    for (auto& lane : *lanes_) {
        ASSERT_GE(lane.points.size(), 2u);
        for (size_t i = 0; i < lane.points.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(Vector3::distance(lane.points[i - 1], lane.points[i]), 15.0f);
            }
            const auto hit = roadBelow(lane.points[i]);
            ASSERT_TRUE(hit) << "road " << lane.road << " lane " << lane.lane << " point " << i;
            EXPECT_EQ(hit->layer, 10) << hit->object << " under road " << lane.road << " lane " << lane.lane;
        }
    }
    // Every link names a real lane point.
    auto exists = [&](const nlohmann::json& ref) {
        // A reference is [road, lane, point]. The sign is tested before the value is read as
        // unsigned, where a negative index would turn into a huge one. A lane of 40 points accepts
        // 0 to 39.
        for (auto& l : *lanes_)
            if (l.road == ref[0] && l.lane == ref[1])
                return ref[2].get<int>() >= 0 && ref[2].get<size_t>() < l.points.size();
        return false;
    };
    size_t wraps = 0, junctions = 0;
    for (auto& j : doc["joints"]) {
        (j["kind"] == "wrap" ? wraps : junctions) += 1;
        for (auto& link : j["links"]) {
            EXPECT_TRUE(exists(link["from"])) << link.dump();
            EXPECT_TRUE(exists(link["to"])) << link.dump();
        }
    }
    EXPECT_EQ(wraps, 2u);
    EXPECT_GE(junctions, 4u);
}

TEST_F(Highway, SideRoadsLeaveTheHighwayAtJunctions) {
    // Side roads are lanes of their own that the highway's lanes link into.
    const nlohmann::json doc = S::readJson("lanes/map1.json");
    // A set, so that several highway lanes linking into the same side road count once: [0, 1, 50]
    // and [0, 2, 50] both leading to road 3 add one entry.
    std::set<int> reached;
    for (auto& j : doc["joints"])
        if (j["kind"] == "junction")
            for (auto& link : j["links"])
                if (link["from"][0] == 0 && link["to"][0] != 0) reached.insert(link["to"][0].get<int>());
    EXPECT_GE(reached.size(), 4u);
}

TEST_F(Highway, PhysicsRayDownOnEveryLaneHitsARoadCollider) {
    size_t rays = 0;
    for (int dir : {1, -1})
        for (auto* lane : highwayLanes(dir))
            for (size_t i = 0; i < lane->points.size(); i += 3) {
                const Vector3 p = lane->points[i];
                RaycastHit hit;
                ASSERT_TRUE(Physics::Raycast(p + Vector3{0, 3, 0}, Vector3::down(), hit, 10.0f))
                    << p.x << ", " << p.z;
                ASSERT_EQ(hit.collider->gameObject()->layer(), 10) << hit.collider->gameObject()->name();
                EXPECT_NEAR(hit.point.y, p.y, 0.1f);
                ++rays;
            }
    EXPECT_GT(rays, 500u);
}

TEST_F(Highway, NavigationMeshConnectsTheTwoEnds) {
    ASSERT_TRUE(NavMesh::active()) << "no navigation mesh was baked for the map";
    for (int dir : {1, -1}) {
        // Takes the second of the lanes in this direction, so there must be at least two.
        const S::LanePath* lane = highwayLanes(dir)[1];
        NavMeshHit from, to;
        // Lane points need not lie exactly on the navigation mesh, so both ends are first moved to
        // the nearest place on it within 3 m.
        ASSERT_TRUE(NavMesh::SamplePosition(lane->points.front(), from, 3.0f, NavMesh::AllAreas));
        ASSERT_TRUE(NavMesh::SamplePosition(lane->points.back(), to, 3.0f, NavMesh::AllAreas));
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(from.position, to.position, NavMesh::AllAreas, path));
        // The status is checked as well as the return value, and the last corner must end within 1
        // m of the goal, so a route that stops partway does not count.
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << "direction " << dir;
        ASSERT_FALSE(path.corners.empty());
        EXPECT_LT(Vector3::distance(path.corners.back(), to.position), 1.0f);
    }
}

TEST_F(Highway, DeepWaterTriggerLiesInTheLakeAndIsReachableFromTheRoad) {
    GameObject* water = GameObject::find("DeepWater");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->layer(), 14);
    Collider* trigger = water->getComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    const Vector3 c = water->transform()->position();
    // Starts at height 200 and reaches down to -200. Only the water layer is in the mask, so
    // nothing standing over the lake can block the ray.
    const auto surface = probe_->down(Vector3{c.x, 200, c.z}, 400, S::kWaterMask);
    ASSERT_TRUE(surface) << "no water surface over the trigger";
    EXPECT_LT(c.y, surface->point.y);

    // Drive from the nearest lane straight towards the trigger: the ground must stay drivable (no
    // cliffs, no barrier or building in the way) until the car is inside it.
    Vector3 start;
    float best = 1e9f;
    // Finds the nearest point of the direction 1 lanes by horizontal distance. Its height is kept
    // in start, because the first ground ray is measured from there.
    for (auto* lane : highwayLanes(1))
        for (auto& p : lane->points)
            if (Vector3::distance(Vector3{p.x, 0, p.z}, Vector3{c.x, 0, c.z}) < best) {
                best = Vector3::distance(Vector3{p.x, 0, p.z}, Vector3{c.x, 0, c.z});
                start = p;
            }
    EXPECT_TRUE(drivesInto(start, Vector3{c.x - start.x, 0, c.z - start.z}, trigger, 600));
}

TEST_F(Highway, SceneHasTheObjectsGameCodeFindsByName) {
    for (const char* name : {"Drifting", "SpawnPoints/Spawn0", "DeepWater", "Sky", "Directional Light"})
        EXPECT_NE(GameObject::find(name), nullptr) << name;
    EXPECT_EQ(GameObject::find("Sky")->layer(), 13);
    EXPECT_FALSE(GameObject::findGameObjectsWithTag("props").empty());
    const auto [lo, hi] = probe_->extent(S::kObstructMask);
    // The strip is 3572 m long between the wrap points, so this leaves room for bare stretches at
    // the ends but not for a missing section.
    EXPECT_GT(hi.z - lo.z, 3000.0f) << "barriers and buildings should line the whole strip";
}

TEST_F(Highway, StaticWorldComesInAFewBigObjects) {
    size_t objects = 0;
    for (auto& o : scene_->world->objects())
        if (!o->isDestroyed()) ++objects;
    // The two limits work together: fewer than 600 objects holding more than 100000 triangles
    // means over 166 triangles per object on average. Splitting the scenery into many small
    // objects breaks the first limit.
    EXPECT_LT(objects, 600u);
    EXPECT_GT(probe_->triangleCount(), 100000u);
}

} // namespace
} // namespace engine::test
