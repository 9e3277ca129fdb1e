/*
 * Covers what wheels report to the rest of the scene: registration with the "Drifting" object,
 * slide flags and the skid marks laid from them. The driving tests spawn a fresh car after
 * preparing the scene, so hooks and scene objects must be set up before spawnCar(). The last test
 * feeds SkidMarks by hand, without a track or car, to check its segment counts exactly.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "packages/vehicle/SkidMarks.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

TEST_F(VehicleFixture, EachWheelHandsItselfToTheDriftingObjectAtItsNumber) {
    loadTrack();
    GameObject* driftingObject = make("Drifting");
    std::vector<std::pair<int, CarWheel*>> registered;
    // The hook is set after loadTrack() has put down the track's first car, so only the wheels of
    // the car spawned next are recorded.
    VehicleHooks::setWheelRegistration([&](GameObject& d, CarWheel& w, int number) {
        EXPECT_EQ(&d, driftingObject);
        registered.emplace_back(number, &w);
    });
    spawnCar(3);
    // Four entries here and the full set 0 to 3 at the end together show that each number was
    // registered exactly once.
    ASSERT_EQ(registered.size(), 4u);
    std::set<int> numbers;
    for (auto& [number, wheel] : registered) {
        numbers.insert(number);
        EXPECT_EQ(number, wheel->wheelNumber);
        EXPECT_EQ(wheel->gameObject()->transform()->root(), car->transform());
    }
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(VehicleFixture, WithoutTheDriftingObjectNoWheelRegisters) {
    loadTrack();
    int calls = 0;
    VehicleHooks::setWheelRegistration([&](GameObject&, CarWheel&, int) { ++calls; });
    spawnCar(3);
    EXPECT_EQ(calls, 0);
}

// A handbrake slide with or without the scene's skid-mark manager.
class SkidManager : public VehicleFixture, public testing::WithParamInterface<bool> {};

TEST_P(SkidManager, FlagsAreKeptOnlyWhereMarksCanBeLaid) {
    const bool withManager = GetParam();
    loadTrack();
    auto* marks = world->findObjectOfType<SkidMarks>();
    ASSERT_NE(marks, nullptr);
    // The manager is switched off before the car exists, so the new wheels never see an active
    // one.
    if (!withManager) marks->gameObject()->setActive(false);
    spawnCar(1);
    driveUpTo(60);
    steerInput(1);
    handbrake(true);
    int flagged = 0;
    std::vector<Vector3> contacts;
    for (int i = 0; i < 50; ++i) {
        step();
        // Fifty frames of four wheels give at most 200, so a total above 100 means more than two
        // wheels sliding on average.
        flagged += slidingWheels(car);
        for (CarWheel* w : car->wheels()) {
            WheelHit hit;
            if (w->isSliding() && w->collider()->GetGroundHit(hit)) contacts.push_back(hit.point);
        }
    }
    if (!withManager) {
        EXPECT_EQ(flagged, 0);
        return;
    }
    EXPECT_GT(flagged, 100);
    step(); // the manager rebuilds its mesh after the frame's physics
    EXPECT_GT(marks->segmentCount(), 20);
    // Every mark lies on the ground where a sliding wheel touched it.
    const auto& vertices = marks->getComponent<MeshFilter>()->sharedMesh->vertices();
    ASSERT_FALSE(vertices.empty());
    for (const Vector3& v : vertices) {
        // The ground is at y = 0 here, so a mark's height is just the manager's offset.
        EXPECT_NEAR(v.y, marks->groundOffset, 0.05f);
        float nearest = 1e9f;
        for (const Vector3& c : contacts)
            nearest = std::min(nearest, Vector3::distance({v.x, 0, v.z}, {c.x, 0, c.z}));
        EXPECT_LT(nearest, 0.6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, SkidManager, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return i.param ? "WithManager" : "Without";
});

TEST_F(VehicleFixture, SkidMarksReuseTheOldestSegmentsAndStartNewStrips) {
    GameObject* go = make("Marks");
    auto* marks = go->addComponent<SkidMarks>();
    marks->maxMarks = 8;
    marks->awake();
    // An index of -1 starts a new strip; each call returns the index of its point, which the next
    // call passes back to be joined to it.
    int last = -1;
    for (int i = 0; i < 5; ++i)
        last = marks->addSkidMark({0, 0, i * 1.0f}, Vector3::up(), 1.0f, last);
    EXPECT_EQ(marks->segmentCount(), 4) << "five points, one strip";
    // The last point is at z = 4, only 0.05 away, so nothing is added and the same index comes
    // back.
    EXPECT_EQ(marks->addSkidMark({0, 0, 4.05f}, Vector3::up(), 1.0f, last), last) << "too close to add";
    last = -1;
    for (int i = 0; i < 6; ++i)
        last = marks->addSkidMark({5, 0, i * 1.0f}, Vector3::up(), 1.0f, last);
    // Eleven points went into eight slots, so three were overwritten. The first strip keeps two
    // points, one segment, and the second has six points, five segments.
    EXPECT_EQ(marks->segmentCount(), 1 + 5) << "the first strip lost its oldest three points";
    marks->clear();
    EXPECT_EQ(marks->segmentCount(), 0);
}

} // namespace
} // namespace vehicle::test
