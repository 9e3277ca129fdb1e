// A knocked traffic car plans its way back over the navigation mesh: samples every 20 m or less,
// lane points a quarter or three quarters across the road, and the ground under the destination.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/render/RenderModule.h"
#include "game/traffic/lanes/RejoinPathPlanner.h"
#include "tests/support/EngineFixture.h"

namespace game::test {
namespace {

using engine::Vector3;

// Runs the planner the way the traffic car's controller does: started from a frame callback, as a
// routine it waits on, keeping the plan only when start and end were located.
class PlanHost : public engine::Component {
public:
    void update() override {
        if (!destination) return;
        startFrame = engine::Time::frameCount();
        startCoroutine(GeneratePath(*destination));
        destination.reset();
    }
    engine::Coroutine GeneratePath(Vector3 to) {
        RejoinPathPlanner planner(transform());
        co_await startCoroutine(planner.Run(to));
        if (planner.Located) plan = planner.PathTempStorage;
        samples = planner.FinalPaths;
        endFrame = engine::Time::frameCount();
        done = true;
    }
    std::optional<Vector3> destination;
    std::optional<std::vector<Vector3>> plan;
    std::vector<Vector3> samples;
    int startFrame = 0, endFrame = 0;
    bool done = false;
};

struct PlanResult {
    std::optional<std::vector<Vector3>> plan; // none when the planner could not locate start and end
    std::vector<Vector3> samples;             // road samples along the mesh path
    int frames = 0;                           // frames from the start of planning to its end
};

// Road boxes are on "Road" (baked into the mesh, the only layer the ground alignment sees); the
// verges beside them are plain ground on "Terrain", 20 cm lower.
class RejoinPathPlannerTest : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerRenderTypes();
        engine::registerPhysicsTypes();
        dir = std::filesystem::temp_directory_path() /
              ("sideslip-rejoin-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "project.json")
            << R"({"layers": {"0": "Default", "2": "Ignore Raycast", "10": "Road", "15": "Terrain"}})";
        ASSERT_TRUE(engine::Layers::load((dir / "project.json").string()));
        physics = &engine::createPhysicsSubsystem(*world);
        physics->bakeNavMeshOnSceneLoad = false;
        physics->navCacheDir = dir / "navcache";
        engine::NavMesh::setActive(nullptr);
    }
    void TearDown() override {
        engine::NavMesh::setActive(nullptr);
        physics = nullptr;
        EngineFixture::TearDown();
        engine::Layers::setDefaults();
        std::filesystem::remove_all(dir);
    }

    void slab(const char* layer, float x0, float x1, float z0, float z1, float topY) {
        engine::GameObject* go = make(layer);
        go->setLayer(engine::Layers::nameToLayer(layer));
        go->transform()->setPosition({(x0 + x1) * 0.5f, topY - 0.5f, (z0 + z1) * 0.5f});
        go->addComponent<engine::BoxCollider>()->setSize({x1 - x0, 1.0f, z1 - z0});
    }
    void road(float x0, float x1, float z0, float z1) { slab("Road", x0, x1, z0, z1, 0.0f); }
    void verge(float x0, float x1, float z0, float z1) { slab("Terrain", x0, x1, z0, z1, -0.2f); }
    // A 20 m wide road along z (x from -10 to 10), with verges on both sides.
    void standardRoad() {
        road(-10, 10, -100, 100);
        verge(-40, -10, -100, 100);
        verge(10, 40, -100, 100);
    }
    void bake() { ASSERT_TRUE(physics->bakeNavMesh()); }

    // A car at `at` heading `yaw` degrees (0 = +z) plans its way to `destination`.
    PlanResult plan(Vector3 at, float yaw, Vector3 destination) {
        engine::GameObject* car = make("Car");
        car->transform()->setPosition(at);
        car->transform()->setRotation(engine::Quaternion::euler(0, yaw, 0));
        auto* host = car->addComponent<PlanHost>();
        host->destination = destination;
        for (int n = 0; !host->done && n < 5000; ++n)
            step();
        EXPECT_TRUE(host->done) << "the plan never finished";
        PlanResult r;
        r.plan = host->plan;
        r.samples = host->samples;
        r.frames = host->endFrame - host->startFrame;
        return r;
    }

    engine::PhysicsSubsystem* physics = nullptr;
    std::filesystem::path dir;
};

// The walkable road ends a little under a metre inside each side of the box (the car's clearance).
constexpr float LeftEdge = -9.25f, RightEdge = 9.25f;
constexpr float Tolerance = 0.6f; // m

TEST_F(RejoinPathPlannerTest, APathSegmentIsSampledEvery20MetresOrLess) {
    standardRoad();
    bake();
    struct Case {
        float length;
        std::vector<float> sampleZ;
    };
    const Case cases[] = {{20.0f, {-60.0f}}, {20.1f, {-60.0f, -49.95f}}, {45.0f, {-60.0f, -45.0f, -30.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        PlanResult r = plan({-5, 0, -60}, 0, {-5, 0, -60 + c.length});
        ASSERT_TRUE(r.plan);
        ASSERT_EQ(r.samples.size(), c.sampleZ.size());
        for (size_t k = 0; k < c.sampleZ.size(); ++k) {
            EXPECT_NEAR(r.samples[k].z, c.sampleZ[k], 0.01f);
            EXPECT_NEAR(r.samples[k].x, -5.0f, 0.01f);
            EXPECT_NEAR(r.samples[k].y, 0.0f, 0.5f); // on the road surface
        }
    }
}

TEST_F(RejoinPathPlannerTest, TheLanePointSitsAQuarterOrThreeQuartersAcrossFromTheNearEdge) {
    standardRoad();
    bake();
    // Heading +z the off-road side of the left edge lies at survey angles below 180 (a quarter across);
    // heading -z it lies above (three quarters). The right edge is the mirror image.
    struct Case {
        const char* name;
        float x, yaw, travel;
        float nearEdge, farEdge, fraction;
    };
    const Case cases[] = {
        {"near the left edge heading +z", -5, 0, 20, LeftEdge, RightEdge, 0.25f},
        {"near the left edge heading -z", -5, 180, -20, LeftEdge, RightEdge, 0.75f},
        {"near the right edge heading +z", 5, 0, 20, RightEdge, LeftEdge, 0.75f},
        {"near the right edge heading -z", 5, 180, -20, RightEdge, LeftEdge, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 start(c.x, 0, -50), destination(c.x, 0, -50 + c.travel);
        PlanResult r = plan(start, c.yaw, destination);
        ASSERT_TRUE(r.plan);
        ASSERT_EQ(r.plan->size(), 2u); // one lane point, then the destination
        const Vector3 lanePoint = r.plan->front();
        EXPECT_NEAR(lanePoint.x, c.nearEdge + (c.farEdge - c.nearEdge) * c.fraction, Tolerance);
        EXPECT_NEAR(lanePoint.z, start.z, Tolerance);
    }
}

TEST_F(RejoinPathPlannerTest, EverySampleAlongTheRoadGetsItsOwnLanePoint) {
    standardRoad();
    bake();
    PlanResult r = plan({-5, 0, -80}, 0, {-5, 0, -20});
    ASSERT_TRUE(r.plan);
    ASSERT_EQ(r.samples.size(), 3u);
    ASSERT_EQ(r.plan->size(), 4u);
    const float quarter = LeftEdge + (RightEdge - LeftEdge) * 0.25f;
    const float z[] = {-80, -60, -40};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR((*r.plan)[k].x, quarter, Tolerance);
        EXPECT_NEAR((*r.plan)[k].z, z[k], Tolerance);
    }
}

TEST_F(RejoinPathPlannerTest, ARoadWithNoGroundBesideItGivesNoLanePointButStillEndsAtTheDestination) {
    road(-10, 10, -100, 100); // a causeway: nothing below or beside it
    bake();
    engine::LogCapture log;
    PlanResult r = plan({-5, 0, -60}, 0, {-5, 0, -40});
    ASSERT_TRUE(r.plan);
    ASSERT_EQ(r.samples.size(), 1u);
    ASSERT_EQ(r.plan->size(), 1u);
    EXPECT_NEAR(r.plan->back().x, -5.0f, 0.01f);
    EXPECT_NEAR(r.plan->back().y, 0.0f, 0.01f);
    EXPECT_NEAR(r.plan->back().z, -40.0f, 0.01f);
    // The casts over the edge find nothing and say so; they count as road.
    EXPECT_GE(log.count("Failed to hit ground alignment raycast!"), 1u);
}

TEST_F(RejoinPathPlannerTest, ARoadTooWideToFindTheFarEdgeWithin20MetresGivesNoLanePoint) {
    // 46 m wide: 20 m in from the near edge that edge is still the nearer one, 25 m in it is not.
    road(-23, 23, -100, 100);
    verge(-50, -23, -100, 100);
    verge(23, 50, -100, 100);
    bake();
    PlanResult r = plan({-18, 0, -60}, 0, {-18, 0, -40});
    ASSERT_TRUE(r.plan);
    ASSERT_EQ(r.samples.size(), 1u);
    ASSERT_EQ(r.plan->size(), 1u);
    EXPECT_NEAR(r.plan->back().z, -40.0f, 0.01f);
}

TEST_F(RejoinPathPlannerTest, APlanEndsOnTheGroundUnderTheDestinationWhenThereIsGround) {
    standardRoad();
    bake();
    {
        engine::LogCapture log;
        PlanResult r = plan({-5, 0, -60}, 0, {-5, 0.7f, -40});
        ASSERT_TRUE(r.plan);
        ASSERT_FALSE(r.plan->empty());
        EXPECT_NEAR(r.plan->back().x, -5.0f, 0.01f);
        EXPECT_NEAR(r.plan->back().y, 0.0f, 0.01f); // the road surface, not the destination's height
        EXPECT_NEAR(r.plan->back().z, -40.0f, 0.01f);
        EXPECT_EQ(log.count("Failed to raycast final point"), 0u);
    }
    {
        // 60 m above the road: the destination is found on the mesh, but the short final ray misses.
        engine::LogCapture log;
        PlanResult r = plan({-5, 0, -60}, 0, {-5, 60, -40});
        ASSERT_TRUE(r.plan);
        ASSERT_EQ(r.plan->size(), 1u); // the lane point alone
        EXPECT_NEAR(r.plan->back().z, -60.0f, Tolerance);
        EXPECT_EQ(log.count("Failed to raycast final point. Final point not added to path list!"), 1u);
    }
}

TEST_F(RejoinPathPlannerTest, StartOrEndOffTheGroundOrTheMeshGivesNoPlanAndNoMessage) {
    standardRoad();
    verge(190, 210, -10, 10); // ground, but more than 100 m from any road
    bake();
    struct Case {
        const char* name;
        Vector3 start, destination;
    };
    const Case cases[] = {
        {"start over the void", {-5, 0, 300}, {-5, 0, -40}},
        {"end over the void", {-5, 0, -60}, {-5, 0, 300}},
        {"start on ground far from the road", {200, 0, 0}, {-5, 0, -40}},
        {"end on ground far from the road", {-5, 0, -60}, {200, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        PlanResult r = plan(c.start, 0, c.destination);
        EXPECT_FALSE(r.plan);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        EXPECT_LE(r.frames, 1); // given up within the first waits
    }
}

TEST_F(RejoinPathPlannerTest, AnUnreachableDestinationStillGetsAPlanAlongThePartialPath) {
    road(-10, 10, -100, 0);
    road(-10, 10, 40, 100); // across a 40 m gap
    verge(-40, -10, -100, 100);
    verge(10, 40, -100, 100);
    bake();
    PlanResult r = plan({-5, 0, -30}, 0, {-5, 0, 60});
    ASSERT_TRUE(r.plan);
    ASSERT_GE(r.plan->size(), 2u);
    for (size_t k = 0; k + 1 < r.plan->size(); ++k)
        EXPECT_LT((*r.plan)[k].z, 0.0f) << "lane point " << k << " is not on the first road";
    EXPECT_NEAR(r.plan->back().z, 60.0f, 0.01f);
}

TEST_F(RejoinPathPlannerTest, PlanningIsSpreadOverBetween3PlusSAnd3Plus15SFrames) {
    standardRoad();
    road(50, 70, -100, 100); // no ground beside this one
    bake();
    struct Case {
        const char* name;
        Vector3 start, destination;
        bool lanePoints;
    };
    const Case cases[] = {
        {"lane point at every sample", {-5, 0, -90}, {-5, 0, 50}, true},
        {"no lane points", {55, 0, -90}, {55, 0, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanResult r = plan(c.start, 0, c.destination);
        ASSERT_TRUE(r.plan);
        const int s = static_cast<int>(r.samples.size());
        EXPECT_EQ(s, 7);
        EXPECT_GE(r.frames, 3 + s);
        EXPECT_LE(r.frames, 3 + 15 * s);
        // A sample that gets a lane point spends its whole share: the sample, twelve survey casts,
        // the lane point and the analysis, a frame each.
        if (c.lanePoints) {
            EXPECT_EQ(r.frames, 3 + 15 * s);
        }
        EXPECT_EQ(r.plan->size(), (c.lanePoints ? s : 0) + 1u);
    }
}

} // namespace
} // namespace game::test
