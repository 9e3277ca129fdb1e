// The camera rig template the maps take: its root is the main camera, its buttons switch and swing
// the view, its limiter is wired to its own camera and the car camera beside the rig stays still.

#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/camera/LimitRenderDistance.h"
#include "packages/vehicle/CameraView.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/VehicleModule.h"
#include "tests/game/camera/CameraRigFixture.h"

namespace game::test {
namespace {

class RigTemplate : public CameraRigFixture {
protected:
    void SetUp() override {
        CameraRigFixture::SetUp();
        // The rig's camera carries the audio listener and the vehicle package's car camera too.
        engine::registerUiTypes();
        engine::registerAudioTypes();
        vehicle::registerVehicleTypes();
        engine::Resources::setSearchPaths({CAMERA_CONTENT_DIR});
        car = make("Car");
        car->transform()->setPosition({20, 0, 10});
        engine::LogCapture log;
        root = engine::Resources::instantiate("camerarig");
        ASSERT_NE(root, nullptr) << (log.lines().empty() ? "" : log.lines().front());
        cameraObject = root;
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

TEST_F(RigTemplate, LimitsTheObstructingLayersAndTheCarCameraOnlyPicksTheDistance) {
    auto* carCamera = cameraObject->getComponent<vehicle::CarCamera>();
    ASSERT_NE(carCamera, nullptr);
    carCamera->setTarget(car->transform());
    step(3);
    EXPECT_EQ(rig->layerMask, (1 << 4) | (1 << 9));
    auto* limit = cameraObject->getComponent<LimitRenderDistance>();
    ASSERT_NE(limit, nullptr);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[4], limit->renderDist[0]);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[9], limit->midleCull);

    // The rig owns the transform: the car camera never places it, but its views still pick the
    // first layer's distance.
    const engine::Vector3 placed = cameraObject->transform()->position();
    carCamera->setView(vehicle::CameraView::TopDown);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[4], limit->distHight);
    rig->ChangeAngleCam(3); // frozen: only the car camera could move it now
    step(2);
    EXPECT_EQ(cameraObject->transform()->position(), placed);
    carCamera->setView(vehicle::CameraView::ThirdPerson);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[4], limit->distNorm);
}

} // namespace
} // namespace game::test
