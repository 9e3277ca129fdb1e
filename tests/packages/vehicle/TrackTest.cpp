/*
 * Checks the track scene's own services: the first car and its camera, swapping cars by key, and
 * the reset key. Key presses go through tap(), and the result is read from the spawner, which owns
 * the choice of current car.
 */
#include <gtest/gtest.h>

#include "packages/vehicle/CarCamera.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

class TestTrack : public VehicleFixture {
protected:
    // One frame down and one frame up, so that tapping the same key twice gives two separate
    // presses.
    void tap(KeyCode k) {
        Input::setKey(k, true);
        step();
        Input::setKey(k, false);
        step();
    }
    std::string carName() { return spawner->car() ? spawner->car()->name() : ""; }
};

TEST_F(TestTrack, PutsTheFirstCarAtTheStartWithTheCameraOnIt) {
    loadTrack();
    ASSERT_NE(spawner->car(), nullptr);
    EXPECT_EQ(carName(), "car0");
    GameObject* start = GameObject::find("SpawnPoint");
    EXPECT_LT(Vector3::distance(spawner->car()->transform()->position(), start->transform()->position()),
              0.5f);
    auto* cam = world->findObjectOfType<CarCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->target.get(), spawner->car()->transform());
}

TEST_F(TestTrack, TheKeyboardSwapsCarsRoundAllThirteen) {
    loadTrack();
    tap(KeyCode::N);
    EXPECT_EQ(carName(), "car1");
    tap(KeyCode::B);
    // From car1 the first press leads to car0 and the second wraps to car12.
    tap(KeyCode::B);
    EXPECT_EQ(carName(), "car12") << "wraps round";
    EXPECT_EQ(world->findObjectsOfType<CarController>().size(), 1u) << "the old car is gone";
}

TEST_F(TestTrack, ResetPutsACarOnItsRoofBackOnItsWheelsRepaired) {
    loadTrack();
    spawnCar(2, {-60, 0.05f, -70});
    driveUpTo(60);
    throttle(0);
    step(150);
    // Without a dent from the drive, the repair check at the end would prove nothing.
    ASSERT_GT(car->dentCount(), 0);
    // Dropped on its roof in the open.
    car->rigidbody()->setVelocity(Vector3::zero());
    car->rigidbody()->setAngularVelocity(Vector3::zero());
    // The 180 degree roll about z points the car's up vector at the ground.
    car->transform()->setPositionAndRotation({0, 2.5f, -150}, Quaternion::euler(0, 30, 180));
    step(100);
    ASSERT_FALSE(upright(car));
    tap(KeyCode::R);
    step(100);
    EXPECT_TRUE(upright(car));
    EXPECT_EQ(car->dentCount(), 0);
    EXPECT_LT(car->speedKmh(), 2.0f);
}

} // namespace
} // namespace vehicle::test
