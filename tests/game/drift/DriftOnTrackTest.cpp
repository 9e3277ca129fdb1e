// A real car on the test track, with the drift HUD the maps use: a handbrake slide held like a
// player holds it fills the gauge, scores and pays coins; a wall hit during the slide pays nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/drift/DriftAmount.h"
#include "packages/touchinput/TouchInputModule.h"
#include "packages/touchinput/VirtualInput.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/VehicleHooks.h"
#include "packages/vehicle/VehicleModule.h"
#include "packages/vehicle/VehicleSpawner.h"
#include "tests/game/drift/DriftFixture.h"
#include "tests/support/EngineFixture.h"

namespace game::test {
namespace {

using engine::Input;

constexpr int kTestTrack = 11;

// Rolls input edges over at the start of each frame, as the input service does.
class InputRoll : public engine::Subsystem {
public:
    void pollInput() override { Input::beginFrame(0.02f); }
};

class DriftOnTrack : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerRenderTypes();
        engine::registerPhysicsTypes();
        engine::registerAudioTypes();
        engine::registerUiTypes();
        touchinput::registerTouchInputTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        engine::Resources::setSearchPaths({sourceContent(), generatedContent()});
        ASSERT_TRUE(engine::Layers::load(sourceContent() + "/project.json"));
        Input::reset();
        Input::setScreenSize(1280, 720);
        touchinput::VirtualInput::clear();
        engine::PlayerPrefs::close();
        engine::PlayerPrefs::DeleteAll();
        vehicle::CarTouchPanel::tiltSteering = false;
        world->addSubsystem(std::make_shared<InputRoll>());
        engine::createPhysicsSubsystem(*world).bakeNavMeshOnSceneLoad = false;
        engine::registerAudioModule(*world, true);
        engine::createUiSubsystem(*world, true);

        ASSERT_TRUE(world->scenes().loadRegistry(sourceContent() + "/scenes/scenes.json"));
        std::vector<std::string> errors;
        ASSERT_TRUE(world->scenes().loadNow(kTestTrack, &errors)) << (errors.empty() ? "" : errors.front());
        // The HUD goes in with the map, before any car: the wheels and the car find it when created.
        ASSERT_NE(engine::Resources::instantiate("drifthud"), nullptr);
        scorer = world->findObjectOfType<DriftAmount>();
        ASSERT_NE(scorer, nullptr);
        spawner = world->findObjectOfType<vehicle::VehicleSpawner>();
        ASSERT_NE(spawner, nullptr);
        step(); // the spawner puts its car down on its first frame
    }
    void TearDown() override {
        world.reset();
        Input::reset();
        touchinput::VirtualInput::clear();
        engine::PlayerPrefs::DeleteAll();
    }

    // Replaces the track's car with car `index` on the straight, settled on its springs.
    void spawnCar(int index) {
        engine::GameObject* point = engine::GameObject::find("SpawnPoint");
        ASSERT_NE(point, nullptr);
        point->transform()->setPositionAndRotation({0, 0.05f, -250}, engine::Quaternion::identity());
        spawner->carIndex = index;
        ASSERT_TRUE(spawner->spawn()) << "car template " << index;
        car = spawner->controller();
        ASSERT_NE(car, nullptr);
        step(25);
    }

    void throttle(float v) { Input::setAxisOverride("Vertical", v); }
    void steer(float v) { Input::setAxisOverride("Horizontal", v); }
    void handbrake(bool on) { Input::setKey(engine::KeyCode::Space, on); }

    void driveUpTo(float kmh) {
        throttle(1);
        for (int i = 0; i < 1500 && car->speedKmh() < kmh; ++i)
            step();
    }
    // Flicks the car in with the handbrake, then holds the slide for `seconds` the way a player
    // does: counter-steering towards the travel and feathering the throttle.
    void handbrakeSlide(float seconds) {
        steer(1);
        handbrake(true);
        throttle(0.8f);
        step(20);
        handbrake(false);
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            const float a = car->driftAngle();
            const float sign = a < 0.0f ? -1.0f : 1.0f;
            steer(std::clamp((a - sign * 25.0f) / 15.0f, -1.0f, 1.0f));
            throttle(std::clamp(0.6f - (std::fabs(a) - 25.0f) / 20.0f, 0.0f, 1.0f));
            step();
            peakScore = std::max(peakScore, scorer->addScore);
        }
    }
    // Straightens up and rolls to a stop, long enough for the gauge to drain and the drift to settle.
    void straightenAndWait() {
        steer(0);
        throttle(0);
        for (int i = 0; i < 250; ++i) {
            step();
            peakScore = std::max(peakScore, scorer->addScore);
        }
    }

    // Pop-ups on screen: copies of the HUD's pop-up template.
    std::vector<std::string> popUpTexts() const {
        engine::GameObject* templ = scorer->addText->gameObject();
        std::vector<std::string> out;
        for (engine::Transform* t : templ->transform()->parent()->children())
            if (t->gameObject() != templ && t->gameObject()->name() == templ->name() &&
                !t->gameObject()->isDestroyed())
                out.push_back(t->gameObject()->getComponent<engine::Text>()->text);
        return out;
    }

    DriftAmount* scorer = nullptr;
    vehicle::VehicleSpawner* spawner = nullptr;
    vehicle::CarController* car = nullptr;
    float peakScore = 0.0f;
};

TEST_F(DriftOnTrack, WheelsOfTheSpawnedCarRegisterWithTheScorer) {
    ASSERT_NO_FATAL_FAILURE(spawnCar(3));
    ASSERT_GE(scorer->wheels.size(), car->wheels().size());
    for (size_t i = 0; i < car->wheels().size(); ++i)
        EXPECT_NE(scorer->wheels[i].get(), nullptr) << "wheel " << i;
    std::vector<vehicle::CarWheel*> registered;
    for (auto& w : scorer->wheels)
        registered.push_back(w.get());
    for (vehicle::CarWheel* w : car->wheels())
        EXPECT_NE(std::find(registered.begin(), registered.end(), w), registered.end());
}

class DriftOnTrackPerCar : public DriftOnTrack, public ::testing::WithParamInterface<int> {};

TEST_P(DriftOnTrackPerCar, HandbrakeSlidePaysAFewHundredPointsInCoins) {
    ASSERT_NO_FATAL_FAILURE(spawnCar(GetParam()));
    driveUpTo(60.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("coins"), 0) << "straight driving pays nothing";
    handbrakeSlide(5.0f);
    straightenAndWait();
    ASSERT_TRUE(scorer->stopCalculate) << "the drift has been settled";
    // The tuning's promise: a long slide with any of the cars is worth a few hundred points.
    EXPECT_GE(peakScore, 200.0f);
    EXPECT_LT(peakScore, 1500.0f);
    const int coins = engine::PlayerPrefs::GetInt("coins");
    EXPECT_EQ(coins, static_cast<int>(peakScore / 10.0f));
    EXPECT_EQ(scorer->driftCoins->text, std::to_string(coins));
}

INSTANTIATE_TEST_SUITE_P(EveryCar, DriftOnTrackPerCar, ::testing::Range(0, 13));

TEST_F(DriftOnTrack, WallHitDuringTheSlideLosesThePoints) {
    ASSERT_NO_FATAL_FAILURE(spawnCar(1));
    driveUpTo(60.0f);
    handbrakeSlide(3.0f);
    ASSERT_GT(scorer->addScore, 10.0f) << "the slide is scoring";
    // A wall across the car's path, a few metres ahead.
    engine::Vector3 travel = car->rigidbody()->velocity();
    travel.y = 0.0f;
    travel = travel.normalized();
    engine::GameObject* wall = make("Wall");
    wall->transform()->setPositionAndRotation(car->transform()->position() + travel * 6.0f +
                                                  engine::Vector3(0, 1, 0),
                                              engine::Quaternion::lookRotation(travel));
    wall->addComponent<engine::BoxCollider>()->setSize({30.0f, 3.0f, 1.0f});
    steer(0);
    throttle(0.5f);
    float before = 0.0f;
    int multiplier = 1;
    for (int i = 0; i < 100 && popUpTexts().empty(); ++i) {
        before = scorer->addScore;
        multiplier = scorer->MultimleScore;
        step();
    }
    ASSERT_FALSE(popUpTexts().empty()) << "the car hit the wall and the drift failed";
    EXPECT_EQ(popUpTexts(),
              std::vector<std::string>{std::to_string(static_cast<int>(before / 10.0f * multiplier))});
    EXPECT_EQ(scorer->addText->color, scorer->failColor);
    throttle(0);
    step(200);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("coins"), 0) << "a failed drift pays nothing";
}

} // namespace
} // namespace game::test
