// SelectCar in a headless map: the car appears at the spawn point with its livery, is handed to
// the camera, fuel gauge, refuel screen and pause menu, starts traffic where the map has lanes,
// resets with a cool-down and wraps between the two ends of the map.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/pauseMenu.h"
#include "game/flow/valueProgress.h"
#include "game/flow/valueProgress1.h"
#include "game/vehicles/LiveryStore.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"
#include "tests/game/vehicles/CarSpawnFixture.h"

namespace game::test {
namespace {

using engine::LogCapture;
using engine::PlayerPrefs;
using engine::Quaternion;
using engine::Vector3;

// Each test prepares preferences, HUD parts or lanes first and then calls createSelectCar, which
// spawns the car and hands it over before it returns. That order matters, because the livery and
// the wired fields are read during the spawn. Traffic, the end of the reset cool-down and the wrap
// between the map ends happen in later frames, so those tests advance time with step. Except for
// the drive across the far end, the tests create no physics subsystem, so a car stays where it is
// put unless SelectCar moves it.
constexpr float kDt = 0.02f;

class SelectCarTest : public CarSpawnFixture {};

TEST_F(SelectCarTest, SpawnsTheSelectedCarAtTheSpawnPoint) {
    createSelectCar();
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->gameObject()->name(), "car4");
    EXPECT_TRUE(car()->transform()->position() == spawnPoint->transform()->position());
    // The heading is read back from a rotation, so it is compared with a tolerance.
    EXPECT_NEAR(car()->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NE(car()->getComponent<vehicle::CarController>(), nullptr);
    ASSERT_NE(selectCar->currentBody, nullptr);
}

// The body material's texture after spawning car 4 in each state of its stored livery.
enum class Stored { None, Painted, Damaged };

class LiveryOnSpawn : public SelectCarTest, public ::testing::WithParamInterface<Stored> {};

TEST_P(LiveryOnSpawn, ShowsTheStoredLiveryElseTheBuiltInOne) {
    // Noise makes the pixel comparison strict, as a flat colour could match even with rows or
    // columns mixed up.
    auto painted = noiseTexture(32, 16, 9);
    if (GetParam() != Stored::None) {
        LiveryStore::WriteTextureToStore("car4", *painted);
        // The store entry and this flag are set together, since a saved livery consists of both.
        PlayerPrefs::SetInt("car4save", 1);
    }
    // Must follow the store write, which would otherwise replace the bad text. The flag stays 1,
    // so the car still counts as having a saved livery, but '*' is not a base64 character and
    // decoding fails.
    if (GetParam() == Stored::Damaged) PlayerPrefs::SetString("car4", "not*base64");

    createSelectCar();
    auto texture = std::dynamic_pointer_cast<engine::Texture2D>(bodyMaterial()->mainTexture());
    ASSERT_NE(texture, nullptr);
    if (GetParam() == Stored::Painted) {
        EXPECT_EQ(texture->width(), 32);
        EXPECT_TRUE(texture->GetPixels32() == painted->GetPixels32());
    } else {
        // A livery that no longer reads falls back to the built-in one, not to an untextured body.
        EXPECT_EQ(texture, builtIn);
    }
    // Only this car's own copy changed: the other slot and the template's shared material did not.
    EXPECT_EQ(bodyMaterial(0)->mainTexture(), nullptr);
    EXPECT_EQ(engine::Resources::load<engine::Material>("car4body")->mainTexture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, LiveryOnSpawn,
                         ::testing::Values(Stored::None, Stored::Painted, Stored::Damaged),
                         [](const auto& info) {
                             // The default branch serves Damaged and gives the function a result
                             // on every path.
                             switch (info.param) {
                             case Stored::None:
                                 return "NoSaveKey";
                             case Stored::Painted:
                                 return "Saved";
                             default:
                                 return "SavedButDamaged";
                             }
                         });

TEST_F(SelectCarTest, HandsTheCarToCameraFuelGaugeRefuelScreenAndPauseMenu) {
    auto* camera = make("Camera")->addComponent<vehicle::CarCamera>();
    auto* hud = make("HUD");
    auto* gauge = hud->addComponent<valueProgress>();
    auto* refuel = hud->addComponent<valueProgress1>();
    auto* pause = hud->addComponent<pauseMenu>();
    // No frame is stepped after this call, so the checks below also prove that the hand-over does
    // not wait for the first frame.
    createSelectCar([&](SelectCar& s) {
        s.cam = camera;
        s.refuelManager = gauge;
        s.refuel = refuel;
        s.pause = pause;
    });
    ASSERT_NE(car(), nullptr);
    // The receivers need different parts of the same car: the camera follows the transform, the
    // gauge and refuel screen hold the body, and the pause menu holds both body and controller.
    EXPECT_EQ(camera->target.get(), car()->transform());
    EXPECT_EQ(gauge->rigid.get(), car());
    EXPECT_EQ(refuel->rigid.get(), car());
    EXPECT_EQ(pause->carRigid.get(), car());
    EXPECT_EQ(pause->car.get(), car()->getComponent<vehicle::CarController>());
}

TEST_F(SelectCarTest, MapWithoutHudComponentsStillSpawns) {
    LogCapture log;
    createSelectCar();
    step(3, kDt);
    EXPECT_NE(car(), nullptr);
    // The exact count after three frames also shows that the message is not repeated each frame.
    EXPECT_EQ(log.count("SelectCar"), 1u); // only the unwired camera is reported
}

TEST_F(SelectCarTest, TestModeHandsOverTheCarAlreadyInTheScene) {
    auto* camera = make("Camera")->addComponent<vehicle::CarCamera>();
    auto* pause = make("Pause")->addComponent<pauseMenu>();
    auto* gauge = make("Gauge")->addComponent<valueProgress>();
    engine::GameObject* placed = make("PlacedCar");
    auto* placedBody = placed->addComponent<engine::Rigidbody>();
    auto* placedController = placed->addComponent<vehicle::CarController>();
    // Hidden after its components are added, so the test can tell that SelectCar switches it on.
    placed->setActive(false);
    createSelectCar([&](SelectCar& s) {
        s.test = true;
        // Index 1 of the list is the placed car. The empty slot 0 would be picked if set were
        // ignored.
        s.cars = {nullptr, placed};
        s.set = 1;
        s.cam = camera;
        s.pause = pause;
        s.refuelManager = gauge;
    });
    EXPECT_TRUE(placed->activeSelf());
    EXPECT_EQ(camera->target.get(), placed->transform());
    EXPECT_EQ(gauge->rigid.get(), placedBody);
    // The pause menu restarts and recovers the car being driven, not the idle spawned one.
    EXPECT_EQ(pause->carRigid.get(), placedBody);
    EXPECT_EQ(pause->car.get(), placedController);
    // The normal spawn still takes place in test mode, so two cars exist and only the placed one
    // is handed over.
    EXPECT_NE(car(), placedBody);
}

TEST_F(SelectCarTest, ResetStandsTheCarUpLiftedAndStopped) {
    createSelectCar();
    // Pitch and roll are both far from level, so a reset that cleared only one of them would fail.
    car()->setRotation(Quaternion::euler(25, 130, -70));
    car()->setPosition({5, 2, 40});
    car()->setVelocity({3, -1, 12});
    car()->setAngularVelocity({1, 2, 3});

    selectCar->ResetCar();
    const Vector3 e = car()->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    // The whole rotation must be a pure turn about y. The expected yaw is taken from the tumbled
    // rotation's own Euler angles, since 130 need not come back unchanged from the conversion.
    EXPECT_NEAR(Quaternion::angle(car()->transform()->rotation(), Quaternion::euler(0, e.y, 0)), 0.0f, 1e-2f);
    EXPECT_NEAR(e.y, (Quaternion::euler(25, 130, -70)).eulerAngles().y, 1e-2f);
    // A reset lifts the car by 1.1 from where it lies: 2 + 1.1 = 3.1.
    EXPECT_NEAR(car()->transform()->position().y, 3.1f, 1e-4f);
    EXPECT_TRUE(car()->velocity() == Vector3::zero());
    EXPECT_TRUE(car()->angularVelocity() == Vector3::zero());
}

TEST_F(SelectCarTest, SecondResetWithinTheCoolDownDoesNothing) {
    createSelectCar([](SelectCar& s) { s.maxWaitReset = 1.0f; });
    car()->setPosition({0, 1, 0});
    selectCar->ResetCar();
    // 1 + 1.1 = 2.1. The rest of the test builds on this height, so it stops here if the first
    // reset failed.
    ASSERT_NEAR(car()->transform()->position().y, 2.1f, 1e-4f);

    step(40, kDt); // 0.8 s
    // The new speed is a marker: a reset that went through would set it to zero as well as lift
    // the car.
    car()->setVelocity({0, 0, 9});
    selectCar->ResetCar();
    EXPECT_TRUE(selectCar->cantReset);
    EXPECT_NEAR(car()->transform()->position().y, 2.1f, 1e-4f);
    EXPECT_TRUE(car()->velocity() == Vector3(0, 0, 9));

    step(12, kDt); // 1.04 s: past the cool-down plus its one frame
    EXPECT_FALSE(selectCar->cantReset);
    selectCar->ResetCar();
    // The lift adds to the current height, 2.1 + 1.1 = 3.2, which shows that exactly two of the
    // three resets took effect.
    EXPECT_NEAR(car()->transform()->position().y, 3.2f, 1e-4f);
    EXPECT_TRUE(car()->velocity() == Vector3::zero());
}

// Where the car is put and where it must be one frame later; equal positions mean that no wrap is
// expected.
struct WrapCase {
    const char* name;
    Vector3 from;
    Vector3 to;
};

class WrapAround : public SelectCarTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapAround, CarLeavingAnEndReentersAtTheOther) {
    const WrapCase& c = GetParam();
    createSelectCar();
    // A little pitch and roll is included so that a wrap which kept only the yaw would be noticed.
    const Quaternion heading = Quaternion::euler(3, 170, -2);
    car()->setRotation(heading);
    car()->setPosition(c.from);
    // At this speed a simulated frame would add 25 * 0.02 = 0.5 to z, so the exact z check below
    // depends on the car not being simulated here.
    car()->setVelocity({1, 0, 25});
    step(1, kDt);
    const Vector3 p = car()->transform()->position();
    EXPECT_NEAR(p.x, c.to.x, 1e-3f);
    EXPECT_NEAR(p.y, c.to.y, 1e-3f);
    // z is compared exactly because a wrap places the car on the boundary value itself, while x
    // and y are shifted by an offset.
    EXPECT_EQ(p.z, c.to.z);
    EXPECT_TRUE(car()->velocity() == Vector3(1, 0, 25));
    EXPECT_NEAR(Quaternion::angle(car()->transform()->rotation(), heading), 0.0f, 1e-3f);
}

// Beyond the far end the car gets x + 71 and y - 0.4, so (10, 1) becomes (81, 0.6). Beyond the
// near end it gets x - 71 and y + 0.9, so (10, 1) becomes (-61, 1.9). The two height offsets do
// not cancel out. Both limits are exclusive: a car lands exactly on the opposite limit and must
// stay there, or it would jump back on the next frame.
INSTANTIATE_TEST_SUITE_P(Boundaries, WrapAround,
                         ::testing::Values(WrapCase{"AtFarEndStays", {10, 1, 1241.0f}, {10, 1, 1241.0f}},
                                           WrapCase{"BeyondFarEnd", {10, 1, 1241.01f}, {81, 0.6f, -2331.0f}},
                                           WrapCase{"AtNearEndStays", {10, 1, -2331.0f}, {10, 1, -2331.0f}},
                                           WrapCase{
                                               "BeyondNearEnd", {10, 1, -2331.01f}, {-61, 1.9f, 1241.0f}},
                                           WrapCase{"MidMap", {-4, 2, 0}, {-4, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectCarTest, DrivingOffTheFarEndKeepsGoingFromTheNearEnd) {
    // Only with physics does the velocity move the car, so here it crosses the limit by driving
    // instead of being placed beyond it.
    engine::createPhysicsSubsystem(*world);
    createSelectCar();
    // 6 units before the limit at 30 * 0.02 = 0.6 per frame, so the crossing comes after about ten
    // frames, well within the 50 allowed.
    car()->setPosition({0, 1, 1235});
    car()->setRotation(Quaternion::identity());
    car()->setVelocity({0, 0, 30});
    Vector3 before = car()->transform()->position();
    int frames = 0;
    // A wrap is recognised by z turning negative. By then, before holds the last position ahead of
    // the jump, from which the offsets are measured.
    for (; frames < 50 && car()->transform()->position().z > 0; ++frames) {
        before = car()->transform()->position();
        step(1, kDt);
    }
    ASSERT_LT(frames, 50) << "the car never wrapped";
    EXPECT_GT(before.z, 1241.0f - 30 * kDt); // it wrapped on the frame it crossed
    const Vector3 p = car()->transform()->position();
    EXPECT_NEAR(p.x, before.x + 71.0f, 0.01f);
    EXPECT_NEAR(p.y, before.y - 0.4f, 0.02f); // less whatever the car settled in that frame
    EXPECT_EQ(p.z, -2331.0f);
    EXPECT_NEAR(car()->velocity().z, 30.0f, 0.5f);
    step(10, kDt);
    // Ten more frames cover 10 * 0.6 = 6 units, so z should be near -2325; a second wrap would put
    // it far away.
    EXPECT_NEAR(car()->transform()->position().z, -2331.0f + 10 * 30 * kDt, 0.2f);
}

TEST_F(SelectCarTest, MapWithoutLaneManagerSpawnsTheCarAndNoTraffic) {
    LogCapture log;
    createSelectCar([](SelectCar& s) { s.AiCount = 12; });
    step(2, kDt);
    EXPECT_NE(car(), nullptr);
    EXPECT_EQ(traffic::TrafficLaneManager::instance(), nullptr);
    // Unlike InitTraffic, SelectCar must stay silent when the map has no lanes, even though 12
    // cars were asked for.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("traffic"), std::string::npos) << line;
}

TEST_F(SelectCarTest, MapWithLaneManagerStartsTrafficAroundTheCarOnTheFirstFrame) {
    auto* lanes = make("Traffic")->addComponent<RecordingLanes>();
    createSelectCar([](SelectCar& s) { s.AiCount = 3; });
    EXPECT_TRUE(lanes->spawns.empty()); // not before the first frame
    // Three frames are run, yet one monitored transform and three spawns are expected, so traffic
    // must start once and not on each frame.
    step(3, kDt);
    ASSERT_EQ(lanes->monitored.size(), 1u);
    EXPECT_EQ(lanes->monitored[0], car()->transform());
    EXPECT_EQ(lanes->maps, std::vector<int>{0});
    EXPECT_EQ(lanes->spawns, (std::vector<std::pair<int, int>>(3, {-1, -1})));
}

TEST_F(SelectCarTest, MissingTemplateIsLoggedAndNothingBreaks) {
    // The fixture offers no template for this number, so the spawn fails and car() stays null. The
    // reset and the frames that follow must cope with that.
    Config::car = 11;
    LogCapture log;
    createSelectCar();
    selectCar->ResetCar();
    step(3, kDt);
    EXPECT_EQ(car(), nullptr);
    EXPECT_TRUE(log.contains("car11"));
}

TEST_F(SelectCarTest, ShowroomLiveriesComeFromTheStoreOrTheLastLoaded) {
    auto renderer = [&](const char* name) {
        engine::GameObject* go = make(name);
        auto* r = go->addComponent<engine::MeshRenderer>();
        // Each renderer gets a material of its own, so a livery put on one showroom car cannot
        // show up on another.
        r->setSharedMaterial(std::make_shared<engine::Material>());
        return r;
    };
    auto* showroom0 = renderer("Showroom0");
    auto* showroom2 = renderer("Showroom2");
    auto factory0 = flatTexture(2, 2, engine::Color32(1, 2, 3, 255));
    auto factory2 = flatTexture(2, 2, engine::Color32(4, 5, 6, 255));
    auto painted2 = noiseTexture(8, 8, 4);
    LiveryStore::WriteTextureToStore("car2", *painted2);
    PlayerPrefs::SetInt("car2save", 1);
    PlayerPrefs::SetInt("car0save", 1);
    PlayerPrefs::SetString("car0", "@@@@"); // damaged: car 0 keeps its factory livery

    createSelectCar([&](SelectCar& s) {
        // Each showroom renderer has a single material, so the body index of these three cars has
        // to be 0.
        s.ids[0] = s.ids[1] = s.ids[2] = 0;
        // Slot 1 is empty in both lists and must be skipped without stopping the loop before car
        // 2.
        s.carsd = {showroom0, nullptr, showroom2};
        s.loadText = {factory0, nullptr, factory2};
    });
    selectCar->LoadAllTextures();
    EXPECT_EQ(showroom0->materials()[0]->mainTexture(), factory0);
    auto shown2 = std::dynamic_pointer_cast<engine::Texture2D>(showroom2->materials()[0]->mainTexture());
    ASSERT_NE(shown2, nullptr);
    EXPECT_TRUE(shown2->GetPixels32() == painted2->GetPixels32());
    // The livery read from the store also replaces the factory texture in the list, so the list
    // holds what was last loaded.
    EXPECT_EQ(selectCar->loadText[2], shown2);
}

} // namespace
} // namespace game::test
