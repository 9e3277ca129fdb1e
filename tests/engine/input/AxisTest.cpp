/*
 * Checks how Input turns keys, gamepad sticks, pointer movement and overrides into axis values and
 * an accelerometer reading. A test typically feeds raw state through the setters, runs one or more
 * frames and then reads the result, because the frame is what turns new state into eased axes and
 * per-frame movement. Expected numbers for keys follow from 60 frames per second and an easing
 * speed of 3 units per second, so a held key moves its axis by 0.05 a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "tests/engine/input/InputReset.h"

namespace engine {
namespace {

using AxisTest = test::InputReset;
constexpr float kDt = 1.0f / 60.0f;

// ---- keyboard axes -----------------------------------------------------------------------------

struct KeyAxisCase {
    KeyCode key;
    const char* axis;
    float direction;
};

// InputReset already derives from testing::Test, so WithParamInterface adds the parameter alone;
// TestWithParam would bring in a second Test base.
class KeyAxis : public test::InputReset, public testing::WithParamInterface<KeyAxisCase> {};

TEST_P(KeyAxis, EasesAtThreeUnitsPerSecondAndReachesFullAfterAThirdOfASecond) {
    const auto c = GetParam();
    Input::setKey(c.key, true);
    // Frame i expects 0.05 * i: 0.5 at frame 10 and full at frame 20. The last ten frames check
    // that the value stays clamped, while the raw axis is full from the first frame.
    for (int i = 1; i <= 30; ++i) {
        frame(kDt);
        const float expected = c.direction * std::fmin(1.0f, 3.0f * i * kDt);
        ASSERT_NEAR(Input::GetAxis(c.axis), expected, 1e-4f) << "frame " << i;
        ASSERT_EQ(Input::GetAxisRaw(c.axis), c.direction) << "frame " << i;
    }
    EXPECT_EQ(Input::GetAxis(c.axis), c.direction); // exactly full, not 0.9999
}

// Cases are named after their key, so a key can be listed just once.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAxis,
                         testing::Values(KeyAxisCase{KeyCode::D, "Horizontal", 1.0f},
                                         KeyAxisCase{KeyCode::RightArrow, "Horizontal", 1.0f},
                                         KeyAxisCase{KeyCode::A, "Horizontal", -1.0f},
                                         KeyAxisCase{KeyCode::LeftArrow, "Horizontal", -1.0f},
                                         KeyAxisCase{KeyCode::W, "Vertical", 1.0f},
                                         KeyAxisCase{KeyCode::UpArrow, "Vertical", 1.0f},
                                         KeyAxisCase{KeyCode::S, "Vertical", -1.0f},
                                         KeyAxisCase{KeyCode::DownArrow, "Vertical", -1.0f}),
                         [](const auto& info) { return keyCodeName(info.param.key); });

TEST_F(AxisTest, ReversalSnapsThroughZeroInsteadOfEasingBack) {
    Input::setKey(KeyCode::D, true);
    frames(30);
    ASSERT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Input::setKey(KeyCode::D, false);
    Input::setKey(KeyCode::A, true);
    frame();
    // Easing back from 1.0 would give 0.95; the snap restarts at 0 and then moves one frame's 0.05
    // the other way.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -3.0f * kDt, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(AxisTest, ReleasedKeyFallsBackToRestAtThreeUnitsPerSecond) {
    Input::setKey(KeyCode::W, true);
    frames(30);
    Input::setKey(KeyCode::W, false);
    frames(10);
    // Ten frames take 10 / 60 * 3 = 0.5 off the full value, and ten more must end exactly on 0
    // without passing it.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-4f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    frames(10);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(AxisTest, OppositeKeysTogetherCancel) {
    // One letter key and one arrow key, so cancelling is checked across two different bindings of
    // the same axis.
    Input::setKey(KeyCode::A, true);
    Input::setKey(KeyCode::RightArrow, true);
    frames(10);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

// ---- gamepad -----------------------------------------------------------------------------------

struct StickCase {
    float stick;
    float axis; // with the default 0.19 dead zone
};

class GamepadAxis : public test::InputReset, public testing::WithParamInterface<StickCase> {};

// The table value applies to each stick component by itself. At 0.19 on both, the stick's length
// is about 0.27, yet both axes must read 0.
TEST_P(GamepadAxis, LeftStickDrivesBothAxesAtOnceOutsideTheDeadZone) {
    const auto c = GetParam();
    Input::setGamepadConnected(true);
    Input::setGamepadStick(0, {c.stick, -c.stick});
    frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.axis, 1e-5f);
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.axis, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), -c.axis, 1e-5f);
}

// What lies beyond the dead zone is stretched back to the full range: (0.595 - 0.19) / (1 - 0.19)
// = 0.5.
INSTANTIATE_TEST_SUITE_P(DeadZone, GamepadAxis,
                         testing::Values(StickCase{0.0f, 0.0f}, StickCase{0.1f, 0.0f}, StickCase{0.19f, 0.0f},
                                         StickCase{0.595f, 0.5f}, StickCase{-0.595f, -0.5f},
                                         StickCase{1.0f, 1.0f}, StickCase{-1.0f, -1.0f}),
                         [](const auto& info) {
                             // Test names cannot hold a sign or a point, so -0.595 becomes
                             // minus595. Rounding keeps a float product just under 595 from
                             // turning into 594.
                             const int pct = static_cast<int>(std::lround(info.param.stick * 1000));
                             return (pct < 0 ? "minus" : "plus") + std::to_string(std::abs(pct));
                         });

TEST_F(AxisTest, TheSourceFurtherFromRestWins) {
    Input::setGamepadConnected(true);
    Input::setGamepadStick(0, {-0.595f, 0.0f}); // -0.5 after the dead zone
    Input::setKey(KeyCode::D, true);
    frames(6); // keyboard eased to 0.3
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f); // the raw key is full already
    // After 36 frames in total the key has eased to 1.0 and outweighs the stick's 0.5.
    frames(30);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
}

TEST_F(AxisTest, DisconnectingTheGamepadCentresItsSticks) {
    Input::setGamepadConnected(true);
    Input::setGamepadStick(0, {1.0f, 1.0f});
    // The stick is not moved back by hand, so the disconnect itself must clear it.
    Input::setGamepadConnected(false);
    frame();
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

// ---- pointer axes ------------------------------------------------------------------------------

TEST_F(AxisTest, PointerAxesReportThisFrameMovementOnly) {
    Input::setMousePosition({100, 100});
    frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f) << "the first position is not a movement";
    Input::setMousePosition({110, 95});
    Input::addScroll(2.0f);
    frame();
    // Ten pixels give 1.0 and minus five give -0.5, a factor of 0.1 per pixel; the scroll of 2 is
    // scaled by 0.1 as well.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 1.0f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -0.5f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
    // With no new events, one more frame must clear the movement.
    frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

// ---- overrides and unknown names ---------------------------------------------------------------

TEST_F(AxisTest, OverridePinsAnAxisUntilReleasedWithNaN) {
    // An override skips easing: one frame is enough for 0.75 on both readings, and one frame after
    // the release the axis is back at 0.
    Input::setAxisOverride("Vertical", 0.75f);
    frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.75f);
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.75f);
    Input::setAxisOverride("Vertical", NAN);
    frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(AxisTest, UnknownAxisReadsZeroWithOneErrorLine) {
    // The capture has to exist before the first read, because the two reads together must log a
    // single line.
    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Nitro"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Nitro"), 0.0f);
    EXPECT_EQ(log.count("\"Nitro\" is not set up"), 1u);
}

// ---- accelerometer -----------------------------------------------------------------------------

TEST_F(AxisTest, DeviceLyingFlatReadsOneGDown) {
    frame();
    const Vector3 a = Input::acceleration();
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, -1.0f);
}

TEST_F(AxisTest, SteeringKeysTiltTheDeviceGraduallyAndKeepOneG) {
    Input::setKey(KeyCode::D, true);
    frames(10);
    Vector3 a = Input::acceleration();
    // Ten frames put x at 0.5, so y and z must make up the other 0.75 of the squared length.
    EXPECT_NEAR(a.x, 0.5f, 1e-4f);
    EXPECT_NEAR(a.x * a.x + a.y * a.y + a.z * a.z, 1.0f, 1e-5f);
    frames(30);
    a = Input::acceleration();
    EXPECT_NEAR(a.x, 1.0f, 1e-5f);
    // The tolerance is wider because near full tilt a tiny error in x grows: x short by 0.0000001
    // leaves a z of about 0.0004.
    EXPECT_NEAR(a.z, 0.0f, 1e-3f);
}

TEST_F(AxisTest, RightStickTiltsTheDeviceAndScriptsCanPinTheReading) {
    Input::setGamepadConnected(true);
    Input::setGamepadStick(1, {-1.0f, 0.0f});
    frame();
    EXPECT_NEAR(Input::acceleration().x, -1.0f, 1e-5f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f) << "the right stick does not steer the axes";

    Input::setAcceleration({0.25f, 0.0f, -0.9f});
    frame();
    EXPECT_EQ(Input::acceleration().x, 0.25f);
    // NaN gives up the pinned reading, and the stick, still held at -1, takes over again.
    Input::setAcceleration({NAN, NAN, NAN});
    frame();
    EXPECT_NEAR(Input::acceleration().x, -1.0f, 1e-5f);
}

} // namespace
} // namespace engine
