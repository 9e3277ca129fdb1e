// Ray casts, sphere casts and overlaps: hits, texture coordinates, masks and triggers.

#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsScene.h"

namespace {

using namespace engine;
using namespace physics_test;

// A textured quad at the origin and the textured cube twice: plain at x = 10, turned 90° about y at x = 20.
class TexturedMeshes : public testing::Test {
protected:
    // The meshes stand 10 m apart and reach 1 m from their centres, so a ray aimed at one cannot
    // touch another. The world is not stepped: queries must see colliders as soon as they are
    // added.
    void SetUp() override {
        quad = addMesh(texturedQuad(), {0, 0, 0}, Quaternion::identity());
        cube = addMesh(texturedCube(), {10, 0, 0}, Quaternion::identity());
        turnedCube = addMesh(texturedCube(), {20, 0, 0}, Quaternion::euler(0, 90, 0));
    }
    ColliderHandle addMesh(std::shared_ptr<CollisionMesh> mesh, Vector3 at, Quaternion rotation) {
        BodyDef def;
        def.isStatic = true;
        def.position = at;
        def.rotation = rotation;
        ColliderDef c;
        c.shape = ColliderShape::TriangleMesh;
        c.mesh = std::move(mesh);
        return world.addCollider(world.createBody(def), c);
    }
    PhysicsWorld world;
    ColliderHandle quad, cube, turnedCube;
};

struct UvCase {
    const char* name;
    Vector3 origin;
    // Need not be unit length: quadFromBelow passes {0, 2, 0} and still expects the real gap of 3
    // m, not 1.5.
    Vector3 direction;
    int target; // 0 quad, 1 cube, 2 turned cube
    Vector2 uv;
    Vector3 normal;
    float distance;
};

class RayOnMesh : public TexturedMeshes, public testing::WithParamInterface<UvCase> {};

TEST_P(RayOnMesh, ReportsTheTextureCoordinateOfTheHit) {
    const UvCase& c = GetParam();
    QueryHit hit;
    ASSERT_TRUE(world.raycast(c.origin, c.direction, hit));
    ColliderHandle expected[3] = {quad, cube, turnedCube};
    EXPECT_EQ(hit.collider, expected[c.target]);
    EXPECT_EQ(hit.body, world.colliderBody(expected[c.target]));
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    EXPECT_NEAR(Vector3::dot(hit.normal, c.normal), 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // Colliders without triangles report -1, so a value from 0 up shows that a mesh triangle was
    // named.
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_NEAR(Vector3::distance(hit.point, c.origin + c.direction.normalized() * c.distance), 0.0f, 1e-3f);
}

// Expected coordinates come from the local hit point. cubeRight meets the face at world x = 11
// with local z = 0.5 and y = -0.5, giving u = 1.5 / 2 = 0.75, v = 0.5 / 2 = 0.25 and distance 15 -
// 11 = 4. quadFromBelow expects a normal of -y although the quad faces up: the normal turns
// towards the side the ray comes from.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayOnMesh,
    testing::Values(
        UvCase{"quadCentre", {0, 5, 0}, {0, -1, 0}, 0, {0.5f, 0.5f}, {0, 1, 0}, 5.0f},
        UvCase{"quadCorner", {-0.9f, 2, -0.9f}, {0, -1, 0}, 0, {0.05f, 0.05f}, {0, 1, 0}, 2.0f},
        UvCase{"quadOtherTriangle", {0.5f, 2, -0.6f}, {0, -1, 0}, 0, {0.75f, 0.2f}, {0, 1, 0}, 2.0f},
        UvCase{"quadFromBelow", {0.2f, -3, 0.4f}, {0, 2, 0}, 0, {0.6f, 0.7f}, {0, -1, 0}, 3.0f},
        UvCase{"slantedRay", {-3, 3, 0}, {1, -1, 0}, 0, {0.5f, 0.5f}, {0, 1, 0}, 3.0f * 1.41421356f},
        UvCase{"cubeTop", {10.5f, 5, -0.5f}, {0, -1, 0}, 1, {0.75f, 0.25f}, {0, 1, 0}, 4.0f},
        UvCase{"cubeFront", {9.8f, 0.6f, -6}, {0, 0, 1}, 1, {0.4f, 0.8f}, {0, 0, -1}, 5.0f},
        UvCase{"cubeRight", {15, -0.5f, 0.5f}, {-1, 0, 0}, 1, {0.75f, 0.25f}, {1, 0, 0}, 4.0f},
        // Turned 90° about y, the cube's local x runs along world -z and local z along world +x.
        UvCase{"turnedCubeTop", {20.5f, 5, 0}, {0, -1, 0}, 2, {0.5f, 0.75f}, {0, 1, 0}, 4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The two triangles share the diagonal x = z. The first ray lands where x > z and the second where
// x < z, so they must name different triangles, and neither index may reach 2.
TEST_F(TexturedMeshes, QuadTrianglesAreToldApart) {
    QueryHit a, b;
    ASSERT_TRUE(world.raycast({0.5f, 1, -0.6f}, {0, -1, 0}, a));
    ASSERT_TRUE(world.raycast({-0.5f, 1, 0.6f}, {0, -1, 0}, b));
    EXPECT_NE(a.triangleIndex, b.triangleIndex);
    EXPECT_LT(std::max(a.triangleIndex, b.triangleIndex), 2);
}

// The quad lies 5 m down, so a limit of 4.9 misses and 5.1 hits. The ray at x = 3 falls between
// the quad's edge at 1 and the cube's face at 9. A zero direction cannot be normalised and has to
// come back as a miss.
TEST_F(TexturedMeshes, MissesBeyondMaxDistanceOrBesideTheMesh) {
    QueryHit hit;
    EXPECT_FALSE(world.raycast({0, 5, 0}, {0, -1, 0}, hit, 4.9f));
    EXPECT_TRUE(world.raycast({0, 5, 0}, {0, -1, 0}, hit, 5.1f));
    EXPECT_FALSE(world.raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_FALSE(world.raycast({0, 5, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
}

// Bodies are created far, near, mid, so creation order cannot pass for distance order. The ray
// runs parallel to the ground, 0.5 m above it, which keeps the ground out of the three hits.
TEST(RaycastAll, ReportsEachColliderOnceNearestFirst) {
    PhysicsWorld world;
    addGround(world);
    BodyHandle far = addBox(world, {0, 0.5f, 9});
    BodyHandle near = addBox(world, {0, 0.5f, 3});
    BodyHandle mid = addSphere(world, {0, 0.5f, 6});
    std::vector<QueryHit> hits = world.raycastAll({0, 0.5f, -5}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].body, near);
    EXPECT_EQ(hits[1].body, mid);
    EXPECT_EQ(hits[2].body, far);
    // Seen from z = -5, the near surfaces lie at 2.5, 5.5 and 8.5: each centre less its half size
    // or radius.
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 10.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 13.5f, 1e-3f);
    EXPECT_EQ(hits[0].triangleIndex, -1);
    EXPECT_EQ(hits[0].textureCoord, Vector2{});
    EXPECT_EQ(world.raycastAll({0, 0.5f, -5}, {0, 0, 1}, 9.0f).size(), 1u);
}

struct MaskCase {
    const char* name;
    int layer;
    uint32_t mask;
    bool hit;
};

class RayLayers : public testing::TestWithParam<MaskCase> {};

TEST_P(RayLayers, FollowTheLayerMask) {
    PhysicsWorld world;
    BodyDef def;
    def.isStatic = true;
    ColliderDef box;
    box.layer = GetParam().layer;
    world.addCollider(world.createBody(def), box);
    QueryHit hit;
    EXPECT_EQ(world.raycast({0, 5, 0}, {0, -1, 0}, hit, Mathf::Infinity, GetParam().mask), GetParam().hit);
}

// A layer is a bit index and a mask is a set of bits. maskWithoutTheLayer sets bits 4 and 10
// around layer 9, so a shift that is one too high would show up as a false hit.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayLayers,
    testing::Values(MaskCase{"defaultHitsDefault", 0, PhysicsWorld::DefaultRaycastLayers, true},
                    MaskCase{"defaultSkipsIgnoreRaycast", PhysicsWorld::IgnoreRaycastLayer,
                             PhysicsWorld::DefaultRaycastLayers, false},
                    MaskCase{"allHitsIgnoreRaycast", PhysicsWorld::IgnoreRaycastLayer,
                             PhysicsWorld::AllLayers, true},
                    MaskCase{"maskWithTheLayer", 9, 1u << 9, true},
                    MaskCase{"maskWithoutTheLayer", 9, (1u << 4) | (1u << 10), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Layers belong to colliders, not bodies. The upper box spans y 1.5 to 2.5 and would stop the ray
// at 7.5 m; masked to layer 8, the ray has to pass through it and stop on the lower box's top at
// 0.5, which is 9.5 m from the start.
TEST(RayLayers, SelectChildrenOfOneBodyByTheirOwnLayer) {
    PhysicsWorld world;
    world.setGravity({});
    BodyHandle body = world.createBody({});
    ColliderDef lower;
    lower.layer = 8;
    ColliderDef upper;
    upper.center = {0, 2, 0};
    upper.layer = 9;
    ColliderHandle lowerHandle = world.addCollider(body, lower);
    world.addCollider(body, upper);
    QueryHit hit;
    ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, hit, Mathf::Infinity, 1u << 8));
    EXPECT_EQ(hit.collider, lowerHandle);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

// The trigger spans y 2.5 to 3.5, above the ground's top at 0, so the collider or height of a hit
// tells which one stopped the ray. An interaction passed with the call wins over the world
// setting; without one, the world setting decides.
TEST(QueryTriggers, AreHitOrSkippedAsAsked) {
    PhysicsWorld world;
    BodyDef def;
    def.isStatic = true;
    ColliderDef trigger;
    trigger.isTrigger = true;
    trigger.center = {0, 3, 0};
    ColliderHandle t = world.addCollider(world.createBody(def), trigger);
    addGround(world);
    QueryHit hit;
    ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, t) << "queries hit triggers by default";
    ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, hit, Mathf::Infinity,
                              PhysicsWorld::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    // Checks of the initial default must stay above this line, since it changes what a call
    // without an interaction does.
    world.setQueriesHitTriggers(false);
    ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    ASSERT_TRUE(world.raycast({0, 10, 0}, {0, -1, 0}, hit, Mathf::Infinity,
                              PhysicsWorld::DefaultRaycastLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, t);
    EXPECT_EQ(world.overlapSphere({0, 3, 0}, 0.2f).size(), 0u);
    EXPECT_EQ(world.overlapSphere({0, 3, 0}, 0.2f, PhysicsWorld::AllLayers, QueryTriggerInteraction::Collide)
                  .size(),
              1u);
}

struct SweepCase {
    const char* name;
    bool meshGround;
    float radius;
    Vector3 origin;
    Vector3 direction;
    float distance; // centre travel to contact
    Vector3 point;
};

class SphereCast : public testing::TestWithParam<SweepCase> {};

TEST_P(SphereCast, StopsAtTheRadiusAdjustedDistance) {
    const SweepCase& c = GetParam();
    PhysicsWorld world;
    if (c.meshGround) {
        BodyDef def;
        def.isStatic = true;
        ColliderDef mesh;
        mesh.shape = ColliderShape::TriangleMesh;
        mesh.mesh = texturedQuad();
        // Unscaled, the quad ends at x, z = 1, just where ontoMesh lands. Stretched to ±10, it
        // puts that contact well inside the outer edges.
        mesh.meshScale = {10, 1, 10};
        world.addCollider(world.createBody(def), mesh);
    } else {
        addGround(world);
        BodyDef def;
        def.isStatic = true;
        def.position = {0, 1, 6};
        ColliderDef wall;
        wall.size = {4, 2, 1};
        world.addCollider(world.createBody(def), wall);
    }
    QueryHit hit;
    ASSERT_TRUE(world.sphereCast(c.origin, c.radius, c.direction, hit));
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_NEAR(Vector3::distance(hit.point, c.point), 0.0f, 2e-2f);
    EXPECT_NEAR(Vector3::dot(hit.normal, -c.direction.normalized()), 1.0f, 1e-3f);
    // The limit counts the centre's travel: ontoBox capped at 4.45 ends with the sphere's bottom
    // still 0.05 m above the ground.
    EXPECT_FALSE(world.sphereCast(c.origin, c.radius, c.direction, hit, c.distance - 0.05f));
}

// The distance is the gap to the surface less the radius: 5 - 0.5 = 4.5, 3 - 0.25 = 2.75 and 5.5 -
// 0.3 = 5.2. The direction of intoWall has length 2, which must not change its distance.
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereCast,
    testing::Values(SweepCase{"ontoBox", false, 0.5f, {0, 5, 0}, {0, -1, 0}, 4.5f, {0, 0, 0}},
                    SweepCase{"ontoMesh", true, 0.25f, {1, 3, 1}, {0, -1, 0}, 2.75f, {1, 0, 1}},
                    SweepCase{"intoWall", false, 0.3f, {0.5f, 1, 0}, {0, 0, 2}, 5.2f, {0.5f, 1, 5.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Contact at x = 0.5, z = 0 gives u = 1.5 / 2 = 0.75 and v = 0.5. The tolerance of 0.01 is 2 cm on
// this 2 m quad.
TEST(SphereCast, ReportsTheTextureCoordinateOnMeshes) {
    PhysicsWorld world;
    BodyDef def;
    def.isStatic = true;
    ColliderDef mesh;
    mesh.shape = ColliderShape::TriangleMesh;
    mesh.mesh = texturedQuad();
    world.addCollider(world.createBody(def), mesh);
    QueryHit hit;
    ASSERT_TRUE(world.sphereCast({0.5f, 2, 0}, 0.2f, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-2f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-2f);
}

// The near box begins at x = 0.7 and the ball ends at -0.7, both within 1 m; the far box begins at
// 2.5. Results are expected in creation order.
TEST(OverlapSphere, FindsWhatTouchesTheSphere) {
    PhysicsWorld world;
    world.setGravity({});
    BodyHandle near = addBox(world, {1.2f, 0, 0});
    BodyHandle far = addBox(world, {3.0f, 0, 0});
    BodyHandle ball = addSphere(world, {-1.2f, 0, 0});
    std::vector<ColliderHandle> found = world.overlapSphere({0, 0, 0}, 1.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(world.colliderBody(found[0]), near);
    EXPECT_EQ(world.colliderBody(found[1]), ball);
    // ~1u clears bit 0, the layer these colliders have by default.
    EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1.0f, ~1u).size(), 0u);
    std::vector<ColliderHandle> inside = world.overlapSphere({3, 0, 0}, 0.1f);
    ASSERT_EQ(inside.size(), 1u) << "a sphere inside a box overlaps it";
    EXPECT_EQ(world.colliderBody(inside[0]), far);
}

// The box spans y 2.5 to 3.5 and wholly encloses the sphere at the start. The sweep must ignore
// it, its lower face included, and go on to the ground: 3 - 0.25 = 2.75.
TEST(SphereCast, SkipsWhatItStartsInside) {
    PhysicsWorld world;
    addGround(world);
    BodyDef def;
    def.isStatic = true;
    def.position = {0, 3, 0};
    world.addCollider(world.createBody(def), {}); // the sphere starts in this box
    QueryHit hit;
    ASSERT_TRUE(world.sphereCast({0, 3, 0}, 0.25f, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.75f, 2e-3f) << "down to the ground";
    EXPECT_NEAR(hit.point.y, 0.0f, 2e-2f);
}

} // namespace
