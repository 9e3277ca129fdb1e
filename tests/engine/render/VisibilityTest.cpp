/*
 * Checks which renderers count as visible after a frame, without drawing to a window. Each test
 * places objects around the fixture's camera, calls step() and reads isVisible(); after a change,
 * another step() is needed before the answer follows. A table covers the frustum, the layer mask
 * and the per-layer distance, and the other tests cover several cameras, disabled parts, spherical
 * distance, sprites and orthographic views.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

// One perspective camera at the origin looking along +z (60 degrees, far plane 100 m) that skips
// layer 9 and culls layer 10 beyond 20 m.
class VisibilityTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        cam = makeCamera({0, 0, 0});
        cam->farClipPlane = 100;
        // Sets every bit except bit 9.
        cam->cullingMask = ~(1 << 9);
        cam->layerCullDistances[10] = 20;
        createRenderer(*world, true, 320, 240);
    }
    Camera* cam = nullptr;
};

struct Placement {
    const char* name;
    Vector3 position;
    int layer;
    bool visible;
    friend void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }
};

class VisibilityTable : public VisibilityTest, public testing::WithParamInterface<Placement> {};

TEST_P(VisibilityTable, IsVisibleFollowsFrustumMaskAndLayerDistance) {
    MeshRenderer* r = makeCube(GetParam().position, Color::red(), GetParam().layer);
    step();
    EXPECT_EQ(r->isVisible(), GetParam().visible);
}

// The cubes are 1 m wide and their boxes are tested, not their centres. With the far plane at 100,
// a centre at 101 starts at 100.5 and is out, while 100.4 starts at 99.9 and is in. At 10 m the
// view reaches 10 * tan(30) * 4 / 3 = 7.7 m to each side. The nearest case spans z from -0.4 to
// 0.6, so part of it lies in front of the camera.
INSTANTIATE_TEST_SUITE_P(
    Renderers, VisibilityTable,
    testing::Values(Placement{"Inside", {0, 0, 10}, 0, true},
                    Placement{"BehindTheCamera", {0, 0, -10}, 0, false},
                    Placement{"LeftOfTheView", {-30, 0, 10}, 0, false},
                    Placement{"OverlappingTheLeftEdge", {-7.6f, 0, 10}, 0, true}, // box edge just inside
                    Placement{"BeyondTheFarPlane", {0, 0, 101}, 0, false},
                    Placement{"StraddlingTheFarPlane", {0, 0, 100.4f}, 0, true},
                    Placement{"MaskedLayer", {0, 0, 10}, 9, false},
                    Placement{"WithinTheLayerDistance", {0, 0, 15}, 10, true},
                    Placement{"BeyondTheLayerDistance", {0, 0, 25}, 10, false},
                    Placement{"OtherLayersKeepTheFarPlane", {0, 0, 25}, 11, true},
                    Placement{"NearerThanTheNearPlaneButOverlappingIt", {0, 0, 0.1f}, 0, true}),
    [](const testing::TestParamInfo<Placement>& i) { return std::string(i.param.name); });

TEST_F(VisibilityTest, AnyEnabledCameraCountsAndDisabledOnesDoNot) {
    MeshRenderer* behind = makeCube({0, 0, -10});
    // Turned by 180 degrees, this camera looks along -z and is the only one with the cube in view.
    Camera* back = makeCamera({0, 0, 0}, {0, 180, 0}, "BackCamera");
    step();
    EXPECT_TRUE(behind->isVisible());
    back->setEnabled(false);
    step();
    EXPECT_FALSE(behind->isVisible());
}

TEST_F(VisibilityTest, ADisabledRendererOrAnObjectWithoutAMeshIsNotVisible) {
    MeshRenderer* r = makeCube({0, 0, 10});
    step();
    ASSERT_TRUE(r->isVisible());
    r->setEnabled(false);
    step();
    EXPECT_FALSE(r->isVisible());
    // Enabled again first, so the missing mesh alone explains the next result.
    r->setEnabled(true);
    r->getComponent<MeshFilter>()->sharedMesh = nullptr;
    step();
    EXPECT_FALSE(r->isVisible());
}

TEST_F(VisibilityTest, SphericalLayerDistanceMeasuresFromTheCamera) {
    // Nearest corner 18.5 m ahead and 8.5 m to the side: inside 20 m along the view axis, 20.4 m
    // away in a straight line.
    MeshRenderer* r = makeCube({9, 0, 19}, Color::red(), 10);
    step();
    EXPECT_TRUE(r->isVisible());
    // Only the way of measuring changes. The cube stays well inside the frustum, which reaches
    // about 14.6 m to each side at 19 m.
    cam->layerCullSpherical = true;
    step();
    EXPECT_FALSE(r->isVisible());
}

TEST_F(VisibilityTest, SpritesAndMovingObjectsAreTestedEveryFrame) {
    GameObject* go = make("Sign");
    auto* s = go->addComponent<SpriteRenderer>();
    auto tex = std::make_shared<Texture2D>(100, 100);
    s->sprite = Sprite::create(tex); // 1 x 1 m at 100 pixels per unit
    go->transform()->setPosition({0, 0, 5});
    step();
    EXPECT_TRUE(s->isVisible());
    // At 5 m the view reaches only about 2.9 m up, so 50 m is far outside it.
    go->transform()->setPosition({0, 50, 5});
    step();
    EXPECT_FALSE(s->isVisible());
}

TEST_F(VisibilityTest, OrthographicCamerasSeeABoxOfTheirSize) {
    cam->orthographic = true;
    cam->orthographicSize = 2; // 4 m tall, 5.33 m wide at 320x240
    // Half the width is 2 * 4 / 3 = 2.67 m. This cube starts at x = 2 and so overlaps the view,
    // while the other starts at y = 2.5, above the half height of 2.
    MeshRenderer* inside = makeCube({2.5f, 0, 50});
    MeshRenderer* outside = makeCube({0, 3, 50});
    step();
    EXPECT_TRUE(inside->isVisible());
    EXPECT_FALSE(outside->isVisible());
}

} // namespace
} // namespace engine::test
