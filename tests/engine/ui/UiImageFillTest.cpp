#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

#include "engine/ui/UiImage.h"

namespace engine::test {
namespace {

using Method = UiImage::FillMethod;

float area(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) * 0.5f;
}

Vector2 centroid(const std::vector<Vector2>& p) {
    // Area-weighted centroid of the fan's triangles.
    Vector2 c;
    float total = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        float a =
            std::fabs((p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i + 1].x - p[0].x) * (p[i].y - p[0].y)) *
            0.5f;
        c += (p[0] + p[i] + p[i + 1]) * (a / 3.0f);
        total += a;
    }
    return total > 0 ? c / total : c;
}

const Rect kRect{-50, -25, 100, 50}; // a wide gauge, centred on its pivot

struct AmountCase {
    Method method;
    int origin;
    bool clockwise;
    float amount;
};

// Signed angle (degrees, counter-clockwise positive) swept by the fan's rays around its centre.
float sweptAngle(const std::vector<Vector2>& p) {
    float total = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        Vector2 a = p[i] - p[0], b = p[i + 1] - p[0];
        total += std::atan2(a.x * b.y - a.y * b.x, Vector2::dot(a, b)) * Mathf::Rad2Deg;
    }
    return total;
}

bool onBorder(Vector2 v, const Rect& r) {
    const float e = 1e-3f;
    bool inside = v.x >= r.x - e && v.x <= r.x + r.width + e && v.y >= r.y - e && v.y <= r.y + r.height + e;
    bool edge = std::fabs(v.x - r.x) < e || std::fabs(v.x - r.x - r.width) < e || std::fabs(v.y - r.y) < e ||
                std::fabs(v.y - r.y - r.height) < e;
    return inside && edge;
}

void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << "method " << static_cast<int>(c.method) << " origin " << c.origin
        << (c.clockwise ? " cw " : " ccw ") << c.amount;
}

class FillAmount : public ::testing::TestWithParam<AmountCase> {};

// Straight fills cover that share of the area; radial fills turn that share of their range (a full
// turn, a half or a quarter), clockwise as a negative angle, with every outer point on the border.
TEST_P(FillAmount, CoversTheAmount) {
    const auto c = GetParam();
    auto poly = UiImage::fillPolygon(kRect, c.method, c.amount, c.origin, c.clockwise);
    ASSERT_GE(poly.size(), 3u);
    if (c.method == Method::Horizontal || c.method == Method::Vertical) {
        EXPECT_NEAR(area(poly), c.amount * 5000.0f, 1e-2f);
        return;
    }
    const float range =
        c.method == Method::Radial90 ? 90.0f : (c.method == Method::Radial180 ? 180.0f : 360.0f);
    EXPECT_NEAR(sweptAngle(poly), (c.clockwise ? -1.0f : 1.0f) * c.amount * range, 0.05f);
    for (size_t i = 1; i < poly.size(); ++i)
        EXPECT_TRUE(onBorder(poly[i], kRect)) << poly[i].x << ", " << poly[i].y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillAmount,
    ::testing::Values(
        AmountCase{Method::Radial360, 0, true, 0.1f}, AmountCase{Method::Radial360, 0, true, 0.25f},
        AmountCase{Method::Radial360, 1, false, 0.6f}, AmountCase{Method::Radial360, 2, true, 0.875f},
        AmountCase{Method::Radial360, 3, false, 0.999f}, AmountCase{Method::Horizontal, 0, true, 0.3f},
        AmountCase{Method::Horizontal, 1, true, 0.7f}, AmountCase{Method::Vertical, 1, true, 0.45f},
        AmountCase{Method::Radial90, 0, true, 0.5f}, AmountCase{Method::Radial90, 2, false, 0.2f},
        AmountCase{Method::Radial90, 3, true, 0.9f}, AmountCase{Method::Radial180, 0, true, 0.75f},
        AmountCase{Method::Radial180, 3, false, 0.4f}, AmountCase{Method::Radial180, 1, true, 0.5f}));

struct WhereCase {
    Method method;
    int origin;
    bool clockwise;
    float amount;
    Vector2 side; // signs of the filled part's centroid (0: on the axis)
};

void PrintTo(const WhereCase& c, std::ostream* os) {
    *os << "method " << static_cast<int>(c.method) << " origin " << c.origin
        << (c.clockwise ? " cw " : " ccw ") << c.amount;
}

class FillPlacement : public ::testing::TestWithParam<WhereCase> {};

// Which part fills first: the centroid of the filled polygon lies on the expected side.
TEST_P(FillPlacement, StartsAtTheOriginAndTurnsTheRightWay) {
    const auto c = GetParam();
    Vector2 m = centroid(UiImage::fillPolygon(kRect, c.method, c.amount, c.origin, c.clockwise));
    auto sideOf = [](float v) { return std::fabs(v) < 0.5f ? 0.0f : (v > 0 ? 1.0f : -1.0f); };
    EXPECT_EQ(sideOf(m.x), c.side.x) << m.x;
    EXPECT_EQ(sideOf(m.y), c.side.y) << m.y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillPlacement,
    ::testing::Values(
        // Radial360 from the bottom: clockwise goes to the left first, counter-clockwise to the right.
        WhereCase{Method::Radial360, 0, true, 0.25f, {-1, -1}},
        WhereCase{Method::Radial360, 0, false, 0.25f, {1, -1}},
        // From the top, clockwise heads right; half a turn fills the right half.
        WhereCase{Method::Radial360, 2, true, 0.25f, {1, 1}},
        WhereCase{Method::Radial360, 2, true, 0.5f, {1, 0}},
        WhereCase{Method::Radial360, 1, true, 0.5f, {0, -1}},
        WhereCase{Method::Radial360, 3, true, 0.5f, {0, 1}},
        WhereCase{Method::Horizontal, 0, true, 0.5f, {-1, 0}},
        WhereCase{Method::Horizontal, 1, true, 0.5f, {1, 0}},
        WhereCase{Method::Vertical, 0, true, 0.5f, {0, -1}},
        WhereCase{Method::Vertical, 1, true, 0.5f, {0, 1}},
        // Radial180 about the bottom edge: clockwise starts on the left.
        WhereCase{Method::Radial180, 0, true, 0.3f, {-1, -1}},
        WhereCase{Method::Radial180, 0, false, 0.3f, {1, -1}},
        // Radial90 about the bottom-left corner: clockwise starts along the left edge (upwards).
        WhereCase{Method::Radial90, 0, true, 0.2f, {-1, 1}},
        WhereCase{Method::Radial90, 0, false, 0.2f, {1, -1}}));

TEST(ImageFill, FullAndOutOfRangeAmountsAreClamped) {
    auto full = UiImage::fillPolygon(kRect, Method::Radial360, 3.0f, 0, true);
    EXPECT_NEAR(area(full), 5000.0f, 1e-2f);
    EXPECT_TRUE(UiImage::fillPolygon(kRect, Method::Radial360, -1.0f, 0, true).empty());
    EXPECT_TRUE(UiImage::fillPolygon({0, 0, 0, 10}, Method::Horizontal, 0.5f, 0, true).empty());
}

} // namespace
} // namespace engine::test
