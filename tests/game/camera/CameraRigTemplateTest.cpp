// The camera rig template the maps take: its buttons switch and swing the view, its limiter and
// sky are wired to its own camera.

#include <string>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/camera/LimitRenderDistance.h"
#include "game/camera/RealSky.h"
#include "packages/vehicle/CameraView.h"
#include "tests/game/camera/CameraRigFixture.h"

namespace game::test {
namespace {

class RigTemplate : public CameraRigFixture {
protected:
    void SetUp() override {
        CameraRigFixture::SetUp();
        engine::registerUiTypes();
        engine::Resources::setSearchPaths({CAMERA_CONTENT_DIR});
        car = make("Car");
        car->transform()->setPosition({20, 0, 10});
        root = engine::Resources::instantiate("camerarig");
        ASSERT_NE(root, nullptr);
        cameraObject = root->transform()->find("MainCamera")->gameObject();
        rig = cameraObject->getComponent<CameraMove>();
        camera = cameraObject->getComponent<engine::Camera>();
        ASSERT_NE(rig, nullptr);
        ASSERT_NE(camera, nullptr);
        rig->myAircraft = car->transform();
    }
    void TearDown() override {
        engine::Resources::setSearchPaths({});
        CameraRigFixture::TearDown();
    }
    void click(const std::string& button) {
        engine::Transform* t = root->transform()->find("CameraButtons/" + button);
        ASSERT_NE(t, nullptr) << button;
        auto* b = t->gameObject()->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << button;
        b->onPointerClick();
    }
    engine::GameObject* root = nullptr;
};

TEST_F(RigTemplate, ButtonsSwitchAndSwingTheView) {
    step(1);
    EXPECT_EQ(engine::Camera::main(), camera);
    click("ViewInterior");
    EXPECT_EQ(rig->ModeAngle, 1);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
    click("ViewFree");
    EXPECT_EQ(rig->ModeAngle, 2);
    step(1);
    EXPECT_EQ(cameraObject->transform()->position(), rig->cameraFreePos);
    click("ViewChase");
    EXPECT_EQ(rig->ModeAngle, 0);
    const float yaw = rig->rotateView.y;
    click("SwingRight");
    EXPECT_FLOAT_EQ(rig->rotateView.y, yaw + 60.0f);
    click("SwingLeft");
    EXPECT_FLOAT_EQ(rig->rotateView.y, yaw);
    EXPECT_TRUE(rig->isRotation);
}

TEST_F(RigTemplate, LimitsTheObstructingLayersAndDrawsTheSkyBehind) {
    step(1);
    EXPECT_EQ(rig->layerMask, (1 << 4) | (1 << 9));
    auto* limit = cameraObject->getComponent<LimitRenderDistance>();
    ASSERT_NE(limit, nullptr);
    EXPECT_GT(camera->layerCullDistances[4], 0.0f);
    EXPECT_GT(camera->layerCullDistances[9], 0.0f);
    vehicle::VehicleHooks::cameraViewChanged(*cameraObject, vehicle::CameraView::TopDown);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[4], limit->distHight);

    auto* sky = root->transform()->find("Sky")->gameObject()->getComponent<RealSky>();
    ASSERT_NE(sky, nullptr);
    ASSERT_TRUE(sky->skyCam);
    EXPECT_EQ(sky->skyCam->cullingMask, 1 << engine::Layers::nameToLayer("Sky"));
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_FLOAT_EQ(sky->skyCam->fieldOfView, camera->fieldOfView);
}

} // namespace
} // namespace game::test
