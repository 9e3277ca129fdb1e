// The drive in a map, frame by frame: fuel burn and the refuel stop, pause and resume with the
// Escape key, the timed restart, leaving for the menu or the garage, the water recovery and the
// high-score label.

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/HighScoreMenu.h"
#include "tests/game/driveflow/DriveFlowFixture.h"

namespace game::test {
namespace {

using engine::AudioListener;
using engine::LogCapture;
using engine::Time;

// The log entry left by the ad manager when it is asked for an interstitial, with debugLogging on
// as buildDrive sets it. Tests count this entry to learn how often an ad was requested.
constexpr const char* kInterstitial = "ShowInterstitialAd(True)";

class DriveFlow : public DriveFlowFixture {};

// ---- fuel ---------------------------------------------------------------------------------------

struct BurnCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    float speed; // m/s
    bool burns;
};

class FuelBurn : public DriveFlow, public ::testing::WithParamInterface<BurnCase> {};

// Fuel burns at one unit a second, so ten seconds of driving take the tank from 120 to 110. The
// tolerance of 0.05 allows for a frame or two, at 0.02 units each; when nothing should burn the
// value has to be exactly 120.
TEST_P(FuelBurn, OnlyDrivingFasterThanWalkingPaceBurnsFuel) {
    buildDrive();
    car->setVelocity({0, 0, GetParam().speed});
    run(10.0f);
    if (GetParam().burns)
        EXPECT_NEAR(Config::fuelNow, 110.0f, 0.05f);
    else
        EXPECT_EQ(Config::fuelNow, 120.0f);
    EXPECT_FALSE(refuelScreen->activeSelf());
}

// 0.4 m/s itself burns nothing and 0.45 does, so the limit is exclusive.
INSTANTIATE_TEST_SUITE_P(Speeds, FuelBurn,
                         ::testing::Values(BurnCase{"Standing", 0.0f, false},
                                           BurnCase{"Creeping", 0.39f, false},
                                           BurnCase{"AtTheLimit", 0.4f, false},
                                           BurnCase{"JustAbove", 0.45f, true},
                                           BurnCase{"Driving", 15.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveFlow, FullTankOpensTheRefuelScreenAfterTwoMinutesOfDriving) {
    buildDrive();
    car->setVelocity({0, 0, 8});
    // At one unit a second 120 units last 120 s. The screen is checked at 119 s and again at 120.2
    // s; the spare 0.2 s takes up the rounding gathered over some six thousand frames.
    run(119.0f);
    EXPECT_FALSE(refuelScreen->activeSelf());
    EXPECT_TRUE(allUI->activeSelf());
    EXPECT_GT(gauge->value, 0.0f);

    run(1.2f);
    EXPECT_TRUE(refuelScreen->activeSelf());
    EXPECT_FALSE(allUI->activeSelf());
    EXPECT_TRUE(gauge->refueling);
    EXPECT_TRUE(car->isKinematic()) << "the car is frozen while the refuel screen is open";
    EXPECT_TRUE(AudioListener::pause);
}

TEST_F(DriveFlow, NoFuelBurnsDuringAWaterRecovery) {
    buildDrive();
    car->setVelocity({0, 0, 8});
    // The trigger is called directly with the car's collider, so no contact has to be simulated.
    water->onTriggerEnter(carCollider);
    // One second lies wholly inside the two-second recovery; at this speed ordinary driving would
    // have left 119.
    run(1.0f);
    EXPECT_EQ(Config::fuelNow, 120.0f);
}

// ---- refuel stop --------------------------------------------------------------------------------

TEST_F(DriveFlow, RefuelStopWaitsThenFillsTheTankAndTheCarDrivesOnAsItWas) {
    // This test checks that the car really stands still and later really moves, so it needs
    // physics to turn velocity into position.
    engine::createPhysicsSubsystem(*world);
    buildDrive();
    // Less than the 0.02 units one frame burns, so the tank runs dry almost at once, while the car
    // is moving at 5 m/s.
    Config::fuelNow = 0.01f;
    const Vector3 velocity{3, 0, 4};
    const Vector3 spin{0, 0.5f, 0};
    car->setVelocity(velocity);
    car->setAngularVelocity(spin);
    step(3, kDt);
    ASSERT_TRUE(refuelScreen->activeSelf());
    // Taken after the freeze and not from startPos, because the car may have moved a little before
    // the tank ran dry.
    const Vector3 frozenAt = car->transform()->position();

    run(3.5f); // the wait is 4 s: no way on yet
    EXPECT_FALSE(goButton->activeSelf());
    EXPECT_TRUE(loadingText->activeSelf());
    refuel->GO(); // a stray call before the button shows changes nothing
    EXPECT_TRUE(refuelScreen->activeSelf());
    EXPECT_LE(Config::fuelNow, 0.0f);
    EXPECT_LT(Vector3::distance(car->transform()->position(), frozenAt), 1e-3f) << "the car stays frozen";

    // 3.5 s and 1.0 s add up to 4.5 s, past the wait of 4 s, so the button has to replace the
    // loading text.
    run(1.0f);
    ASSERT_TRUE(goButton->activeSelf());
    EXPECT_FALSE(loadingText->activeSelf());

    // Capturing starts only here, so the single ad counted below belongs to this press of GO.
    LogCapture log;
    refuel->GO();
    EXPECT_EQ(log.count(kInterstitial), 1u);
    EXPECT_EQ(Config::fuelNow, 120.0f);
    EXPECT_FALSE(refuelScreen->activeSelf());
    EXPECT_TRUE(allUI->activeSelf());
    EXPECT_FALSE(gauge->refueling);
    EXPECT_FALSE(car->isKinematic());
    // A kinematic body is held still, so the motion from before the stop has to be kept and given
    // back. Both the velocity and the spin are checked, as a car that lost either would not drive
    // on as it was.
    EXPECT_LT(Vector3::distance(car->velocity(), velocity), 1e-3f);
    EXPECT_LT(Vector3::distance(car->angularVelocity(), spin), 1e-3f);
    EXPECT_FALSE(AudioListener::pause);
    // The screen is ready for the next stop.
    EXPECT_FALSE(goButton->activeSelf());
    EXPECT_TRUE(loadingText->activeSelf());
    // If the timer kept its value, the next stop would offer the button without the full wait.
    EXPECT_EQ(refuel->tim, 0.0f);

    // The loading overlay covers the restart of the drive for waitRefuelT seconds.
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    // 0.6 s is just beyond the waitRefuelT of 0.5 s.
    run(0.6f);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(loads.empty()) << "ending a refuel stop loads no scene";
    // Two frames at 5 m/s already cover 0.2 m, so the 0.05 m asked for leaves a wide margin.
    step(2, kDt);
    EXPECT_GT(Vector3::distance(car->transform()->position(), frozenAt), 0.05f) << "the car moves on";
}

// ---- pause and the Escape key -------------------------------------------------------------------

TEST_F(DriveFlow, EscapePausesAndEscapeAgainResumes) {
    buildDrive();
    // pressEscape runs one frame with the key down and one with it up. The release matters, since
    // otherwise the second call would not count as a new press.
    pressEscape();
    EXPECT_TRUE(pauseMenu::isPause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause);
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_FALSE(controls->activeSelf());

    // The car is given a speed that burns fuel, so that only the pause can be what keeps the tank
    // full.
    car->setVelocity({0, 0, 8});
    run(2.0f);
    EXPECT_EQ(Config::fuelNow, 120.0f) << "no fuel burns while paused";

    pressEscape();
    EXPECT_FALSE(pauseMenu::isPause);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FALSE(pausePanel->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
}

TEST_F(DriveFlow, PauseCarKeepsTheDrivingControlsOnScreen) {
    buildDrive();
    // pauseCar sets the same flag and time scale as the Escape pause, but leaves active the
    // controls that Escape hides.
    menu->pauseCar();
    EXPECT_TRUE(pauseMenu::isPause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(pausePanel->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
}

struct BlockedCase {
    const char* name;
    // Brings a freshly built drive into a state in which Escape must be ignored. It is a plain
    // function pointer, so the lambdas below cannot capture anything and get all they touch as
    // arguments.
    void (*enter)(DriveFlowFixture&, pauseMenu&, GameObject& refuelScreen, DrowInWater&, engine::Collider&);
};

class EscapeBlocked : public DriveFlow, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(EscapeBlocked, EscapeDoesNothing) {
    buildDrive();
    GetParam().enter(*this, *menu, *refuelScreen, *water, *carCollider);
    // Time scale and panel are compared with what the state itself left behind, not with fixed
    // values, so the test does not depend on how each state sets them.
    const float scale = Time::timeScale();
    const bool panel = pausePanel->activeSelf();
    pressEscape();
    EXPECT_FALSE(pauseMenu::isPause);
    EXPECT_EQ(Time::timeScale(), scale);
    EXPECT_EQ(pausePanel->activeSelf(), panel);
}

INSTANTIATE_TEST_SUITE_P(
    States, EscapeBlocked,
    ::testing::Values(
        BlockedCase{"RefuelScreenOpen", [](DriveFlowFixture&, pauseMenu&, GameObject& screen, DrowInWater&,
                                           engine::Collider&) { screen.setActive(true); }},
        BlockedCase{"RestartPending",
                    [](DriveFlowFixture&, pauseMenu& m, GameObject&, DrowInWater&, engine::Collider&) {
                        // Five seconds keep the restart pending well beyond the two frames that
                        // pressEscape runs; a scene load in between would take the drive away.
                        m.waitLoad = 5.0f;
                        m.Restart();
                    }},
        BlockedCase{"RefuelPausePending",
                    [](DriveFlowFixture&, pauseMenu& m, GameObject&, DrowInWater&, engine::Collider&) {
                        // The state is set up by hand, without a real refuel stop: a long wait and
                        // the flag first, then the call that acts on them.
                        m.waitRefuelT = 5.0f;
                        m.waitRefuel = true;
                        m.afterFuel();
                    }},
        BlockedCase{"WaterRecovery", [](DriveFlowFixture&, pauseMenu&, GameObject&, DrowInWater& w,
                                        engine::Collider& c) { w.onTriggerEnter(&c); }}),
    [](const auto& info) { return std::string(info.param.name); });

// isPause is static and outlives the scene. If leaving kept it true, the first Escape on the next
// map would be taken as a resume and the game would run on.
TEST_F(DriveFlow, LeavingFromThePausePanelDoesNotStartTheNextMapPaused) {
    buildDrive();
    pressEscape();
    ASSERT_TRUE(pauseMenu::isPause);
    menu->Menu();
    step(1, kDt); // scene 1 loads and the drive is gone

    // The second build points the fixture's members at the new objects; the old pointers must not
    // be used after the load above.
    buildDrive(); // the next map
    pressEscape();
    EXPECT_TRUE(pauseMenu::isPause) << "the first Escape of a new map pauses";
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

// ---- restart and leaving ------------------------------------------------------------------------

TEST_F(DriveFlow, FirstRestartWaitsTheScenesWaitLoadThenLoadsTheLoadingScene) {
    buildDrive();
    // Restarting from a paused game gives the checks below something to undo: time scale 0, silent
    // audio and an open panel.
    pressEscape();
    LogCapture log;
    menu->Restart();
    EXPECT_EQ(log.count(kInterstitial), 1u);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_FALSE(pausePanel->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(loading->activeSelf());

    // A wait of 1 s at 0.02 s a frame is 50 frames, give or take two. The limit of 500 frames is
    // ten seconds; without any load the helper returns 501 and the check fails.
    const int frames = framesUntilLoad(500);
    EXPECT_NEAR(frames, 1.0f / kDt, 2);
    EXPECT_EQ(loads, std::vector<int>{2});
}

TEST_F(DriveFlow, RestartAfterARefuelStopWaitsMaxWait) {
    buildDrive();
    // An empty tank and a moving car bring up the refuel screen within the next two frames.
    Config::fuelNow = 0.0f;
    car->setVelocity({0, 0, 8});
    step(2, kDt);
    ASSERT_TRUE(refuelScreen->activeSelf());
    run(4.1f);
    refuel->GO();
    // The refuel overlay has to run out first, so that the frames counted below belong to the
    // restart alone.
    run(0.6f); // the refuel pause ends
    ASSERT_TRUE(controls->activeSelf());
    ASSERT_TRUE(loads.empty());

    menu->Restart();
    const int frames = framesUntilLoad(500);
    // maxWait gives 3 / 0.02 = 150 frames, against 50 for waitLoad, so the two waits cannot be
    // mistaken for each other.
    EXPECT_NEAR(frames, 3.0f / kDt, 2);
    EXPECT_EQ(loads, std::vector<int>{2});
}

struct LeaveCase {
    const char* name;
    void (pauseMenu::*handler)();
    // The value Config::isGarage must have after the handler has run.
    bool garage;
};

class Leave : public DriveFlow, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leave, LoadsTheMenuSceneUnpausedWithAnInterstitial) {
    buildDrive();
    // Starting from the opposite value means that each handler has to write the flag; one that
    // left it alone would fail.
    Config::isGarage = !GetParam().garage;
    menu->pause();
    LogCapture log;
    (menu->*GetParam().handler)();
    EXPECT_EQ(log.count(kInterstitial), 1u);
    EXPECT_EQ(Config::isGarage, GetParam().garage);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause);
    EXPECT_TRUE(loading->activeSelf());
    // Unlike Restart, leaving has no countdown: the menu scene is loaded within this one frame.
    step(1, kDt);
    EXPECT_EQ(loads, std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Handlers, Leave,
                         ::testing::Values(LeaveCase{"Garage", &pauseMenu::Garage, true},
                                           LeaveCase{"Menu", &pauseMenu::Menu, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- water recovery -----------------------------------------------------------------------------

int splashes(engine::World& w) {
    // Counts the live objects named "Splash" in the whole world. Destroyed ones are passed over,
    // so a splash that has already ended does not add to the number.
    int n = 0;
    for (auto& go : w.objects())
        if (!go->isDestroyed() && go->name() == "Splash") ++n;
    return n;
}

TEST_F(DriveFlow, WaterRecoveryIgnoresASecondTriggerAndEndsAtTheStartPoseReArmed) {
    buildDrive();
    const Vector3 startEuler = car->transform()->eulerAngles();
    // The car is moved far off, tilted and set spinning, so position, rotation and both velocities
    // all have to be restored.
    car->setPosition({60, -3, 140});
    car->setRotation(engine::Quaternion::euler(20, 100, 35));
    car->setVelocity({2, -4, 9});
    car->setAngularVelocity({1, 2, 0});

    LogCapture log;
    water->onTriggerEnter(carCollider);
    EXPECT_TRUE(water->Drowned);
    EXPECT_TRUE(menu->waterLoading);
    EXPECT_FALSE(allUI->activeSelf());
    EXPECT_TRUE(underWater->activeSelf());
    EXPECT_EQ(splashes(*world), 1);

    run(0.5f);
    // Only half a second of the two has passed. An unchanged splash count shows that the second
    // call did not begin the recovery anew.
    water->onTriggerEnter(carCollider); // still sinking: ignored
    EXPECT_EQ(splashes(*world), 1);
    EXPECT_EQ(car->drag(), pauseMenu::kWaterDrag);

    // 0.5 s and 1.7 s make 2.2 s. Had the second trigger restarted the countdown, 0.3 s would
    // still be left here.
    run(1.7f); // past the 2 s recovery
    EXPECT_FALSE(menu->waterLoading);
    EXPECT_FALSE(water->Drowned) << "the trigger is re-armed";
    EXPECT_LT(Vector3::distance(car->transform()->position(), startPos), 1e-3f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, startEuler.y, 0.01f);
    // An up vector with y near 1 means that no pitch or roll is left; the yaw is checked
    // separately above. The upper bound only leaves room for rounding.
    EXPECT_LT(car->transform()->up().y, 1.0001f);
    EXPECT_GT(car->transform()->up().y, 0.9999f);
    EXPECT_EQ(car->velocity(), Vector3::zero());
    EXPECT_EQ(car->angularVelocity(), Vector3::zero());
    EXPECT_EQ(car->drag(), pauseMenu::kDrivingDrag);
    EXPECT_FALSE(underWater->activeSelf());
    EXPECT_TRUE(allUI->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    // One ad for the whole recovery, although the trigger was called twice.
    EXPECT_EQ(log.count(kInterstitial), 1u);
    // The countdown stands at its full length again, so the next recovery takes as long as this
    // one.
    EXPECT_EQ(menu->waterWait, 2.0f);

    water->onTriggerEnter(carCollider); // a new fall into the water counts again
    EXPECT_TRUE(water->Drowned);
    // The splash of the first fall is still alive, so the new one makes two.
    EXPECT_EQ(splashes(*world), 2);
}

TEST_F(DriveFlow, OnlyThePlayersCarDrowns) {
    buildDrive();
    GameObject* other = make("Traffic");
    // This box has neither the Player tag nor a rigid body, and the call must leave the trigger,
    // the menu and the interface as they were.
    auto* box = other->addComponent<engine::BoxCollider>();
    water->onTriggerEnter(box);
    EXPECT_FALSE(water->Drowned);
    EXPECT_FALSE(menu->waterLoading);
    EXPECT_TRUE(allUI->activeSelf());
}

TEST_F(DriveFlow, WaterRecoveryRunsEvenFromAPausedGame) {
    buildDrive();
    // The pause leaves the time scale at 0. The recovery has to bring it back to 1, or a countdown
    // in game time would never end, and it has to clear isPause as well.
    menu->pauseCar();
    water->onTriggerEnter(carCollider);
    step(1, kDt);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    run(2.1f);
    EXPECT_FALSE(menu->waterLoading);
    EXPECT_FALSE(pauseMenu::isPause);
}

// ---- high score ---------------------------------------------------------------------------------

struct ScoreCase {
    const char* name;
    // False leaves the key out altogether, which is a different case from a stored zero.
    bool stored;
    float value;
    const char* label;
};

class HighScore : public DriveFlow, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(HighScore, LabelShowsTheStoredBestOrKeepsItsText) {
    const ScoreCase& c = GetParam();
    // This has to come before the object is switched on, because the label is filled during
    // activation and no frame is run afterwards. The fixture clears the preferences first, so
    // skipping the write means the key is absent.
    if (c.stored) engine::PlayerPrefs::SetFloat("highscore", c.value);
    GameObject* go = hidden("HighScore");
    auto* text = go->addComponent<engine::Text>();
    text->text = "NO SCORE YET";
    go->addComponent<HighScoreMenu>()->text = text;
    go->setActive(true);
    EXPECT_EQ(text->text, c.label);
}

// A stored zero counts as no score. Whole numbers are shown without decimals, so 1500.0 reads
// "1500", while 1234.5 keeps its fraction.
INSTANTIATE_TEST_SUITE_P(Stored, HighScore,
                         ::testing::Values(ScoreCase{"Absent", false, 0.0f, "NO SCORE YET"},
                                           ScoreCase{"Zero", true, 0.0f, "NO SCORE YET"},
                                           ScoreCase{"Whole", true, 1500.0f, "HIGHSCORE : 1500"},
                                           ScoreCase{"Fraction", true, 1234.5f, "HIGHSCORE : 1234.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the drive interface template ---------------------------------------------------------------

GameObject* child(GameObject* root, const std::string& path) {
    // The path is relative to root, with parts separated by slashes. A path that leads nowhere
    // gives null, which the callers have to check.
    engine::Transform* t = root->transform()->find(path);
    return t ? t->gameObject() : nullptr;
}

void click(GameObject* button) {
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_NE(button, nullptr);
    auto* b = button->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr);
    // The button's own handler is called without any pointer position, so what gets tested is the
    // wiring between the button and its target.
    b->onPointerClick();
}

TEST_F(DriveFlow, TemplateComesWiredPauseRefuelAndWater) {
    // The test data stays in the list because the scene files are found there, and the source
    // content adds the template. The cache is cleared so that nothing looked up under the old
    // paths is used again.
    engine::Resources::setSearchPaths({DRIVEFLOW_TEST_DATA, DRIVEFLOW_SOURCE_CONTENT});
    engine::Resources::clearCache();
    engine::LogCapture log;
    GameObject* hud = engine::Resources::instantiate("pausehud");
    ASSERT_NE(hud, nullptr) << (log.lines().empty() ? "" : log.lines().back());
    auto* hudMenu = hud->getComponent<pauseMenu>();
    auto* hudGauge = hud->getComponentInChildren<valueProgress>();
    // The refuel screen is hidden at first, so its component is found only when inactive children
    // are searched too.
    auto* hudRefuel = hud->getComponentInChildren<valueProgress1>(true);
    auto* hudWater = hud->getComponentInChildren<DrowInWater>();
    ASSERT_TRUE(hudMenu && hudGauge && hudRefuel && hudWater);
    GameObject* panel = child(hud, "DriveCanvas/PausePanel");
    GameObject* screen = child(hud, "DriveCanvas/RefuelScreen");
    GameObject* all = child(hud, "DriveCanvas/AllUI");
    ASSERT_TRUE(panel && screen && all);

    // The car, handed over as SelectCar does.
    GameObject* carGo = make("Car");
    carGo->setTag("Player");
    auto* rb = carGo->addComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    auto* box = carGo->addComponent<engine::BoxCollider>();
    // These three references are not part of the template and have to be set before the first
    // frame runs.
    hudMenu->carRigid = rb;
    hudGauge->rigid = rb;
    hudRefuel->rigid = rb;
    step(1, kDt);

    click(child(hud, "DriveCanvas/AllUI/Controls/PauseButton"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    click(child(hud, "DriveCanvas/PausePanel/ResumeButton"));
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    Config::fuelNow = 0.0f;
    rb->setVelocity({0, 0, 5});
    step(2, kDt);
    ASSERT_TRUE(screen->activeSelf());
    EXPECT_FALSE(all->activeSelf());
    GameObject* go = child(hud, "DriveCanvas/RefuelScreen/GoButton");
    // The wait is read from the template itself, as the fixture's times apply only to drives made
    // by buildDrive.
    run(hudRefuel->timMax + 0.1f);
    ASSERT_TRUE(go->activeSelf());
    click(go);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(all->activeSelf());
    EXPECT_EQ(Config::fuelNow, Config::fuelMax);

    hudWater->onTriggerEnter(box);
    EXPECT_TRUE(hudMenu->waterLoading);
    EXPECT_TRUE(child(hud, "DriveCanvas/UnderWater")->activeSelf());
    run(hudMenu->maxWaterWait + 0.1f);
    EXPECT_FALSE(child(hud, "DriveCanvas/UnderWater")->activeSelf());
    EXPECT_FALSE(hudWater->Drowned);

    // The pause button has to work again after a refuel stop and a water recovery on the same
    // interface, and the garage button then has to lead out of the pause to scene 1.
    click(child(hud, "DriveCanvas/AllUI/Controls/PauseButton"));
    click(child(hud, "DriveCanvas/PausePanel/GarageButton"));
    step(1, kDt);
    EXPECT_TRUE(Config::isGarage);
    EXPECT_EQ(loads, std::vector<int>{1});
}

} // namespace
} // namespace game::test
