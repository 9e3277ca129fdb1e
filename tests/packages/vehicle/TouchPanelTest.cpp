/*
 * Works the on-screen driving controls with a simulated mouse press or accelerometer and checks
 * what reaches the car, and how the steering mode is kept. The mode lives in the static
 * CarTouchPanel::tiltSteering and in the "Controls" preference, which is read when the track loads
 * and written on a switch. Stored values therefore have to be in place before loadTrack(), while
 * panel() finds something only after it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/physics/WheelCollider.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

// Screen centres (1280 x 720) of the track's on-screen buttons.
const Vector2 kGas{1280 - 90, 110};
const Vector2 kLeft{90, 90};

class TouchPanel : public VehicleFixture {
protected:
    CarTouchPanel* panel() { return world->findObjectOfType<CarTouchPanel>(); }
    // The button is still down on return, so checks can look at the held state; letGo() ends the
    // press.
    void hold(Vector2 p, int frames) {
        Input::setMousePosition(p);
        Input::setMouseButton(0, true);
        step(frames);
    }
    // The extra step lets the panel notice the release before a test reads the input again.
    void letGo() {
        Input::setMouseButton(0, false);
        step();
    }
};

struct StoredMode {
    const char* name;
    std::optional<int> controls; // "Controls" in the store before the scene loads
    bool tilt;
};

class FirstFrame : public TouchPanel, public testing::WithParamInterface<StoredMode> {};

TEST_P(FirstFrame, ReadsTheStoredSteeringMode) {
    if (GetParam().controls) PlayerPrefs::SetInt("Controls", *GetParam().controls);
    // Starting from the opposite value means the check passes only if loading the scene really
    // sets the mode.
    CarTouchPanel::tiltSteering = !GetParam().tilt; // whatever an earlier scene left
    loadTrack();
    EXPECT_EQ(CarTouchPanel::tiltSteering, GetParam().tilt);
    EXPECT_EQ(panel()->leftButton->gameObject()->activeSelf(), !GetParam().tilt)
        << "steer buttons only without tilt";
}

// Only a stored 1 selects tilt; a missing key, 0 and 2 all lead to buttons.
INSTANTIATE_TEST_SUITE_P(Store, FirstFrame,
                         testing::Values(StoredMode{"Absent", std::nullopt, false},
                                         StoredMode{"Tilt", 1, true}, StoredMode{"Buttons", 0, false},
                                         StoredMode{"AnythingElse", 2, false}),
                         [](const testing::TestParamInfo<StoredMode>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(TouchPanel, SwitchingTheSteeringModeStoresIt) {
    loadTrack();
    panel()->switchToTilt();
    EXPECT_TRUE(CarTouchPanel::tiltSteering);
    // The default of -1 tells a missing key apart from a stored mode.
    EXPECT_EQ(PlayerPrefs::GetInt("Controls", -1), 1);
    panel()->switchToButtons();
    EXPECT_FALSE(CarTouchPanel::tiltSteering);
    EXPECT_TRUE(PlayerPrefs::HasKey("Controls"));
    // Here the default is 1, so a missing key would fail as well.
    EXPECT_NE(PlayerPrefs::GetInt("Controls", 1), 1);
    panel()->switchToTilt();
    panel()->switchToTilt();
    EXPECT_EQ(PlayerPrefs::GetInt("Controls", -1), 1) << "switching twice to the same mode keeps it";
}

TEST_F(TouchPanel, TheGasButtonDrivesTheCar) {
    loadTrack();
    spawnCar(1);
    hold(kGas, 100);
    EXPECT_GT(car->speedKmh(), 25.0f);
    EXPECT_EQ(car->lastInput().throttle, 1.0f);
    letGo();
    EXPECT_EQ(car->lastInput().throttle, 0.0f);
}

TEST_F(TouchPanel, ButtonSteeringUsesTheButtonsAndTiltSteeringTheAccelerometer) {
    loadTrack();
    spawnCar(1);
    engine::WheelCollider* front = car->wheels()[0]->collider();
    Input::setAcceleration({0.6f, 0.0f, -0.8f}); // tilted right
    panel()->switchToButtons();
    step(10);
    EXPECT_EQ(panel()->steer(), 0.0f) << "tilt is ignored with button steering";
    // steer() is at full lock while the button is held, but the wheel angle is checked only after
    // 30 frames, 0.6 s.
    hold(kLeft, 30);
    EXPECT_EQ(panel()->steer(), -1.0f);
    EXPECT_LT(front->steerAngle(), -10.0f);
    letGo();

    panel()->switchToTilt();
    EXPECT_FALSE(panel()->leftButton->gameObject()->activeInHierarchy());
    step(30);
    EXPECT_GT(panel()->steer(), 0.5f);
    EXPECT_GT(front->steerAngle(), 10.0f);
    Input::setAcceleration({0.02f, 0.0f, -1.0f}); // within the dead zone
    // No step comes in between: steer() has to follow the accelerometer at the moment it is
    // called.
    EXPECT_EQ(panel()->steer(), 0.0f);
}

} // namespace
} // namespace vehicle::test
