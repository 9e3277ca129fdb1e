/*
 * Checks where rects end up on screen, in pixels, for given anchors, pivots, offsets, scale and
 * rotation. The tests build small trees under a canvas with the fixture's makeRect, change layout
 * fields or the screen size, and read the result back through world corners, screenRect or the
 * canvas scale factor. Nothing is stepped in between, so the getters must reflect the latest
 * values. Expected numbers rest on a reference screen of 800x600, whose centre is (400, 300).
 */
#include <gtest/gtest.h>

#include <ostream>

#include "tests/engine/ui/UiFixture.h"

namespace engine::test {
namespace {

class RectLayout : public UiFixture {};

// Compares x and y and leaves z out; the tolerance of a thousandth of a pixel absorbs rounding
// from scaling and rotation.
void expectNear(Vector3 a, Vector2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

struct ScreenCase {
    int width, height;
};

// GoogleTest finds this by argument type and uses it to show the parameter as 1280x720 instead of
// raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CornerAnchoring : public RectLayout, public ::testing::WithParamInterface<ScreenCase> {};

// A 100x50 badge in the top-right corner, 10 units in from both edges, stays in that corner on any
// screen: its top-right corner is 10 canvas units (scaled to pixels) from the screen's.
TEST_P(CornerAnchoring, StaysInItsCornerWhenTheScreenChanges) {
    Canvas* canvas = makeCanvas();
    RectTransform* badge = makeRect(canvas->gameObject(), "Badge", {-10, -10}, {100, 50});
    badge->anchorMin = badge->anchorMax = {1, 1};
    badge->pivot = {1, 1};
    RectTransform* footer = makeRect(canvas->gameObject(), "Footer", {10, 10}, {200, 40});
    footer->anchorMin = footer->anchorMax = {0, 0};
    footer->pivot = {0, 0};

    const auto [w, h] = GetParam();
    // The screen changes after the rects were set up, so scale and corners have to follow the
    // current size.
    Input::setScreenSize(w, h);
    const float s = canvas->effectiveScaleFactor();
    // Averaging the logarithms gives the geometric mean of both ratios. For 1280x720 they are 1.6
    // and 1.2, so the scale is the square root of 1.92, about 1.386.
    const float expected = std::exp2((std::log2(w / 800.0f) + std::log2(h / 600.0f)) * 0.5f);
    EXPECT_NEAR(s, expected, 1e-5f);

    auto c = badge->GetWorldCorners();
    expectNear(c[2], {w - 10 * s, h - 10 * s}, "badge top-right");
    // Corner 0 is the bottom left and corner 2 the top right. The distances are margin plus size,
    // 10 + 100 and 10 + 50, in canvas units times the scale.
    expectNear(c[0], {w - 110 * s, h - 60 * s}, "badge bottom-left");
    auto f = footer->GetWorldCorners();
    expectNear(f[0], {10 * s, 10 * s}, "footer bottom-left");
    expectNear(f[2], {210 * s, 50 * s}, "footer top-right");
}

INSTANTIATE_TEST_SUITE_P(Screens, CornerAnchoring,
                         ::testing::Values(ScreenCase{800, 600}, ScreenCase{1280, 720},
                                           ScreenCase{1920, 1080}, ScreenCase{640, 1136},
                                           ScreenCase{2400, 1080}));

TEST_F(RectLayout, MatchingWidthOrHeightPicksWhichSideTheLayoutFollows) {
    Canvas* canvas = makeCanvas();
    Input::setScreenSize(1600, 600); // twice as wide, as high
    // At 0 the width alone decides, 1600 / 800 = 2; at 1 the height alone, 600 / 600 = 1. Halfway
    // is the geometric mean, the square root of 2, not 1.5.
    canvas->matchWidthOrHeight = 0.0f;
    EXPECT_FLOAT_EQ(canvas->effectiveScaleFactor(), 2.0f);
    canvas->matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas->effectiveScaleFactor(), 1.0f);
    canvas->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(canvas->effectiveScaleFactor(), std::sqrt(2.0f), 1e-5f);
    // In this mode the screen size and the match value no longer matter, and scaleFactor is
    // returned as set.
    canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(canvas->effectiveScaleFactor(), 1.5f);
}

TEST_F(RectLayout, StretchedRectsFollowTheirParentWithOffsets) {
    Canvas* canvas = makeCanvas();
    RectTransform* panel = makeRect(canvas->gameObject(), "Panel", {0, 0}, {400, 300});
    RectTransform* inset = makeRect(panel->gameObject(), "Inset", {0, 0}, {0, 0});
    inset->anchorMin = {0, 0};
    inset->anchorMax = {1, 1};
    // With anchors on the parent's corners, offsets are distances from its edges, negative ones
    // pointing inwards at the top and right: 200 + 10, 150 + 20, 600 - 30 and 450 - 40.
    inset->setOffsetMin({10, 20});
    inset->setOffsetMax({-30, -40});
    EXPECT_EQ(inset->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(inset->offsetMax(), Vector2(-30, -40));
    Rect r = inset->screenRect();
    // The panel spans (200, 150)-(600, 450) on the 800x600 screen.
    EXPECT_FLOAT_EQ(r.x, 210);
    EXPECT_FLOAT_EQ(r.y, 170);
    EXPECT_FLOAT_EQ(r.x + r.width, 570);
    EXPECT_FLOAT_EQ(r.y + r.height, 410);
}

TEST_F(RectLayout, ScaleAndRotationComeFromTheTransformAboutThePivot) {
    Canvas* canvas = makeCanvas();
    RectTransform* needle = makeRect(canvas->gameObject(), "Needle", {0, 0}, {100, 20});
    needle->pivot = {0, 0.5f}; // turns about its left end
    needle->transform()->setLocalEulerAngles({0, 0, 90});
    auto c = needle->GetWorldCorners();
    // Pointing up from the centre: the far end is 100 units above it.
    expectNear(c[2], {390, 400}, "top-right corner after a quarter turn");
    // Relative to the pivot the corner is (0, -10), which a quarter turn carries to (10, 0). The
    // top right, (100, 10), goes to (-10, 100) in the same way.
    expectNear(c[0], {410, 300}, "bottom-left corner after a quarter turn");
    needle->transform()->setLocalEulerAngles({0, 0, 0});
    needle->transform()->setLocalScale({2, 1, 1});
    EXPECT_NEAR(needle->screenRect().width, 200, 1e-3f);
    // Doubling the width about the left end gives x from 400 to 600, so 590 is inside and 390,
    // left of the pivot, is not.
    EXPECT_TRUE(needle->containsScreenPoint({590, 300}));
    EXPECT_FALSE(needle->containsScreenPoint({390, 300}));
}

TEST_F(RectLayout, PlainTransformsInBetweenPassTheirParentsFrameThrough) {
    Canvas* canvas = makeCanvas();
    RectTransform* panel = makeRect(canvas->gameObject(), "Panel", {100, 0}, {200, 200});
    GameObject* group = make("Group");
    // Group has no RectTransform. The child must take its anchors from the panel, centred at x =
    // 500 and 200 wide, hence 400 as its left edge.
    group->transform()->setParent(panel->transform(), false);
    RectTransform* child = makeRect(group, "Child", {0, 0}, {0, 0});
    child->anchorMin = {0, 0};
    child->anchorMax = {1, 1};
    Rect r = child->screenRect();
    EXPECT_FLOAT_EQ(r.x, 400);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_EQ(child->canvas(), canvas);
}

} // namespace
} // namespace engine::test
