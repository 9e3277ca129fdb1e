// Physics queries with component results: layer masks, triggers, mesh hits with texture coordinates,
// overlaps, and the layer collision matrix as objects' layers feed it.

#include <gtest/gtest.h>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

// Casts rays, lines and spheres at small scenes and checks which collider component comes back,
// with what distance, normal, triangle and texture coordinate. A row of static boxes on different
// layers serves the mask and trigger rules: the nearest box that the arguments allow has to win. A
// two-part mesh serves the triangle and texture results, and the last test lets balls fall through
// or rest on a floor by layer. The queries are static calls, so they depend on the physics world
// that the fixture's SetUp creates first.
constexpr int kIgnoreRaycast = 2;
constexpr int kBarrier = 9;
using Q = QueryTriggerInteraction;

// Along +z from the origin: a trigger at 2, a box on "Ignore Raycast" at 4, one on layer 9 at 6, one
// on the default layer at 8; each 1 m deep.
class Layered : public PhysicsFixture {
protected:
    // The base SetUp has to run first, since it makes the world, the default layers and the
    // physics that the boxes are added to.
    void SetUp() override {
        PhysicsFixture::SetUp();
        add("Trigger", 2, 0)->getComponent<BoxCollider>()->setIsTrigger(true);
        add("Hidden", 4, kIgnoreRaycast);
        add("Barrier", 6, kBarrier);
        add("Wall", 8, 0);
    }
    GameObject* add(const std::string& name, float z, int layer) {
        // Mass 0 means no Rigidbody is added, so the box is static and a hit on it reports a null
        // rigidbody.
        GameObject* go = box({0, 0, z}, {1, 1, 1}, 0.0f, name);
        go->setLayer(layer);
        return go;
    }
};

struct MaskCase {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    // Matters only for UseGlobal; Collide and Ignore decide for themselves whatever this says.
    bool globalHitsTriggers;
    const char* expected; // object hit first, "" for none
};

class RayMasks : public Layered, public testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, PickTheFirstColliderTheMaskAndTriggerRuleAllow) {
    const MaskCase& c = GetParam();
    // The setting is static and not held by the fixture, so every case sets it before its query.
    Physics::setQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    const bool found = Physics::Raycast({0, 0, -5}, Vector3::forward(), hit, 100.0f, c.mask, c.triggers);
    ASSERT_EQ(found, std::string(c.expected) != "");
    // The overload without a hit record has to agree with the one that fills it.
    EXPECT_EQ(found, Physics::Raycast({0, 0, -5}, Vector3::forward(), 100.0f, c.mask, c.triggers));
    if (!found) return;
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
    EXPECT_EQ(hit.transform, hit.collider->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Distance to the near face from a start at z = -5: for Barrier at 6 that is 6 - 0.5 + 5 =
    // 10.5.
    EXPECT_NEAR(hit.distance, hit.collider->transform()->position().z - 0.5f + 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayMasks,
    testing::Values(
        MaskCase{"DefaultHitsTriggers", Physics::DefaultRaycastLayers, Q::UseGlobal, true, "Trigger"},
        MaskCase{"GlobalSettingOff", Physics::DefaultRaycastLayers, Q::UseGlobal, false, "Barrier"},
        MaskCase{"IgnoreTriggersSkipsIgnoreRaycast", Physics::DefaultRaycastLayers, Q::Ignore, true,
                 "Barrier"},
        MaskCase{"CollideOverridesTheSetting", Physics::DefaultRaycastLayers, Q::Collide, false, "Trigger"},
        MaskCase{"AllLayersIncludeIgnoreRaycast", Physics::AllLayers, Q::Ignore, true, "Hidden"},
        MaskCase{"OnlyTheDefaultLayer", 1 << 0, Q::Ignore, true, "Wall"},
        MaskCase{"OnlyBarrier", 1 << kBarrier, Q::UseGlobal, true, "Barrier"},
        MaskCase{"EmptyMask", 0, Q::Collide, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layered, RaycastAllAndLinecastFollowTheSameRules) {
    auto hits = Physics::RaycastAll({0, 0, -5}, Vector3::forward(), 100.0f);
    // Three of the four boxes, nearest first: the default mask leaves out Hidden, while the
    // trigger counts.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject()->name(), "Trigger");
    EXPECT_EQ(hits[1].collider->gameObject()->name(), "Barrier");
    EXPECT_EQ(hits[2].collider->gameObject()->name(), "Wall");
    // The trigger is on the default layer too: skip it, so only the wall is left.
    EXPECT_FALSE(Physics::Linecast({0, 0, -5}, {0, 0, 5}, 1 << 0, Q::Ignore));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, 8}, hit, 1 << 0, Q::Ignore));
    // The line ends at the wall's centre, z = 8, so it crosses the near face at 7.5.
    EXPECT_NEAR(hit.point.z, 7.5f, 1e-3f);
    ASSERT_TRUE(Physics::SphereCast({0, 0, -5}, 0.25f, Vector3::forward(), hit, 100.0f, 1 << kBarrier));
    // The distance is how far the sphere's centre travels: Barrier's face is at 5.5, the centre
    // stops 0.25 short at 5.25, and the start was at -5.
    EXPECT_NEAR(hit.distance, 10.25f, 1e-3f);
    EXPECT_EQ(hit.collider->gameObject()->name(), "Barrier");
}

TEST_F(Layered, OverlapSphereReturnsTheColliderComponents) {
    // The sphere spans z from 1.8 to 4.2, reaching the trigger (1.5 to 2.5) and Hidden (3.5 to
    // 4.5) but not Barrier, which begins at 5.5. Unlike the rays, the overlap's default mask
    // includes Hidden's layer.
    auto found = Physics::OverlapSphere({0, 0, 3}, 1.2f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject()->name(), "Trigger");
    EXPECT_EQ(found[1]->gameObject()->name(), "Hidden");
    EXPECT_EQ(
        Physics::OverlapSphere({0, 0, 3}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore).size(),
        1u);
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 20}, 1.0f));
}

// Two quads of one render mesh, in two sub-meshes, scaled 2x: the first over x, z in [-2, 2], the
// second over x in [4, 8]; uv runs 0..1 across each.
std::shared_ptr<Mesh> twoQuads() {
    auto m = std::make_shared<Mesh>();
    m->name = "TwoQuads";
    m->setVertices(
        {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {2, 0, -1}, {4, 0, -1}, {4, 0, 1}, {2, 0, 1}});
    m->setUv({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // This order makes the triangles face up, toward the rays that the tests shoot down.
    m->setTriangles({0, 2, 1, 0, 3, 2}, 0);
    // Triangle numbers run on across sub-meshes: the first holds 0 and 1, this one 2 and 3.
    m->setTriangles({4, 6, 5, 4, 7, 6}, 1);
    return m;
}

struct UvCase {
    float x, z;
    int triangle;
    Vector2 uv;
};

class MeshHits : public PhysicsFixture, public testing::WithParamInterface<UvCase> {};

TEST_P(MeshHits, ReportTheTriangleAndTextureCoordinateOfTheRenderMesh) {
    GameObject* go = make("Painted");
    // The scale separates world from mesh coordinates. A ray at x = 1, z = -1 meets the mesh at
    // 0.5, -0.5, so uv is (1.5 / 2, 0.5 / 2) = (0.75, 0.25), on triangle 0.
    go->transform()->setLocalScale({2, 2, 2});
    auto* collider = go->addComponent<MeshCollider>();
    collider->setSharedMesh(twoQuads());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({GetParam().x, 5, GetParam().z}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, collider);
    EXPECT_EQ(hit.triangleIndex, GetParam().triangle);
    EXPECT_NEAR(hit.textureCoord.x, GetParam().uv.x, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.y, GetParam().uv.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Points, MeshHits,
                         testing::Values(UvCase{1.0f, -1.0f, 0, {0.75f, 0.25f}},
                                         UvCase{-1.0f, 1.0f, 1, {0.25f, 0.75f}},
                                         UvCase{5.0f, 0.0f, 3, {0.25f, 0.5f}},
                                         UvCase{7.0f, -1.0f, 2, {0.75f, 0.25f}}));

TEST_F(PhysicsFixture, AMeshColliderWithoutAMeshTakesItsMeshFiltersAndMissesWhereThereIsNone) {
    GameObject* go = make("Road");
    go->addComponent<MeshFilter>()->sharedMesh = twoQuads();
    auto* collider = go->addComponent<MeshCollider>();
    RaycastHit hit;
    // No scale here, so the second quad covers x from 2 to 4 and the gap lies between 1 and 2.
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, collider);
    EXPECT_FALSE(Physics::Raycast({1.5f, 5, 0}, Vector3::down(), hit)); // the gap between the quads
    // A mesh given later replaces the filter's.
    auto moved = twoQuads();
    // The same outline raised by 1 m, so the height of the hit tells which mesh the collider uses.
    moved->setVertices(
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {2, 1, -1}, {4, 1, -1}, {4, 1, 1}, {2, 1, 1}});
    collider->setSharedMesh(moved);
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, IgnoredLayerPairsFollowTheObjectsLayers) {
    GameObject* floor = ground();
    floor->setLayer(kBarrier);
    // Given as (8, 9) and read back below as (9, 8): the pair has no order.
    Physics::IgnoreLayerCollision(8, kBarrier);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kBarrier, 8));
    GameObject* ghost = ball({-2, 0.5f, 0}, 0.5f, 1.0f, "Ghost");
    ghost->setLayer(8);
    GameObject* solid = ball({2, 0.5f, 0}, 0.5f, 1.0f, "Solid");
    run(1.0f);
    // Free fall for 1 s is about 4.9 m, so a ball starting at 0.5 ends well below -3, while one
    // that is held stays at 0.5.
    EXPECT_LT(ghost->transform()->position().y, -3.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);
    // A layer change of the object applies from the next step.
    solid->setLayer(8);
    // A ball that has rested for a second may be asleep and would then not notice that its floor
    // no longer holds it.
    solid->getComponent<Rigidbody>()->WakeUp();
    run(1.0f);
    EXPECT_LT(solid->transform()->position().y, -3.0f);
}

} // namespace
} // namespace engine::test
