#pragma once
// A headless world with physics, audio (null device), UI and the vehicle types, the project's
// layers and content (source and generated), and helpers to load the test track, spawn a car and
// drive it the way a player does: through the keyboard axes and keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/touchinput/VirtualInput.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/CarWheel.h"
#include "packages/vehicle/VehicleHooks.h"
#include "packages/vehicle/VehicleModule.h"
#include "packages/vehicle/VehicleSpawner.h"
#include "tests/support/EngineFixture.h"

namespace vehicle::test {

using namespace engine;

// Rolls input edges over and eases the axes at the start of each frame, as the input service does.
class InputRoll : public Subsystem {
public:
    void pollInput() override { Input::beginFrame(0.02f); }
};

// Content folders: the environment's when set (the test runner's), else the ones this build was
// configured with.
inline std::string sourceContent() {
    const char* env = std::getenv("SIDESLIP_CONTENT_DIR");
    return env && *env ? env : VEHICLE_TEST_SOURCE_CONTENT;
}

inline std::string generatedContent() {
    const char* env = std::getenv("SIDESLIP_BUILD_DIR");
    return env && *env ? std::string(env) + "/content" : VEHICLE_TEST_GENERATED_CONTENT;
}

constexpr int kTestTrack = 11;

class VehicleFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        registerPhysicsTypes();
        registerAudioTypes();
        registerUiTypes();
        touchinput::registerTouchInputTypes();
        registerVehicleTypes();
        Resources::setSearchPaths({sourceContent(), generatedContent()});
        ASSERT_TRUE(Layers::load(sourceContent() + "/project.json"));
        Input::reset();
        Input::setScreenSize(1280, 720);
        touchinput::VirtualInput::clear();
        VehicleHooks::reset();
        PlayerPrefs::close();
        PlayerPrefs::DeleteAll();
        CarTouchPanel::tiltSteering = false;
        world->addSubsystem(std::make_shared<InputRoll>());
        physics = &createPhysicsSubsystem(*world);
        physics->bakeNavMeshOnSceneLoad = false;
        registerAudioModule(*world, true);
        createUiSubsystem(*world, true);
    }
    void TearDown() override {
        world.reset();
        Input::reset();
        touchinput::VirtualInput::clear();
        VehicleHooks::reset();
        PlayerPrefs::DeleteAll();
        CarTouchPanel::tiltSteering = false;
    }

    // Loads the test track through the build-index table, as the game loads scenes.
    void loadTrack() {
        ASSERT_TRUE(world->scenes().loadRegistry(sourceContent() + "/scenes/scenes.json"));
        std::vector<std::string> errors;
        ASSERT_TRUE(world->scenes().loadNow(kTestTrack, &errors)) << (errors.empty() ? "" : errors.front());
        spawner = world->findObjectOfType<VehicleSpawner>();
        ASSERT_NE(spawner, nullptr);
        step(); // the spawner's first frame puts car 0 down
    }

    // Replaces the track's car with car `index` at `position`, facing `yaw` degrees, settled on its wheels.
    CarController* spawnCar(int index, Vector3 position = {0, 0.05f, -250}, float yaw = 0.0f) {
        GameObject* point = GameObject::find("SpawnPoint");
        point->transform()->setPositionAndRotation(position, Quaternion::euler(0, yaw, 0));
        spawner->carIndex = index;
        EXPECT_TRUE(spawner->spawn());
        car = spawner->controller();
        step(25); // settle on the springs
        return car;
    }

    void throttle(float v) { Input::setAxisOverride("Vertical", v); }
    void steerInput(float v) { Input::setAxisOverride("Horizontal", v); }
    void handbrake(bool on) { Input::setKey(KeyCode::Space, on); }
    void release() {
        throttle(0);
        steerInput(0);
        handbrake(false);
    }

    static int slidingWheels(const CarController* c) {
        int n = 0;
        for (CarWheel* w : c->wheels())
            n += w->isSliding() ? 1 : 0;
        return n;
    }
    static bool upright(const CarController* c) { return c->transform()->up().y > 0.8f; }

    // Steps until the car reaches `kmh` (or `maxSeconds` pass); returns the seconds taken.
    float driveUpTo(float kmh, float maxSeconds = 30.0f) {
        throttle(1);
        int frames = 0;
        while (car->speedKmh() < kmh && frames < maxSeconds * 50) {
            step();
            ++frames;
        }
        return frames * 0.02f;
    }

    // Counts the game's drift-failure calls, as the drift scorer would receive them.
    struct DriftRecorder {
        int failures = 0;
        GameObject* lastDrifting = nullptr;
    };
    // A "Drifting" object and a registered failure hook; call before spawning the car.
    DriftRecorder& recordDriftFailures() {
        drifting = make("Drifting");
        VehicleHooks::setDriftFailure([this](GameObject& d) {
            ++recorder.failures;
            recorder.lastDrifting = &d;
        });
        return recorder;
    }

    // Keeps the car sliding like a player holding a drift: counter-steers towards the travel and
    // feathers the throttle to hold about `targetAngle` degrees of slide.
    void holdDrift(float targetAngle) {
        const float a = car->driftAngle();
        const float sign = a < 0.0f ? -1.0f : 1.0f;
        steerInput(std::clamp((a - sign * targetAngle) / 15.0f, -1.0f, 1.0f));
        throttle(std::clamp(0.6f - (std::fabs(a) - targetAngle) / 20.0f, 0.0f, 1.0f));
    }

    PhysicsSubsystem* physics = nullptr;
    GameObject* drifting = nullptr;
    DriftRecorder recorder;
    VehicleSpawner* spawner = nullptr;
    CarController* car = nullptr;
};

} // namespace vehicle::test
