/*
 * Checks the car camera's three views: how they are switched, what the game is told, and where
 * each one places the camera. The fixture records every view-changed hook call, loads the track,
 * takes the camera from it and spawns a car for it to follow. The tests then switch views by
 * direct calls or by simulated input, and read the recorded calls, the view flags and the camera's
 * transform. Input and following take effect only when the world is stepped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "packages/vehicle/CarCamera.h"
#include "tests/packages/vehicle/VehicleFixture.h"

namespace vehicle::test {
namespace {

class CameraViews : public VehicleFixture {
protected:
    void SetUp() override {
        VehicleFixture::SetUp();
        // The hook is set before the track is loaded, because the camera enters its first view
        // during set-up and that call would otherwise be missed.
        VehicleHooks::setCameraViewChanged([this](GameObject& go, CameraView v) {
            calls.push_back({&go, v});
        });
        loadTrack();
        cam = world->findObjectOfType<CarCamera>();
        ASSERT_NE(cam, nullptr);
        spawnCar(1);
    }
    // Press and release each get a frame of their own, so a second click is seen as a new press
    // and not as the button still being held.
    void click(Vector2 p) {
        Input::setMousePosition(p);
        Input::setMouseButton(0, true);
        step();
        Input::setMouseButton(0, false);
        step();
    }
    struct Call {
        GameObject* object;
        CameraView view;
    };
    std::vector<Call> calls;
    CarCamera* cam = nullptr;
};

TEST_F(CameraViews, EnteringEachViewTellsTheGameWithTheCameraObject) {
    GameObject* cameraObject = cam->getComponent<Camera>()->gameObject();
    ASSERT_FALSE(calls.empty()) << "the first view is entered on the first frame";
    EXPECT_EQ(calls.back().view, CameraView::ThirdPerson);
    // Drops the call made on entering the first view, so exactly the three switches below are
    // counted. Each of them goes to a view other than the current one.
    calls.clear();

    cam->switchToTopDown();
    cam->switchToThirdPerson();
    cam->switchToFirstPerson();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].view, CameraView::TopDown);
    EXPECT_EQ(calls[1].view, CameraView::ThirdPerson);
    EXPECT_EQ(calls[2].view, CameraView::FirstPerson);
    for (const Call& c : calls)
        EXPECT_EQ(c.object, cameraObject);
    EXPECT_TRUE(cam->isFirstPerson());
}

TEST_F(CameraViews, TheSwitchButtonAndTheKeyCycleTheViews) {
    ASSERT_TRUE(cam->isThirdPerson());
    // On the 1280 by 720 screen this is (1210, 660). The button is at the top, so mouse y counts
    // upwards from the bottom edge.
    click({1280 - 70, 720 - 60}); // the track's view button, top right
    EXPECT_TRUE(cam->isTopDown());
    click({1280 - 70, 720 - 60});
    EXPECT_TRUE(cam->isFirstPerson());
    Input::setKey(KeyCode::C, true);
    step();
    Input::setKey(KeyCode::C, false);
    step();
    EXPECT_TRUE(cam->isThirdPerson());
}

TEST_F(CameraViews, EachViewFollowsTheTargetFromItsPlace) {
    driveUpTo(70);
    step(50);
    Transform* carT = car->transform();
    Transform* camT = cam->transform();
    // Third person: behind and above, looking at the car.
    const Vector3 offset = carT->position() - camT->position();
    // The offset runs from the camera to the car, so a positive dot product with the car's forward
    // means the camera is behind it, here by more than 3 m.
    EXPECT_GT(Vector3::dot(offset, carT->forward()), 3.0f);
    EXPECT_LT(offset.magnitude(), 12.0f);
    EXPECT_GT(camT->position().y, carT->position().y + 1.0f);
    // A dot product above 0.9 keeps the car within about 26 degrees of the view's centre.
    EXPECT_GT(Vector3::dot(camT->forward(), offset.normalized()), 0.9f);

    cam->switchToTopDown();
    step(30);
    EXPECT_NEAR(camT->position().y - carT->position().y, cam->topDownHeight, 1.0f);
    EXPECT_LT(camT->forward().y, -0.99f);
    const Vector3 flat = camT->position() - carT->position();
    EXPECT_LT(Vector2(flat.x, flat.z).magnitude(), 15.0f) << "over the car, leading it a little";

    cam->switchToFirstPerson();
    // A single frame is enough here: this view must sit on the car's anchor at once, without
    // easing towards it.
    step();
    Transform* anchor = carT->find("Chassis/InteriorCamera");
    ASSERT_NE(anchor, nullptr);
    EXPECT_LT(Vector3::distance(camT->position(), anchor->position()), 1e-3f);
    EXPECT_GT(Vector3::dot(camT->forward(), carT->forward()), 0.99f);
}

TEST_F(CameraViews, ANewTargetIsFollowedAtOnce) {
    GameObject* other = make("Other");
    other->transform()->setPosition({100, 0, 100});
    cam->setTarget(other->transform());
    step();
    EXPECT_LT(Vector3::distance(cam->transform()->position(), other->transform()->position()), 8.0f);
}

} // namespace
} // namespace vehicle::test
