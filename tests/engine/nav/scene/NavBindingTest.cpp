// The physics service bakes each loaded scene's road geometry into the active navigation mesh.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/RenderModule.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {
namespace {

// Loads scenes through the scene manager and checks which navigation mesh is active afterwards and
// where its surface and edges lie. The fixture puts component types, layers, the scene registry,
// the physics service and a private cache directory in place, since a load depends on them. Tests
// then call load() and query NavMesh through static functions. The active mesh, search paths,
// resource cache and layers outlive one test, so TearDown resets them.
constexpr int kRoads = 0;
constexpr int kNoRoads = 1;

class NavBinding : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        registerPhysicsTypes();
        Resources::setSearchPaths({NAV_SCENE_DATA});
        Resources::clearCache();
        ASSERT_TRUE(Layers::load(Resources::findFile("project.json")));
        ASSERT_TRUE(world->scenes().loadRegistry(Resources::findFile("scenes/scenes.json")));
        physics = &createPhysicsSubsystem(*world);
        // Process id plus test name keeps test processes running side by side from sharing baked
        // files.
        cache = std::filesystem::temp_directory_path() /
                ("sideslip-navscene-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would turn the first load into a
        // cache hit. Removing a path that does not exist is not an error.
        std::filesystem::remove_all(cache);
        physics->navCacheDir = cache;
        NavMesh::setActive(nullptr);
    }
    void TearDown() override {
        NavMesh::setActive(nullptr);
        std::filesystem::remove_all(cache);
        Resources::setSearchPaths({});
        Resources::clearCache();
        Layers::setDefaults();
        EngineFixture::TearDown();
    }
    void load(int index) {
        std::vector<std::string> errors;
        // ASSERT_TRUE leaves load() only, not the calling test, so callers check active()
        // themselves before using it.
        ASSERT_TRUE(world->scenes().loadNow(index, &errors)) << (errors.empty() ? "" : errors.front());
    }

    PhysicsSubsystem* physics = nullptr;
    std::filesystem::path cache;
};

TEST_F(NavBinding, AScenesRoadCollidersAndMeshesBecomeTheActiveMesh) {
    load(kRoads);
    ASSERT_NE(NavMesh::active(), nullptr);
    NavMeshHit hit;
    // On the 20 m wide road box, whose top is at y = 0.
    ASSERT_TRUE(NavMesh::SamplePosition({2, 1, 5}, hit, 2.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 2.0f, 0.3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
    // Its centre line is 10 m from either side, less the agent's clearance.
    ASSERT_TRUE(NavMesh::FindClosestEdge({0, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_NEAR(hit.distance, 10.0f - physics->navSettings.agentRadius, 0.8f);
    // The road patch made of a mesh alone counts too; the shed is not road.
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0.5f, 60}, hit, 1.0f, NavMesh::AllAreas));
    // The road at y = 0 is far outside the 1 m search range from here, so a hit could only come
    // from the shed.
    EXPECT_FALSE(NavMesh::SamplePosition({40, 10.5f, 0}, hit, 1.0f, NavMesh::AllAreas));
}

TEST_F(NavBinding, TheSecondLoadComesFromTheCache) {
    LogCapture log;
    load(kRoads);
    ASSERT_NE(NavMesh::active(), nullptr);
    EXPECT_FALSE(NavMesh::active()->loadedFromCache());
    EXPECT_EQ(log.count("triangles ->"), 1u); // one bake, timed in the log
    // Same scene and same navCacheDir, so the file written by the first bake is found.
    load(kRoads);
    ASSERT_NE(NavMesh::active(), nullptr);
    EXPECT_TRUE(NavMesh::active()->loadedFromCache());
    EXPECT_TRUE(log.contains("loaded from the cache"));
}

TEST_F(NavBinding, ASceneWithoutRoadsLeavesNoMeshBehind) {
    load(kRoads);
    ASSERT_NE(NavMesh::active(), nullptr);
    // Loading after a scene with roads shows that the old mesh is dropped, not merely that none
    // was made.
    load(kNoRoads);
    EXPECT_EQ(NavMesh::active(), nullptr);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({2, 1, 5}, hit, 2.0f, NavMesh::AllAreas));
}

} // namespace
} // namespace engine::test
