// The map's small helpers: the steering-mode button, the random start point, the decorative car,
// traffic without a player car and the control set shown per vehicle.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/vehicles/InitTraffic.h"
#include "game/vehicles/RandomCarSpawn.h"
#include "game/vehicles/SelectVehicle.h"
#include "game/vehicles/SpawnSet.h"
#include "game/vehicles/changeControls.h"
#include "tests/game/vehicles/CarSpawnFixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using vehicle::CarTouchPanel;

// Each test builds one map component on bare scene objects, fills its fields by hand and reads the
// result back from object states, stored preferences, recorded calls or the log. Components that
// act on activation are added to an inactive object, wired, and then switched on, so they never
// run with empty fields. Those that act on the first frame are wired on an active object and then
// advanced with step. The steering tests share one HUD, built by the fixture after the stored mode
// has been written.
constexpr float kDt = 0.02f;

class MapHelpers : public CarSpawnFixture {
protected:
    // The touch panel and the steering-mode button as a map's HUD holds them.
    void createSteeringHud() {
        // The stored mode must be written before this helper is called, because the step at its
        // end lets the panel read it.
        panel = make("TouchPanel")->addComponent<CarTouchPanel>();
        GameObject* go = make("SteeringMode");
        // Kept inactive while the hints and the panel are assigned, so that the button finds all
        // of them set when it is activated.
        go->setActive(false);
        toggle = go->addComponent<changeControls>();
        toggle->tiltControls = tiltHint = make("TiltHint");
        toggle->butControls = buttonHint = make("ButtonHint");
        toggle->controls = panel;
        go->setActive(true);
        step(1, kDt); // the panel reads the stored mode on its first frame
    }

    // These stay null until createSteeringHud has run, so only tests that call it may use them.
    CarTouchPanel* panel = nullptr;
    changeControls* toggle = nullptr;
    GameObject *tiltHint = nullptr, *buttonHint = nullptr;
};

struct ModeCase {
    const char* name;
    int stored; // -1: no "Controls" yet
    bool tilt;  // the mode the map starts in
};

class SteeringMode : public MapHelpers, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SteeringMode, TogglingTwiceReturnsToTheFirstModeAndStoresIt) {
    const ModeCase& c = GetParam();
    // A negative value leaves the key unwritten, which makes the "NothingStored" case test the
    // default.
    if (c.stored >= 0) PlayerPrefs::SetInt("Controls", c.stored);
    createSteeringHud();
    // The hint matches the mode from the first frame on, even in the first map of a process.
    EXPECT_EQ(toggle->controlTilit, c.tilt);
    EXPECT_EQ(tiltHint->activeSelf(), c.tilt);
    EXPECT_EQ(buttonHint->activeSelf(), !c.tilt);

    // For the stored value 1 this first toggle must turn tilt off, store 0 and swap the hints. For
    // 0, 7 or no value it must turn tilt on and store 1.
    toggle->ChangeControls();
    EXPECT_EQ(CarTouchPanel::tiltSteering, !c.tilt);
    EXPECT_EQ(PlayerPrefs::GetInt("Controls"), c.tilt ? 0 : 1);
    EXPECT_EQ(tiltHint->activeSelf(), !c.tilt);
    EXPECT_EQ(buttonHint->activeSelf(), c.tilt);

    toggle->ChangeControls();
    EXPECT_EQ(CarTouchPanel::tiltSteering, c.tilt);
    EXPECT_EQ(toggle->controlTilit, c.tilt);
    // The second toggle stores the mode, not the original value: a stored 7, or no value, ends as
    // 0.
    EXPECT_EQ(PlayerPrefs::GetInt("Controls"), c.tilt ? 1 : 0);
    EXPECT_EQ(tiltHint->activeSelf(), c.tilt);
    EXPECT_EQ(buttonHint->activeSelf(), !c.tilt);
}

INSTANTIATE_TEST_SUITE_P(Modes, SteeringMode,
                         ::testing::Values(ModeCase{"NothingStored", -1, false},
                                           ModeCase{"Buttons", 0, false}, ModeCase{"Tilt", 1, true},
                                           ModeCase{"OtherValueIsButtons", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapHelpers, RandomSpawnPutsThePlayerOnOneOfThePoints) {
    GameObject* player = make("Player");
    std::vector<engine::Ref<engine::Transform>> points;
    for (int i = 0; i < 4; ++i) {
        GameObject* p = make("Spawn" + std::to_string(i));
        // Position and heading both encode the index, so the chosen point can be worked out later:
        // point 3 lies at x = 300 and faces 135 degrees.
        p->transform()->setPositionAndRotation({100.0f * i, 0, 7},
                                               engine::Quaternion::euler(0, 45.0f * i, 0));
        points.push_back(p->transform());
    }
    std::set<int> used;
    // If the choice is uniform, 40 runs miss at least one of the four points with a chance of
    // about 4 * 0.75^40, or 0.00004.
    for (int run = 0; run < 40; ++run) {
        // Takes the player off the points again, so that the position read below is not left over
        // from the previous run.
        player->transform()->setPosition({-1, -1, -1});
        GameObject* go = make("SpawnSet");
        go->setActive(false);
        auto* s = go->addComponent<SpawnSet>();
        s->RandomSpawn = true;
        s->player = player->transform();
        s->spawnPoints = points;
        go->setActive(true);
        // Recovers the index from x, for example 200 / 100 = 2, with rounding to absorb float
        // error.
        const int i = static_cast<int>(std::lround(player->transform()->position().x / 100.0f));
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 4);
        EXPECT_NEAR(player->transform()->eulerAngles().y, 45.0f * i, 1e-3f);
        used.insert(i);
    }
    EXPECT_EQ(used.size(), 4u);
}

TEST_F(MapHelpers, SpawnSetLeavesThePlayerWhenOffOrWithoutPoints) {
    GameObject* player = make("Player");
    player->transform()->setPosition({3, 4, 5});
    // No points are assigned in either pass, so the second one checks that a random choice from an
    // empty list moves nothing.
    for (bool on : {false, true}) {
        GameObject* go = make("SpawnSet");
        go->setActive(false);
        auto* s = go->addComponent<SpawnSet>();
        s->RandomSpawn = on;
        s->player = player->transform();
        go->setActive(true);
        EXPECT_TRUE(player->transform()->position() == engine::Vector3(3, 4, 5));
    }
}

TEST_F(MapHelpers, RandomCarSpawnShowsExactlyOneCarOnTheFirstFrame) {
    std::vector<engine::Ref<GameObject>> cars;
    for (int i = 0; i < 5; ++i) {
        GameObject* c = make("Deco" + std::to_string(i));
        c->setActive(false);
        cars.push_back(c);
    }
    auto* spawner = make("Decor")->addComponent<RandomCarSpawn>();
    spawner->cars = cars;
    int shown = 0;
    for (auto& c : cars)
        shown += c->activeSelf();
    // The count after the frame goes on adding to the same variable, so it relies on this zero.
    EXPECT_EQ(shown, 0);
    step(1, kDt);
    for (auto& c : cars)
        shown += c->activeSelf();
    EXPECT_EQ(shown, 1);
}

TEST_F(MapHelpers, InitTrafficStartsTheMapsLanesAroundItsTransform) {
    // Takes the place of the lane manager and records the calls, so no real traffic is needed.
    auto* lanes = make("Traffic")->addComponent<RecordingLanes>();
    GameObject* centre = make("Centre");
    auto* init = make("InitTraffic")->addComponent<InitTraffic>();
    init->player = centre->transform();
    init->map = 2;
    init->AiCount = 5;
    step(1, kDt);
    EXPECT_EQ(lanes->monitored, std::vector<engine::Transform*>{centre->transform()});
    EXPECT_EQ(lanes->maps, std::vector<int>{2});
    EXPECT_EQ(lanes->spawns.size(), 5u);
}

TEST_F(MapHelpers, InitTrafficWithoutLaneManagerIsLogged) {
    engine::LogCapture log;
    auto* init = make("InitTraffic")->addComponent<InitTraffic>();
    // A count above zero asks for traffic, which gives the component a reason to look for the
    // lanes.
    init->AiCount = 5;
    step(2, kDt);
    EXPECT_TRUE(log.contains("no traffic lane manager"));
}

TEST_F(MapHelpers, SelectVehicleShowsTheControlsOfTheVehicle) {
    // Each pass makes new objects under the same names; the checks use the pointers, so the
    // duplicates do not get mixed up.
    for (bool isCar : {true, false}) {
        GameObject *pedals = make("Pedals"), *wheel = make("Wheel"), *stick = make("Stick");
        GameObject* go = make("Controls");
        go->setActive(false);
        auto* sel = go->addComponent<SelectVehicle>();
        sel->isCar = isCar;
        sel->carControl = {pedals, wheel};
        sel->planeControl = {stick};
        go->setActive(true);
        EXPECT_EQ(pedals->activeSelf(), isCar);
        EXPECT_EQ(wheel->activeSelf(), isCar);
        EXPECT_EQ(stick->activeSelf(), !isCar);
    }
}

} // namespace
} // namespace game::test
