// The game's own content: the player car templates "car0".."car12" with their factory liveries,
// and the player spawn template a map holds (SelectCar, spawn point, camera and the HUD with the
// touch panel, the reset button and the steering-mode button).

#include <gtest/gtest.h>

#include "engine/core/Log.h"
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
    engine::GameObject* root = engine::Resources::instantiate("playerspawn");
    ASSERT_NE(root, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    step(2, kDt);

    auto* s = world->findObjectOfType<SelectCar>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->car.get(), nullptr);
    engine::Transform* carTransform = s->car->transform();
    EXPECT_EQ(carTransform->gameObject()->name(), "car7");
    auto* cam = world->findObjectOfType<vehicle::CarCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->target.get(), carTransform);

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
