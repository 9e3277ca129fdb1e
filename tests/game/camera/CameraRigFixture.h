#pragma once
// A headless world with physics and the game's types, a scripted "car" (a bare object the test moves
// and turns) and the main camera carrying the rig, built inactive so the test can set it up before
// its creation callback runs.

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "game/GameModule.h"
#include "game/camera/CameraMove.h"
#include "packages/vehicle/VehicleHooks.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

using engine::Quaternion;
using engine::Vector3;

inline void expectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CameraRigFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerRenderTypes();
        engine::registerPhysicsTypes();
        vehicle::VehicleHooks::reset();
        game::registerGameTypes();
        ASSERT_TRUE(engine::Layers::load(CAMERA_PROJECT_TABLE));
        engine::createPhysicsSubsystem(*world);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        vehicle::VehicleHooks::reset();
        engine::Layers::setDefaults();
    }

    // The car at `position` facing `yaw`, and the main camera following it (not yet active).
    void buildRig(Vector3 position = {0, 0, 0}, float yaw = 0.0f) {
        car = make("Car");
        car->transform()->setPosition(position);
        car->transform()->setRotation(Quaternion::euler(0, yaw, 0));
        cameraObject = make("MainCamera");
        cameraObject->setTag("MainCamera");
        cameraObject->setActive(false);
        camera = cameraObject->addComponent<engine::Camera>();
        rig = cameraObject->addComponent<CameraMove>();
        rig->isWork = true;
        rig->distance = 8.0f;
        rig->myAircraft = car->transform();
    }
    // Activates the rig and runs its first frame.
    void startRig() {
        cameraObject->setActive(true);
        step(1);
    }
    // Starts the rig with the opening swing already over, then lets the chase distance grow out.
    void startSettled() {
        startRig();
        rig->rotateView = Vector3::zero();
        rig->velocity = Vector3::zero();
        rig->isRotation = false;
        step(200); // 8 m at 2.5 m/s is 3.2 s
        ASSERT_FLOAT_EQ(rig->currentDistance, rig->distance);
    }

    // A static box on `layer` centred at `centre`.
    engine::GameObject* wall(Vector3 centre, Vector3 size, int layer) {
        engine::GameObject* go = make("Wall");
        go->setLayer(layer);
        go->transform()->setPosition(centre);
        go->addComponent<engine::BoxCollider>()->setSize(size);
        return go;
    }

    Vector3 cameraPosition() const { return cameraObject->transform()->position(); }
    Vector3 aimPoint() const { return car->transform()->position() + Vector3{0, 3, 0}; }

    engine::GameObject* car = nullptr;
    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
    CameraMove* rig = nullptr;
};

} // namespace game::test
