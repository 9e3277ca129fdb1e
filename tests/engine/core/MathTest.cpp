// The maths conventions game code leans on, and the seeded random generator.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine::test {
namespace {

// The tolerance applies to each axis on its own, not to the distance between the points. EXPECT
// rather than ASSERT lets one failing call report all three axes.
void expectNear(Vector3 got, Vector3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

struct RotateCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

class EulerRotates : public ::testing::TestWithParam<RotateCase> {};

TEST_P(EulerRotates, AsTheEngineConventionSays) {
    const auto& c = GetParam();
    // Compares where a vector lands instead of the quaternion's components, because q and its
    // negative are the same rotation.
    expectNear(Quaternion::euler(c.euler) * c.input, c.expected);
}

// Left-handed, y up, z forward; roll (z) is applied first, then pitch (x), then yaw (y).
INSTANTIATE_TEST_SUITE_P(Convention, EulerRotates,
                         ::testing::Values(RotateCase{{0, 90, 0}, Vector3::forward(), Vector3::right()},
                                           RotateCase{{90, 0, 0}, Vector3::forward(), Vector3::down()},
                                           RotateCase{{0, 0, 90}, Vector3::right(), Vector3::up()},
                                           RotateCase{{0, -90, 0}, Vector3::forward(), Vector3::left()},
                                           // pitch before yaw: nose down stays down whatever the yaw
                                           RotateCase{{90, 90, 0}, Vector3::forward(), Vector3::down()},
                                           // roll before yaw: up rolls to left, then yaws to forward
                                           RotateCase{{0, 90, 90}, Vector3::up(), Vector3::forward()}));

class EulerRoundTrip : public ::testing::TestWithParam<std::pair<Vector3, Vector3>> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
    auto [in, want] = GetParam();
    Vector3 got = Quaternion::euler(in).eulerAngles();
    expectNear(got, want, 0.02f);
    // Euler angles are not unique, so the read-back angles are turned into a rotation again and
    // measured against the input's. This is what shows {80, 180, 180} to be the same turn as {100,
    // 0, 0}.
    EXPECT_LT(Quaternion::angle(Quaternion::euler(got), Quaternion::euler(in)), 0.05f);
}

// Outputs are wrapped by whole turns: -30 + 360 = 330, and 725 - 720 = 5.
INSTANTIATE_TEST_SUITE_P(
    Table, EulerRoundTrip,
    ::testing::Values(std::pair{Vector3{0, 0, 0}, Vector3{0, 0, 0}},
                      std::pair{Vector3{10, 20, 30}, Vector3{10, 20, 30}},
                      std::pair{Vector3{-30, 200, 5}, Vector3{330, 200, 5}},
                      std::pair{Vector3{45, -45, -10}, Vector3{45, 315, 350}},
                      std::pair{Vector3{0, 725, 0}, Vector3{0, 5, 0}},
                      // pitch past 90 flips into the other branch: same rotation, other angles
                      std::pair{Vector3{100, 0, 0}, Vector3{80, 180, 180}},
                      // gimbal lock: yaw carries the turn
                      std::pair{Vector3{90, 30, 0}, Vector3{90, 30, 0}},
                      std::pair{Vector3{-90, 30, 0}, Vector3{270, 30, 0}}));

TEST(Quaternion, LookRotationFacesTheDirectionWithUpKeptUp) {
    expectNear(Quaternion::lookRotation(Vector3::right()) * Vector3::forward(), Vector3::right());
    EXPECT_NEAR(Quaternion::lookRotation({1, 0, 1}).eulerAngles().y, 45.0f, 1e-3f);
    Quaternion q = Quaternion::lookRotation({0, -1, 1});
    expectNear(q * Vector3::forward(), Vector3{0, -1, 1}.normalized());
    expectNear(q * Vector3::right(), Vector3::right()); // no roll
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
}

TEST(Quaternion, LookingStraightDownOrUpIsAPurePitch) {
    // A top-down camera: right stays right, up points forward.
    Quaternion down = Quaternion::lookRotation(Vector3::down());
    // The direction is parallel to world up here, so up cannot settle the roll; the expected right
    // axis pins down which of the possible rolls is returned.
    expectNear(down * Vector3::forward(), Vector3::down());
    expectNear(down * Vector3::right(), Vector3::right());
    expectNear(down.eulerAngles(), {90, 0, 0}, 0.02f);
    Quaternion up = Quaternion::lookRotation(Vector3::up());
    expectNear(up * Vector3::forward(), Vector3::up());
    expectNear(up * Vector3::right(), Vector3::right());
}

TEST(Quaternion, SlerpAndRotateTowardsTakeTheShortWay) {
    Quaternion a = Quaternion::euler(0, 350, 0), b = Quaternion::euler(0, 10, 0);
    EXPECT_NEAR(Quaternion::angle(a, b), 20.0f, 1e-2f);
    // Halfway along the 20 degree arc is yaw 0; the long way round, 340 degrees, would give 180.
    expectNear(Quaternion::slerp(a, b, 0.5f).eulerAngles(), {0, 0, 0}, 0.02f);
    Quaternion step = Quaternion::rotateTowards(a, b, 5.0f);
    EXPECT_NEAR(Quaternion::angle(a, step), 5.0f, 1e-2f);
    // A step of 90 exceeds the 20 degrees left, so it must stop at b instead of turning past it.
    EXPECT_NEAR(Quaternion::angle(Quaternion::rotateTowards(a, b, 90.0f), b), 0.0f, 1e-2f);
}

TEST(Mathf, SmoothDampReachesTheTargetWithoutOvershoot) {
    float x = 0.0f, v = 0.0f;
    float prev = x;
    for (int i = 0; i < 240; ++i) { // four seconds at 60 fps, smooth time 0.3 s
        // v is passed back in on each step, since smoothDamp keeps its speed there between calls;
        // resetting it inside the loop would restart the spring every frame.
        x = Mathf::smoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, prev) << "critically damped: never turns back";
        prev = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    Vector3 p{0, 0, 0}, pv{};
    for (int i = 0; i < 240; ++i) {
        p = Vector3::smoothDamp(p, {3, 0, -4}, pv, 0.3f, 1.0f / 60.0f);
        // Projects the remaining offset on the target direction: it starts at -9 - 16 = -25, rises
        // to 0 at the target and would turn positive beyond it. The 1e-6 allows for rounding.
        ASSERT_LE(Vector3::dot(p - Vector3{3, 0, -4}, Vector3{3, 0, -4}), 1e-6f) << "never past the target";
    }
    expectNear(p, {3, 0, -4}, 1e-3f);
}

TEST(Mathf, SmoothDampRespectsMaxSpeed) {
    float x = 0.0f, v = 0.0f;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 120; ++i) {
        float before = x;
        x = Mathf::smoothDamp(x, 100.0f, v, 0.5f, dt, 4.0f);
        // Speed is measured from the distance actually moved, not read from v, with 1% slack: at
        // most 4.04 units per second.
        EXPECT_LE((x - before) / dt, 4.0f * 1.01f) << "step " << i;
    }
    // Two seconds, most of them at the limit (the spring needs a moment to get up to speed).
    EXPECT_LE(x, 8.0f);
    // Two seconds at 4 units per second cover 8 units, so this bound leaves 1.5 units for the
    // run-up.
    EXPECT_GT(x, 6.5f);

    Vector3 p{}, pv{};
    for (int i = 0; i < 120; ++i) {
        Vector3 before = p;
        p = Vector3::smoothDamp(p, {100, 0, 0}, pv, 0.5f, dt, 4.0f);
        EXPECT_LE((p - before).magnitude() / dt, 4.0f * 1.01f);
    }
}

struct AngleCase {
    float current, target, delta;
};

class DeltaAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(DeltaAngle, IsTheShortestSignedTurn) {
    const auto& c = GetParam();
    EXPECT_NEAR(Mathf::deltaAngle(c.current, c.target), c.delta, 1e-4f);
}

// The difference is reduced by whole turns: 350 - 10 = 340 becomes -20, and 90 - 720 = -630
// becomes 90. An exact half turn comes out as +180, as the rows from 0 to 540 and from -90 to 90
// show.
INSTANTIATE_TEST_SUITE_P(AcrossWrap, DeltaAngle,
                         ::testing::Values(AngleCase{10, 350, -20}, AngleCase{350, 10, 20},
                                           AngleCase{170, -170, 20}, AngleCase{-170, 170, -20},
                                           AngleCase{0, 180, 180}, AngleCase{0, 540, 180},
                                           AngleCase{720, 90, 90}, AngleCase{-90, 90, 180},
                                           AngleCase{45, 45, 0}));

TEST(Mathf, AngleHelpersWrap) {
    EXPECT_NEAR(Mathf::moveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // The result is not wrapped: 350 + 20 * 0.5 gives 360, not 0.
    EXPECT_NEAR(Mathf::lerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    float v = 0.0f;
    float a = 350.0f;
    for (int i = 0; i < 300; ++i)
        a = Mathf::smoothDampAngle(a, 10.0f, v, 0.2f, 1.0f / 60.0f);
    // a keeps counting up past 360 and ends near 370, so it is compared with 10 through
    // deltaAngle. Staying above 350 then rules out the long way down.
    EXPECT_NEAR(Mathf::deltaAngle(a, 10.0f), 0.0f, 1e-2f) << "goes the short way through 0";
    EXPECT_GT(a, 350.0f);
}

TEST(Random, AFixedSeedRepeats) {
    // The generator's state is shared by the static calls, so draw reseeds first; the two calls in
    // one comparison therefore give the same result whichever runs first.
    auto draw = [](uint32_t seed) {
        Random::initState(seed);
        std::vector<float> out;
        for (int i = 0; i < 16; ++i)
            out.push_back(Random::value());
        out.push_back(static_cast<float>(Random::range(0, 1000)));
        out.push_back(Random::range(-5.0f, 5.0f));
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(Random, RangesStayInBounds) {
    Random::initState(7);
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper bound, so 4 must not come up; the float range may
        // return 3.0 itself.
        int n = Random::range(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LT(n, 4);
        float f = Random::range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-4f);
    }
    EXPECT_EQ(Random::range(5, 5), 5) << "an empty range gives its minimum";
    // The span here is 2^32 - 1, which does not fit in a signed 32-bit int, so the width must not
    // be computed as one.
    int n = Random::range(INT32_MIN, INT32_MAX);
    EXPECT_LT(n, INT32_MAX);
}

} // namespace
} // namespace engine::test
