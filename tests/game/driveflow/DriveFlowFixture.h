#pragma once
// A map's drive interface built in code around a box car (rigid body and box collider, tagged
// "Player"): the pause menu with its panels, the fuel gauge, the refuel screen, the water trigger
// and an ad manager that logs what it is asked. The car is handed over the way SelectCar does it.
// Scenes 1, 2, 3 and 5 are empty files, so loads can be watched.

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/flow/Config.h"
#include "game/flow/DrowInWater.h"
#include "game/flow/pauseMenu.h"
#include "game/flow/valueProgress.h"
#include "game/flow/valueProgress1.h"
#include "packages/vehicle/VehicleModule.h"
#include "services/ads/AdMob_Manager.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

using engine::GameObject;
using engine::Vector3;

constexpr float kDt = 0.02f;

struct DriveTimes {
    float waitLoad = 1.0f;     // s, the scene value used by the first restart
    float maxWait = 3.0f;      // s, every restart after a refuel stop
    float waitRefuelT = 0.5f;  // s of loading overlay after a refuel
    float maxWaterWait = 2.0f; // s of water recovery
    float timMax = 4.0f;       // s of forced wait on the refuel screen
};

class DriveFlowFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerPhysicsTypes();
        engine::registerRenderTypes();
        engine::registerAudioTypes();
        engine::registerUiTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        engine::registerInputModule(*world);
        engine::Input::reset();
        engine::PlayerPrefs::close();
        engine::PlayerPrefs::DeleteAll();
        resetStatics();
        Config::fuelMax = 120.0f;
        Config::fuelNow = 120.0f;

        oldSearchPaths = engine::Resources::searchPaths();
        engine::Resources::setSearchPaths({DRIVEFLOW_TEST_DATA});
        engine::Resources::clearCache();
        std::vector<engine::SceneEntry> table;
        for (int i : {1, 2, 3, 5})
            table.push_back({i, "Scene" + std::to_string(i), "empty.json"});
        world->scenes().setRegistry(table);
        loadsConnection =
            world->scenes().sceneLoaded.subscribe([this](int index) { loads.push_back(index); });
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Input::reset();
        engine::PlayerPrefs::DeleteAll();
        engine::Resources::clearCache();
        engine::Resources::setSearchPaths(oldSearchPaths);
        resetStatics();
    }
    static void resetStatics() {
        Config::fuelNow = Config::fuelMax = 0.0f;
        Config::isGarage = false;
        Config::isMan = false;
        pauseMenu::isPause = false;
        engine::AudioListener::pause = false;
        services::AdMob_Manager::instance.reset();
    }

    GameObject* hidden(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = make(name);
        if (parent) go->transform()->setParent(parent->transform());
        go->setActive(false);
        return go;
    }

    // The drive as a map starts it: settings first, then the objects come alive, then one frame.
    void buildDrive(DriveTimes t = {}) {
        GameObject* adsObject = make("AdMob_Manager");
        adsObject->setActive(false);
        adsObject->addComponent<services::AdMob_Manager>()->debugLogging = true;
        adsObject->setActive(true);

        carObject = make("Car");
        carObject->setTag("Player");
        carObject->transform()->setPositionAndRotation(startPos, engine::Quaternion::euler(0, 30, 0));
        car = carObject->addComponent<engine::Rigidbody>();
        car->setMass(1000.0f);
        car->setUseGravity(false);
        carCollider = carObject->addComponent<engine::BoxCollider>();

        allUI = make("AllUI");
        controls = make("Controls");
        pausePanel = hidden("PausePanel");
        underWater = hidden("UnderWater");
        loading = hidden("Loading");
        refuelScreen = hidden("RefuelScreen");
        loadingText = make("LoadingText");
        loadingText->transform()->setParent(refuelScreen->transform());
        goButton = hidden("GoButton", refuelScreen);

        GameObject* menuObject = hidden("PauseMenu");
        menu = menuObject->addComponent<pauseMenu>();
        menu->controlsUI = controls;
        menu->pauseUI = pausePanel;
        menu->UnWater = underWater;
        menu->loadingScreen = loading;
        menu->allUI = allUI;
        menu->refuel = refuelScreen;
        menu->waitLoad = t.waitLoad;
        menu->maxWait = t.maxWait;
        menu->waitRefuelT = t.waitRefuelT;
        menu->maxWaterWait = t.maxWaterWait;

        GameObject* gaugeObject = hidden("FuelGauge");
        gauge = gaugeObject->addComponent<valueProgress>();
        gauge->allUI = allUI;
        gauge->refuelScreen = refuelScreen;
        gauge->pause = menu;

        refuel = refuelScreen->addComponent<valueProgress1>();
        refuel->RefuelScreen = refuelScreen;
        refuel->GameplayScreen = allUI;
        refuel->timMax = t.timMax;
        refuel->loadingText = loadingText;
        refuel->goButton = goButton;
        refuel->fuel = gauge;
        refuel->pause = menu;

        GameObject* waterObject = hidden("DeepWater");
        water = waterObject->addComponent<DrowInWater>();
        water->AllUI = allUI;
        water->DrownUI = underWater;
        water->ops = engine::TemplateRef{"splash"};
        water->pause = menu;
        menu->drowWwater = water;

        // SelectCar's hand-over.
        menu->carRigid = car;
        gauge->rigid = car;
        refuel->rigid = car;

        menuObject->setActive(true);
        gaugeObject->setActive(true);
        waterObject->setActive(true);
        step(1, kDt);
    }

    void pressEscape() {
        engine::Input::setKey(engine::KeyCode::Escape, true);
        step(1, kDt);
        engine::Input::setKey(engine::KeyCode::Escape, false);
        step(1, kDt);
    }
    // Seconds of scaled game time, in frames of kDt.
    void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f), kDt); }
    // Runs frames until a scene load happens; returns the frames it took (or limit + 1).
    int framesUntilLoad(int limit) {
        for (int i = 1; i <= limit; ++i) {
            step(1, kDt);
            if (!loads.empty()) return i;
        }
        return limit + 1;
    }

    Vector3 startPos{10, 0.5f, 20};
    GameObject *carObject = nullptr, *allUI = nullptr, *controls = nullptr, *pausePanel = nullptr,
               *underWater = nullptr, *loading = nullptr, *refuelScreen = nullptr, *loadingText = nullptr,
               *goButton = nullptr;
    engine::Rigidbody* car = nullptr;
    engine::BoxCollider* carCollider = nullptr;
    pauseMenu* menu = nullptr;
    valueProgress* gauge = nullptr;
    valueProgress1* refuel = nullptr;
    DrowInWater* water = nullptr;

    std::vector<std::string> oldSearchPaths;
    std::vector<int> loads;
    engine::Connection loadsConnection;
};

} // namespace game::test
