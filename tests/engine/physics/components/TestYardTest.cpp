// The test yard scene, run headless: its car drives circles on its wheel colliders and stays upright.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/YardDriver.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

// The number the scene registry knows the yard by; loadNow can use it only after SetUp has read
// scenes.json.
constexpr int kTestYard = 10;

class TestYard : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        const char* content = std::getenv("SIDESLIP_CONTENT_DIR");
        ASSERT_NE(content, nullptr);
        Resources::setSearchPaths({content});
        ASSERT_TRUE(Layers::load(Resources::findFile("project.json")));
        ASSERT_TRUE(world->scenes().loadRegistry(Resources::findFile("scenes/scenes.json")));
        // The process id gives each running test process its own bake folder, so parallel runs do
        // not share or delete one another's files.
        cache = std::filesystem::temp_directory_path() / ("sideslip-yard-" + std::to_string(getpid()));
        // The cache folder and the bake flag have to be set before the test calls loadNow, because
        // the mesh is baked during the scene load.
        physics->navCacheDir = cache;
        physics->bakeNavMeshOnSceneLoad = true;
    }
    void TearDown() override {
        // The active mesh is global state, so it is cleared here rather than left for whichever
        // test runs next.
        NavMesh::setActive(nullptr);
        std::filesystem::remove_all(cache);
        Resources::setSearchPaths({});
        Layers::setDefaults();
        PhysicsFixture::TearDown();
    }
    std::filesystem::path cache;
};

TEST_F(TestYard, ItsCarDrivesCirclesFor3000FramesAndStaysUpright) {
    std::vector<std::string> errors;
    ASSERT_TRUE(world->scenes().loadNow(kTestYard, &errors)) << (errors.empty() ? "" : errors.front());
    GameObject* car = GameObject::find("Car");
    ASSERT_NE(car, nullptr);
    auto* driver = car->getComponent<YardDriver>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(car->getComponentsInChildren<WheelCollider>().size(), 4u);
    EXPECT_NE(NavMesh::active(), nullptr); // the ground and ramps are road

    float turned = 0.0f; // degrees of heading change, signed
    float lowestUp = 1.0f;
    float previousYaw = car->transform()->eulerAngles().y;
    std::vector<Vector3> late; // positions over the last 20 s
    double speedSum = 0.0;
    // 3000 frames of 0.02 s make 60 s; sampling from frame 2000 leaves 1000 positions, the last 20
    // s, after the car has had 40 s to settle.
    for (int frame = 0; frame < 3000; ++frame) {
        world->frame(0.02f);
        const Transform* t = car->transform();
        lowestUp = std::min(lowestUp, t->up().y);
        const float yaw = t->eulerAngles().y;
        // deltaAngle takes the short way round, so a step from 359 to 1 degrees adds 2 and not
        // -358. That lets the sum grow past 360 over several laps.
        turned += Mathf::deltaAngle(previousYaw, yaw);
        previousYaw = yaw;
        if (frame >= 2000) {
            late.push_back(t->position());
            speedSum += driver->speed();
        }
    }
    // up().y is the cosine of the tilt, so 0.9 allows a lean of about 25 degrees at the worst
    // frame.
    EXPECT_GT(lowestUp, 0.9f) << "the car rolled";
    EXPECT_GT(turned, 3.0f * 360.0f) << "it should circle to the right, lap after lap";
    EXPECT_NEAR(speedSum / late.size(), driver->targetSpeed, 1.0);

    // One steady circle: every late position is about as far from the middle of their extent.
    Vector3 lo = late.front(), hi = late.front();
    for (const Vector3& p : late) {
        lo = Vector3::min(lo, p);
        hi = Vector3::max(hi, p);
    }
    const Vector3 centre = (lo + hi) * 0.5f;
    float rMin = Mathf::Infinity, rMax = 0.0f;
    for (const Vector3& p : late) {
        // Height is dropped from both points, so suspension movement and slopes do not count as a
        // change of radius.
        const float r = Vector3::distance({p.x, 0, p.z}, {centre.x, 0, centre.z});
        rMin = std::min(rMin, r);
        rMax = std::max(rMax, r);
        EXPECT_GT(p.y, 0.3f);
        EXPECT_LT(p.y, 1.2f);
    }
    EXPECT_GT(rMin, 5.0f);
    EXPECT_LT(rMax - rMin, 1.0f);
    // Each lap takes it through the gate.
    EXPECT_GE(driver->gatesPassed, static_cast<int>(turned / 360.0f) - 1);
}

} // namespace
} // namespace engine::test
