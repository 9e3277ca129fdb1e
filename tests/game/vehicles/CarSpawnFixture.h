#pragma once
// A headless map in code: the player's car spawned by SelectCar from the test template "car4"
// (a root with a rigid body and car controller, and the body under "Chassis/body" whose material 1
// carries the livery), with an empty in-memory preference store.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/flow/Config.h"
#include "game/vehicles/SelectCar.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/VehicleModule.h"
#include "tests/game/vehicles/LiveryTextures.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

// A lane manager that only records what it is asked, standing in for the traffic package.
class RecordingLanes : public traffic::TrafficLaneManager {
public:
    std::vector<engine::Transform*> monitored;
    std::vector<int> maps;
    std::vector<std::pair<int, int>> spawns; // (road, lane)

    void awake() override { claimInstance(this); }
    void addMonitoredTransform(engine::Transform* t) override { monitored.push_back(t); }
    void setActiveMap(int id) override { maps.push_back(id); }
    void spawnRandomTrafficVehicle(int road, int lane) override { spawns.emplace_back(road, lane); }
    void update() override {} // no lane network to drive
};

class CarSpawnFixture : public engine::test::EngineFixture {
protected:
    static constexpr int kCar = 4;
    static constexpr int kBodySlot = 1; // ids[4]: the body material of the test template

    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerPhysicsTypes();
        engine::registerRenderTypes();
        engine::registerAudioTypes();
        engine::registerUiTypes();
        touchinput::registerTouchInputTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        engine::PlayerPrefs::close();
        engine::PlayerPrefs::DeleteAll();
        vehicle::CarTouchPanel::tiltSteering = false;
        Config::car = kCar;

        oldSearchPaths = engine::Resources::searchPaths();
        engine::Resources::setSearchPaths({VEHICLES_TEST_DATA});
        engine::Resources::clearCache();
        builtIn = flatTexture(4, 4, engine::Color32(200, 30, 30, 255));
        builtIn->name = "scar4";
        engine::Resources::add(builtIn);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::PlayerPrefs::DeleteAll();
        engine::Resources::clearCache();
        engine::Resources::setSearchPaths(oldSearchPaths);
        Config::car = 0;
    }

    // SelectCar as a map creates it: settings first, then the object comes alive.
    SelectCar* createSelectCar(const std::function<void(SelectCar&)>& configure = {}) {
        engine::GameObject* go = make("PlayerSpawn");
        go->setActive(false);
        selectCar = go->addComponent<SelectCar>();
        spawnPoint = make("SpawnPoint");
        spawnPoint->transform()->setPositionAndRotation({12, 0.5f, 300}, engine::Quaternion::euler(0, 90, 0));
        selectCar->spawnPos = spawnPoint->transform();
        selectCar->ids = std::vector<int>(13, kBodySlot);
        selectCar->maxWaitReset = 2.0f;
        if (configure) configure(*selectCar);
        go->setActive(true);
        return selectCar;
    }

    engine::Rigidbody* car() const { return selectCar->car.get(); }
    std::shared_ptr<engine::Material> bodyMaterial(int slot = kBodySlot) const {
        auto* body = car()->transform()->find("Chassis/body");
        return body->getComponent<engine::MeshRenderer>()->materials().at(slot);
    }

    std::vector<std::string> oldSearchPaths;
    std::shared_ptr<engine::Texture2D> builtIn; // the resource "scar4"
    SelectCar* selectCar = nullptr;
    engine::GameObject* spawnPoint = nullptr;
};

} // namespace game::test
