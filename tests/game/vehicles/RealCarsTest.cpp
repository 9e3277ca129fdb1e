// The game's own content: the player car templates "car0".."car12" with their factory liveries,
// and the player spawn template a map holds (SelectCar, spawn point and the HUD with the touch
// panel, the reset button and the steering-mode button; the camera is the map's camera rig).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "game/vehicles/LiveryStore.h"
#include "game/vehicles/changeControls.h"
#include "packages/vehicle/CarCamera.h"
#include "tests/game/vehicles/CarSpawnFixture.h"

namespace game::test {
namespace {

using engine::PlayerPrefs;

constexpr float kDt = 0.02f;
// Where each car template keeps its body material (see the templates' material lists).
const std::vector<int> kBodyMaterial = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};

class RealCars : public CarSpawnFixture {
protected:
    void SetUp() override {
        CarSpawnFixture::SetUp();
        engine::Resources::setSearchPaths({VEHICLES_GENERATED_CONTENT, VEHICLES_SOURCE_CONTENT});
        engine::Resources::clearCache();
        ASSERT_FALSE(engine::Resources::findFile("textures/scar4.png").empty())
            << "generated car content is missing (build the cargen_content target)";
    }
    SelectCar* spawn(int n) {
        Config::car = n;
        return createSelectCar([](SelectCar& s) { s.ids = kBodyMaterial; });
    }
};

class EachCar : public RealCars, public ::testing::WithParamInterface<int> {};

TEST_P(EachCar, SpawnsWithItsFactoryLivery) {
    const int n = GetParam();
    engine::LogCapture log;
    spawn(n);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->gameObject()->name(), "car" + std::to_string(n));
    auto factory = engine::Resources::load<engine::Texture2D>("scar" + std::to_string(n));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(bodyMaterial(kBodyMaterial[n])->mainTexture(), factory);
    EXPECT_EQ(log.count("SelectCar: \"ids\""), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cars, EachCar, ::testing::Range(0, 13));

TEST_F(RealCars, Car4ShowsItsPaintedLivery) {
    auto painted = noiseTexture(256, 256, 11);
    LiveryStore::WriteTextureToStore("car4", *painted);
    PlayerPrefs::SetInt("car4save", 1);
    spawn(4);
    auto shown = std::dynamic_pointer_cast<engine::Texture2D>(bodyMaterial(1)->mainTexture());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->GetPixels32() == painted->GetPixels32());
    // Another car 4 made from the template still starts with the factory livery.
    engine::GameObject* again = engine::Resources::instantiate("car4");
    ASSERT_NE(again, nullptr);
    auto* body = again->transform()->find("Chassis/body")->gameObject()->getComponent<engine::MeshRenderer>();
    EXPECT_EQ(body->sharedMaterials.at(1)->mainTexture(),
              engine::Resources::load<engine::Texture2D>("scar4"));
}

TEST_F(RealCars, PlayerSpawnTemplateWiresCarCameraAndButtons) {
    Config::car = 7;
    engine::LogCapture log;
    // As the maps hold it: the spawner is handed the car camera of the map's camera rig.
    const nlohmann::json map = nlohmann::json::parse(R"({"objects": [
        {"id": 1, "name": "MainCamera", "template": "camerarig"},
        {"id": 2, "name": "PlayerSpawn", "template": "playerspawn",
         "components": [{"type": "SelectCar", "fields": {"cam": {"ref": 1, "component": "CarCamera"}}}]}]})");
    const engine::LoadResult loaded = engine::SceneLoader::load(*world, map, "spawn-and-rig");
    ASSERT_TRUE(loaded.ok) << (loaded.errors.empty() ? "" : loaded.errors.front());
    engine::GameObject* root = engine::GameObject::find("PlayerSpawn");
    ASSERT_NE(root, nullptr);
    auto* s = root->getComponent<SelectCar>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(log.count("\"cam\" is not set"), 0u);
    step(2, kDt);

    ASSERT_NE(s->car.get(), nullptr);
    engine::Transform* carTransform = s->car->transform();
    EXPECT_EQ(carTransform->gameObject()->name(), "car7");
    ASSERT_NE(s->cam.get(), nullptr);
    EXPECT_EQ(s->cam->target.get(), carTransform);

    auto button = [&](const char* path) {
        engine::Transform* t = root->transform()->find(path);
        return t ? t->gameObject()->getComponent<engine::Button>() : nullptr;
    };
    engine::Button* reset = button("HUD/ResetButton");
    engine::Button* mode = button("HUD/SteeringMode");
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(mode, nullptr);

    s->car->setVelocity({0, 0, 20});
    reset->onPointerClick();
    EXPECT_TRUE(s->cantReset);
    EXPECT_TRUE(s->car->velocity() == engine::Vector3::zero());

    const bool wasTilt = vehicle::CarTouchPanel::tiltSteering;
    mode->onPointerClick();
    EXPECT_EQ(vehicle::CarTouchPanel::tiltSteering, !wasTilt);
    EXPECT_EQ(PlayerPrefs::GetInt("Controls"), wasTilt ? 0 : 1);
    mode->onPointerClick();
    EXPECT_EQ(PlayerPrefs::GetInt("Controls"), wasTilt ? 1 : 0);
}

} // namespace
} // namespace game::test
