/*
 * Checks how a camera maps between world, viewport and screen space, and how the main camera is
 * picked. The mapping tests place a camera, project points or rays, and compare with positions
 * worked out by hand or from the camera's transform. They assume a 320x240 screen whose centre is
 * (160, 120), with x growing to the right and y upwards. The pose tests repeat the same checks for
 * perspective and orthographic cameras.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// One camera placement; euler is in degrees, and the name doubles as the test's suffix.
struct Pose {
    const char* name;
    Vector3 position;
    Vector3 euler;
    bool orthographic;
    // Found by googletest through argument-dependent lookup, so failures show the name instead of
    // raw bytes.
    friend void PrintTo(const Pose& c, std::ostream* os) { *os << c.name; }
};

class CameraPose : public RenderFixture, public testing::WithParamInterface<Pose> {};

TEST_P(CameraPose, TheScreenCentreRayRunsAlongTheForwardAxis) {
    Camera* cam = makeCamera(GetParam().position, GetParam().euler);
    cam->orthographic = GetParam().orthographic;
    const Vector3 fwd = cam->transform()->forward();
    Ray r = cam->ScreenPointToRay({160, 120, 0});
    expectNear(r.direction, fwd, 1e-4f, "direction");
    // Rays start on the near plane, not at the camera's position, in both projections.
    expectNear(r.origin, GetParam().position + fwd * cam->nearClipPlane, 1e-3f, "origin on the near plane");
}

TEST_P(CameraPose, ScreenPointsAndRaysAgreeWithEachOther) {
    Camera* cam = makeCamera(GetParam().position, GetParam().euler);
    cam->orthographic = GetParam().orthographic;
    const Transform* t = cam->transform();
    // A point up and to the right of the centre, 12 m ahead.
    const Vector3 p = t->position() + t->forward() * 12 + t->right() * 1.5f + t->up() * 0.7f;
    // The offsets of 1.5 right and 0.7 up must land beyond the centre on both axes. The z of a
    // screen point is its depth along the forward axis, here 12, not the straight distance to the
    // camera.
    Vector3 s = cam->WorldToScreenPoint(p);
    EXPECT_GT(s.x, 160);
    EXPECT_GT(s.y, 120);
    EXPECT_NEAR(s.z, 12, 1e-3f);
    Ray r = cam->ScreenPointToRay(s);
    const Vector3 toP = p - r.origin;
    // Taking away the part of toP that runs along the ray leaves the perpendicular part, whose
    // length is the distance from the point to the ray. This needs a direction of unit length.
    const Vector3 off = toP - r.direction * Vector3::dot(toP, r.direction);
    EXPECT_LT(off.magnitude(), 1e-3f) << "the ray through the point's screen position passes through it";
    // The way back works because s.z still carries the depth.
    expectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, "screen to world");
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraPose,
                         testing::Values(Pose{"AtOriginPerspective", {0, 0, 0}, {0, 0, 0}, false},
                                         Pose{"TurnedAndRaisedPerspective", {5, 3, -2}, {20, 135, 0}, false},
                                         Pose{"RolledPerspective", {-1, 2, 7}, {-10, -60, 25}, false},
                                         Pose{"LookingDownOrthographic", {0, 30, 0}, {90, 0, 0}, true},
                                         Pose{"TurnedOrthographic", {4, 1, 4}, {15, 200, 0}, true}),
                         [](const testing::TestParamInfo<Pose>& i) { return std::string(i.param.name); });

TEST_F(RenderFixture, ScreenCornersMeetTheEdgesOfTheView) {
    Camera* cam = makeCamera({0, 0, 0});
    cam->fieldOfView = 90; // tan 45 = 1: the top edge is as high as it is far
    const float aspect = 320.0f / 240.0f;
    // At depth 10 the view reaches 10 up and 10 * 4/3 = 13.33 to the right, so this point is the
    // top right corner, (320, 240).
    Vector3 s = cam->WorldToScreenPoint({10 * aspect, 10, 10});
    EXPECT_NEAR(s.x, 320, 1e-2f);
    EXPECT_NEAR(s.y, 240, 1e-2f);
    Vector3 v = cam->WorldToViewportPoint({-10 * aspect, -10, 10});
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    // Viewport x 1 is the right edge and y 0.5 the middle; at depth 4 the edge lies at 4 * 4/3 =
    // 5.33.
    expectNear(cam->ViewportToWorldPoint({1, 0.5f, 4}), {4 * aspect, 0, 4}, 1e-4f, "right edge");
}

TEST_F(RenderFixture, ATargetTextureAndAViewportRectSetThePixelArea) {
    Camera* cam = makeCamera({0, 0, 0});
    cam->targetTexture = std::make_shared<RenderTexture>(64, 32);
    EXPECT_EQ(cam->pixelWidth(), 64);
    EXPECT_EQ(cam->pixelHeight(), 32);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // With the texture still set, the rect would be a share of its 64 pixels instead of the
    // screen's 320.
    cam->targetTexture = nullptr;
    cam->rect = Rect{0.5f, 0, 0.5f, 1}; // right half of the 320x240 screen
    EXPECT_EQ(cam->pixelWidth(), 160);
    // The rect covers x from 160 to 320, so its centre is 240. Screen points are measured from the
    // whole screen's corner, not from the rect's.
    Ray r = cam->ScreenPointToRay({240, 120, 0});
    expectNear(r.direction, {0, 0, 1}, 1e-4f, "centre of the right half");
}

TEST_F(RenderFixture, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Camera* other = makeCamera({0, 0, 0}, {}, "Minimap");
    // The tag decides, so a scene whose one camera is untagged has no main camera.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = makeCamera({0, 0, 0}, {}, "PlayerCamera");
    Camera* b = makeCamera({0, 0, 0}, {}, "CutsceneCamera");
    a->gameObject()->setTag("MainCamera");
    b->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    // An inactive object takes its camera out of the search just as disabling the camera does.
    b->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
    a->setEnabled(true);
    // The two are the minimap camera and a; b still sits on an inactive object.
    EXPECT_EQ(Camera::allCamerasCount(), 2);
}

} // namespace
} // namespace engine::test
