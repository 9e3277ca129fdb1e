// Map 5, the town: waypoint chains under "Ways" on the right-hand lanes, their branch points, the
// spawn points, and the sea reachable down the boat ramp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/tools/ContentTestSupport.h"
#include "tests/tools/WorldProbe.h"

namespace engine::test {
namespace {

using S = ContentTestSupport;

// Loads scene 5 once for the whole suite and checks its roads, water and navigation against
// several independent sources. Waypoints are compared with the lane paths of map2, with the
// surface found by downward rays and with the generator's JSON, while other tests query physics,
// the navigation mesh or objects by name. The scene, probe and lanes are static and shared, so a
// test must leave them as it found them. The set-up before each test stops it when the scene
// failed to load or there are no lanes.
class Town : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        S::setUp();
        // The scene comes first because the probe is built on its world; tear-down deletes the
        // probe before the scene for the same reason.
        scene_ = new S::LoadedScene(S::loadScene(5));
        probe_ = new WorldProbe(*scene_->world);
        lanes_ = new std::vector<S::LanePath>(S::lanes("map2"));
    }
    static void TearDownTestSuite() {
        delete probe_;
        delete lanes_;
        delete scene_;
    }
    void SetUp() override {
        ASSERT_TRUE(scene_->ok);
        ASSERT_FALSE(lanes_->empty());
    }
    static Transform* ways() {
        GameObject* w = GameObject::find("WaypointTraffic/Ways");
        return w ? w->transform() : nullptr;
    }

    // Within 0.5 m of a lane's centre line, where that lane runs the given way.
    static bool onALane(Vector3 p, Vector3 dir) {
        // Heights are dropped here and from the lane points, so a waypoint placed above or below
        // the lane line is judged by its sideways distance alone.
        const Vector3 q{p.x, 0, p.z};
        for (auto& lane : *lanes_)
            for (size_t j = 0; j + 1 < lane.points.size(); ++j) {
                const Vector3 a{lane.points[j].x, 0, lane.points[j].z},
                    b{lane.points[j + 1].x, 0, lane.points[j + 1].z};
                const Vector3 ab = b - a;
                const float len2 = Vector3::dot(ab, ab);
                // Two lane points at the same spot on the plan give no direction, and the next
                // line would divide by zero.
                if (len2 < 1e-6f) continue;
                // Position of the nearest point along the segment, held between its ends. For a
                // segment from x 0 to x 10 and a point at x 12, 120 / 100 gives 1.2, which is
                // clamped to 1, so the distance is taken from the end point.
                const float t = std::clamp(Vector3::dot(q - a, ab) / len2, 0.0f, 1.0f);
                // The dot product is the cosine of the angle between lane and travel when dir has
                // unit length. Above 0.8 means within about 37 degrees, and an oncoming lane gives
                // about -1 and is refused however close it is.
                if (Vector3::distance(q, a + ab * t) < 0.5f && Vector3::dot(ab.normalized(), dir) > 0.8f)
                    return true;
            }
        return false;
    }

    static S::LoadedScene* scene_;
    static WorldProbe* probe_;
    static std::vector<S::LanePath>* lanes_;
};
S::LoadedScene* Town::scene_ = nullptr;
WorldProbe* Town::probe_ = nullptr;
std::vector<S::LanePath>* Town::lanes_ = nullptr;

TEST_F(Town, LoadsAndRunsWithoutWarnings) {
    // One failure per warning, so a single run lists them all.
    for (auto& w : scene_->warnings)
        ADD_FAILURE() << w;
}

TEST_F(Town, ColliderTrianglesAreSmallEnoughToRestACarOn) {
    // Bodies resting on collider triangles with edges much over 20 m jitter.
    const auto [edge, mesh] = S::longestColliderEdge(*scene_->world);
    // An edge of zero would pass the upper limit without any triangle having been measured.
    EXPECT_GT(edge, 0.0f);
    EXPECT_LE(edge, 30.0f) << mesh;
}

TEST_F(Town, WaysHoldClosedChainsOfWaypointsOnTheRoad) {
    Transform* w = ways();
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->childCount(), 4);
    for (int k = 0; k < w->childCount(); ++k) {
        Transform* chain = w->getChild(k);
        // Names count from one: the first chain is w1 and its third waypoint is w1w3. The branch
        // point test looks waypoints up by these names.
        const std::string name = "w" + std::to_string(k + 1);
        EXPECT_EQ(chain->gameObject()->name(), name);
        ASSERT_GE(chain->childCount(), 8) << name;
        for (int i = 0; i < chain->childCount(); ++i) {
            Transform* p = chain->getChild(i);
            EXPECT_EQ(p->gameObject()->name(), name + "w" + std::to_string(i + 1));
            const Vector3 here = p->position(),
                          next = chain->getChild((i + 1) % chain->childCount())->position();
            // A car leaving the last waypoint heads for the first: the chain must close.
            EXPECT_LT(Vector3::distance(here, next), 35.0f) << p->gameObject()->name();
            // The ray starts a metre above the waypoint, so one lying exactly on the surface still
            // finds the road beneath it.
            const auto hit = probe_->down(here + Vector3{0, 1, 0}, 3, S::kRaycastMask);
            ASSERT_TRUE(hit) << p->gameObject()->name();
            EXPECT_EQ(hit->layer, 10) << p->gameObject()->name() << " stands on " << hit->object;
        }
    }
}

TEST_F(Town, WaypointsKeepToTheRightHandLanes) {
    // Between junctions each waypoint lies on a lane whose direction matches the chain's.
    Transform* w = ways();
    ASSERT_NE(w, nullptr);
    size_t onLane = 0, total = 0;
    for (int k = 0; k < w->childCount(); ++k) {
        Transform* chain = w->getChild(k);
        const int n = chain->childCount();
        for (int i = 0; i < n; ++i) {
            const Vector3 p = chain->getChild(i)->position();
            Vector3 dir = chain->getChild((i + 1) % n)->position() - p;
            // Flattened before normalising, since onALane compares the direction with flattened
            // lane segments; on a slope the dot product would otherwise come out too small.
            dir.y = 0;
            dir = dir.normalized();
            ++total;
            if (onALane(p, dir)) ++onLane;
        }
    }
    // Waypoints inside junctions may match no lane, so a share is required instead of all of them:
    // of 100 waypoints at least 61 must lie on a lane.
    EXPECT_GT(static_cast<double>(onLane), 0.6 * static_cast<double>(total)) << onLane << " of " << total;
}

TEST_F(Town, SceneChainsMatchTheGeneratedNetwork) {
    // The chains in the scene file were printed by the generator; they must still match its network.
    const nlohmann::json doc = S::readJson("lanes/map2.json");
    Transform* w = ways();
    ASSERT_NE(w, nullptr);
    // The counts must agree before the loops, which index the document and the scene with the same
    // k and i.
    ASSERT_EQ(static_cast<int>(doc["ways"]["chains"].size()), w->childCount());
    for (int k = 0; k < w->childCount(); ++k) {
        const auto& pts = doc["ways"]["chains"][static_cast<size_t>(k)]["points"];
        Transform* chain = w->getChild(k);
        ASSERT_EQ(static_cast<int>(pts.size()), chain->childCount()) << "chain " << k + 1;
        for (int i = 0; i < chain->childCount(); ++i) {
            const Vector3 want{pts[static_cast<size_t>(i)][0], pts[static_cast<size_t>(i)][1],
                               pts[static_cast<size_t>(i)][2]};
            EXPECT_LT(Vector3::distance(chain->getChild(i)->position(), want), 0.05f)
                << chain->getChild(i)->gameObject()->name();
        }
    }
}

TEST_F(Town, BranchPointsJoinNearbyWaypointsOfOtherChains) {
    const nlohmann::json doc = S::readJson("lanes/map2.json");
    const auto& turns = doc["ways"]["turns"];
    ASSERT_GE(turns.size(), 10u);
    // Waypoints of all chains by name, because the turns in the document refer to them by name and
    // not by index.
    std::map<std::string, Transform*> byName;
    Transform* w = ways();
    ASSERT_NE(w, nullptr);
    for (int k = 0; k < w->childCount(); ++k)
        for (Transform* p : w->getChild(k)->children())
            byName[p->gameObject()->name()] = p;
    for (auto& t : turns) {
        const std::string from = t["from"];
        // Checked before the lookups below: operator[] on an unknown name would insert a null
        // pointer, which is then dereferenced.
        ASSERT_TRUE(byName.count(from)) << from;
        for (auto& to : t["to"]) {
            ASSERT_TRUE(byName.count(to)) << to.get<std::string>();
            // The parent of a waypoint is its chain, so different parents mean that the turn
            // really leads to another chain.
            EXPECT_NE(byName[to]->parent(), byName[from]->parent()) << from << " -> " << to;
            EXPECT_LT(Vector3::distance(byName[from]->position(), byName[to]->position()), 40.0f)
                << from << " -> " << to;
        }
    }
}

TEST_F(Town, SpawnPointsStandOnTheRoad) {
    GameObject* group = GameObject::find("SpawnPoints");
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->transform()->childCount(), 4);
    for (Transform* t : group->transform()->children()) {
        // The ray starts at the spawn point itself, so the point has to be above the road and
        // close to it, not sunk into it.
        const auto hit = probe_->down(t->position(), 2.0f, S::kRaycastMask);
        ASSERT_TRUE(hit) << t->gameObject()->name();
        EXPECT_EQ(hit->layer, 10) << t->gameObject()->name();
    }
}

TEST_F(Town, DeepWaterIsReachableDownTheBoatRamp) {
    GameObject* water = GameObject::find("DeepWater");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->layer(), 14);
    Collider* trigger = water->getComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    const Vector3 c = water->transform()->position();
    // Looks down from high above the centre of the volume for the water surface, which must lie
    // above that centre.
    const auto surface = probe_->down(Vector3{c.x, 200, c.z}, 400, S::kWaterMask);
    ASSERT_TRUE(surface);
    EXPECT_LT(c.y, surface->point.y);
    // From the seaward end of the harbour street, straight out over the quay and down the ramp.
    Vector3 at{-1e9f, 0, 0};
    for (auto& lane : *lanes_)
        for (auto& p : lane.points)
            if (std::abs(p.z) < 3.0f && p.x > at.x) at = p;
    ASSERT_GT(at.x, 350.0f);
    bool inside = false;
    // Walks in 2 m steps towards +x, at most 200 m, and stops as soon as the trigger is touched.
    for (int step = 0; step < 100 && !inside; ++step) {
        Vector3 next = at + Vector3{2, 0, 0};
        RaycastHit ground;
        // Cast from 10 m above the last ground height, so it reaches 30 m below it. Triggers are
        // ignored, or the water volume could be taken for the ground.
        ASSERT_TRUE(Physics::Raycast(next + Vector3{0, 10, 0}, Vector3::down(), ground, 40.0f,
                                     Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
            << "no ground at x " << next.x;
        next.y = ground.point.y;
        // At most 0.6 m of height change in 2 m of travel, a slope of about 17 degrees, so a quay
        // edge without a ramp fails.
        EXPECT_LT(std::abs(next.y - at.y), 0.6f) << "a drop at x " << next.x;
        RaycastHit wall;
        // The line runs 0.6 m above the ground between the two positions and so finds a wall that
        // stands between steps, which the downward rays could miss.
        ASSERT_FALSE(Physics::Linecast(at + Vector3{0, 0.6f, 0}, next + Vector3{0, 0.6f, 0}, wall,
                                       S::kObstructMask, QueryTriggerInteraction::Ignore))
            << wall.collider->gameObject()->name();
        at = next;
        // Triggers are asked for here, as the volume being looked for is one. The sphere spans 0.1
        // to 1.1 m above the ground.
        for (Collider* hit : Physics::OverlapSphere(at + Vector3{0, 0.6f, 0}, 0.5f, Physics::AllLayers,
                                                    QueryTriggerInteraction::Collide))
            inside = inside || hit == trigger;
    }
    EXPECT_TRUE(inside);
}

TEST_F(Town, NavigationMeshCoversTheStreets) {
    ASSERT_TRUE(NavMesh::active());
    // From one corner of the ring to the far corner, and out to the petrol station.
    const Vector3 places[][2] = {{{0, 0.3f, -298}, {0, 0.3f, 298}}, {{-298, 0.3f, -200}, {-420, 0.3f, 0}}};
    for (auto& pair : places) {
        NavMeshHit a, b;
        // Both ends are first moved onto the mesh, within 3 m, and the path is calculated between
        // those points.
        ASSERT_TRUE(NavMesh::SamplePosition(pair[0], a, 3.0f, NavMesh::AllAreas));
        ASSERT_TRUE(NavMesh::SamplePosition(pair[1], b, 3.0f, NavMesh::AllAreas));
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(a.position, b.position, NavMesh::AllAreas, path));
        // Checked on top of the return value, so that a path which stops short of the far end
        // doesn't pass.
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    }
}

TEST_F(Town, SceneHasLightSkyAndProps) {
    for (const char* name : {"Drifting", "DeepWater", "Sky", "Directional Light", "WaypointTraffic/Ways"})
        EXPECT_NE(GameObject::find(name), nullptr) << name;
    EXPECT_FALSE(GameObject::findGameObjectsWithTag("props").empty());
    // The mask selects layer 4 alone; the height between its lowest and highest points must exceed
    // 30 m.
    const auto [lo, hi] = probe_->extent(1u << 4);
    EXPECT_GT(hi.y - lo.y, 30.0f) << "the town should have some tall buildings";
}

} // namespace
} // namespace engine::test
