// Per-layer drawing distances of the player camera and the sky camera that follows the player
// cameras' view.

#include <string>

#include "engine/core/Log.h"
#include "game/camera/LimitRenderDistance.h"
#include "game/camera/RealSky.h"
#include "packages/vehicle/CameraView.h"
#include "tests/game/camera/CameraRigFixture.h"

namespace game::test {
namespace {

// The limiter is given layers by name while the checks use these numbers, so they have to agree
// with the layer table that the fixture loads.
constexpr int kBuildings = 4;
constexpr int kBarrier = 9;
constexpr int kSky = 13;

class RenderDistance : public CameraRigFixture {
protected:
    // A camera limited on Buildings (the switching layer) and Barrier (midleCull), with a stale
    // distance on the props layer from before.
    void buildLimiter(bool withCamera = true) {
        // Kept inactive until all fields are filled in, so that no callback of the limiter sees a
        // half-built setup.
        cameraObject = make("PlayerCamera");
        cameraObject->setActive(false);
        camera = cameraObject->addComponent<engine::Camera>();
        camera->layerCullDistances[12] = 55.0f;
        limit = cameraObject->addComponent<LimitRenderDistance>();
        if (withCamera) limit->SelfCamera = camera;
        // Entry 0 belongs to the first row below, Buildings. It is the starting distance, which
        // ChangeValue and the car camera's views later replace.
        limit->renderDist = {320.0f};
        limit->RenderLimitData = {{"Buildings", 200.0f}, {"Barrier", 200.0f}};
        limit->distNorm = 300.0f;
        limit->distHight = 650.0f;
        limit->midleCull = 140.0f;
        cameraObject->setActive(true);
    }
    // Walks all 32 layers so that a leftover on an unrelated one is caught as well. Zero means the
    // layer has no distance of its own and is drawn up to the far plane.
    void expectOnly(float buildings, float barrier) {
        for (int layer = 0; layer < 32; ++layer) {
            const float expected = layer == kBuildings ? buildings : layer == kBarrier ? barrier : 0.0f;
            EXPECT_FLOAT_EQ(camera->layerCullDistances[static_cast<size_t>(layer)], expected)
                << "layer " << layer;
        }
    }
    LimitRenderDistance* limit = nullptr;
};

TEST_F(RenderDistance, FirstFrameAppliesTheStartingDistanceFromAClearTable) {
    buildLimiter();
    step(1);
    expectOnly(320.0f, 140.0f);
}

TEST_F(RenderDistance, ChangeValueTwiceKeepsOnlyTheSecond) {
    buildLimiter();
    step(1);
    limit->ChangeValue(650.0f);
    // ChangeValue rebuilds the whole table instead of patching its own layers, so this foreign
    // entry must be gone after the second call.
    camera->layerCullDistances[20] = 12.0f; // set by someone in between
    limit->ChangeValue(410.0f);
    expectOnly(410.0f, 140.0f);
}

TEST_F(RenderDistance, CarCameraViewsPickTheDistance) {
    buildLimiter();
    step(1);
    // The result must be true, which shows that the limiter registered for this camera object;
    // without a handler the distances below would mean nothing.
    ASSERT_TRUE(vehicle::VehicleHooks::cameraViewChanged(*cameraObject, vehicle::CameraView::TopDown));
    expectOnly(650.0f, 140.0f);
    vehicle::VehicleHooks::cameraViewChanged(*cameraObject, vehicle::CameraView::FirstPerson);
    expectOnly(300.0f, 140.0f);
    // Goes back to the far distance first. Otherwise the 300 left by the first person view would
    // let the third person check pass without any change.
    vehicle::VehicleHooks::cameraViewChanged(*cameraObject, vehicle::CameraView::TopDown);
    vehicle::VehicleHooks::cameraViewChanged(*cameraObject, vehicle::CameraView::ThirdPerson);
    expectOnly(300.0f, 140.0f);
}

TEST_F(RenderDistance, MissingCameraIsReportedAndNothingApplied) {
    engine::LogCapture log;
    buildLimiter(false);
    step(1);
    limit->ChangeValue(500.0f);
    // One message comes from the first frame and one from the explicit ChangeValue call.
    EXPECT_EQ(log.count("LimitRenderDistance was not attached to a camera!"), 2u);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[12], 55.0f);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[kBuildings], 0.0f);
}

TEST_F(RenderDistance, UnknownOrMissingLayerKeepsTheFarPlaneForIt) {
    engine::LogCapture log;
    buildLimiter();
    // Replaced after activation but before the first frame, which is when the rows are read. The
    // only row has an unknown name and the second is absent, so neither layer gets a distance.
    limit->RenderLimitData = {{"NoSuchLayer", 200.0f}};
    step(1);
    EXPECT_TRUE(log.contains("no layer named \"NoSuchLayer\""));
    EXPECT_TRUE(log.contains("entry 1 is missing"));
    expectOnly(0.0f, 0.0f);
}

class Sky : public CameraRigFixture {
protected:
    engine::Camera* playerCamera(const std::string& name, float yaw, float fov) {
        engine::GameObject* go = make(name);
        // The position depends on the yaw, so cameras with different headings also stand in
        // different places.
        go->transform()->setPosition({yaw, 2, -yaw});
        go->transform()->setRotation(Quaternion::euler(5, yaw, 0));
        auto* cam = go->addComponent<engine::Camera>();
        cam->fieldOfView = fov;
        return cam;
    }
    void buildSky(std::vector<engine::Camera*> cams) {
        skyObject = make("Sky");
        skyObject->setActive(false);
        skyObject->transform()->setPosition({0, 50, 0});
        sky = skyObject->addComponent<RealSky>();
        sky->skyBoxLayer = kSky;
        for (engine::Camera* c : cams)
            sky->cameras.push_back(c);
        // Activated only once the list is filled, because the sky camera is built from it during
        // activation.
        skyObject->setActive(true);
    }
    engine::GameObject* skyObject = nullptr;
    RealSky* sky = nullptr;
};

TEST_F(Sky, CameraDrawsOnlyTheSkyFirstAndPlayersDrawOverIt) {
    engine::Camera* player = playerCamera("Player", 30, 60);
    player->backgroundColor = {0.4f, 0.6f, 0.9f, 1.0f};
    buildSky({player});
    // No step has run yet, so activation alone has to create the sky camera.
    engine::Camera* skyCam = sky->skyCam.get();
    ASSERT_NE(skyCam, nullptr);
    EXPECT_EQ(skyCam->gameObject()->name(), "SkyboxCamera");
    EXPECT_EQ(skyCam->transform()->parent(), skyObject->transform());
    expectNear(skyCam->transform()->position(), {0, 50, 0});
    EXPECT_FLOAT_EQ(skyCam->depth, -10.0f);
    EXPECT_EQ(skyCam->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(skyCam->backgroundColor, player->backgroundColor) << "the scene's sky colour stays";
    EXPECT_EQ(skyCam->cullingMask, 1 << kSky);
    EXPECT_EQ(skyObject->layer(), kSky);
    // Clearing only depth keeps the colours the sky camera has already drawn at its lower depth; a
    // full clear would wipe the sky out.
    EXPECT_EQ(player->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(player->cullingMask & (1 << kSky), 0) << "the player camera leaves the sky to the sky camera";
}

TEST_F(Sky, FollowsTheLastEnabledCameraAndNeverMoves) {
    engine::Camera* first = playerCamera("First", 30, 50);
    engine::Camera* second = playerCamera("Second", 120, 35);
    buildSky({first, second});
    step(1);
    engine::Camera* skyCam = sky->skyCam.get();
    ASSERT_NE(skyCam, nullptr);
    EXPECT_FLOAT_EQ(skyCam->fieldOfView, 35.0f);
    expectNear(skyCam->transform()->forward(), second->transform()->forward());

    // The large move shows that only rotation and field of view are copied: the sky camera must
    // stay at (0, 50, 0).
    second->transform()->setPosition({500, 10, 500});
    second->transform()->setRotation(Quaternion::euler(0, 200, 0));
    step(1);
    expectNear(skyCam->transform()->forward(), second->transform()->forward());
    expectNear(skyCam->transform()->position(), {0, 50, 0});

    // With the last camera disabled, the one before it in the list takes over, so the field of
    // view goes from 35 to 50.
    second->setEnabled(false);
    step(1);
    EXPECT_FLOAT_EQ(skyCam->fieldOfView, 50.0f);
    expectNear(skyCam->transform()->forward(), first->transform()->forward());
}

TEST_F(Sky, WithoutCamerasItSwitchesItselfOff) {
    engine::LogCapture log;
    buildSky({});
    step(1);
    EXPECT_TRUE(log.contains("No cameras are attached to RealSky! Disabling RealSky.."));
    EXPECT_FALSE(sky->enabled());
    EXPECT_FALSE(sky->skyCam);
    // Switching off must also leave no sky camera object behind in the world.
    EXPECT_EQ(engine::GameObject::find("SkyboxCamera"), nullptr);
}

} // namespace
} // namespace game::test
