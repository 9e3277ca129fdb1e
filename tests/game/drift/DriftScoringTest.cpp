// Drift scoring, frame by frame: scripted sliding-flag sequences drive the scorer and each step
// checks what the player sees (gauge, score, multiplier label, pop-ups, sound) and what is stored.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "packages/vehicle/CarWheel.h"
#include "tests/game/drift/DriftFixture.h"

namespace game::test {
namespace {

// Drives the drift scorer through a table of cases: apply() stores coins, builds the HUD and seeds
// the scorer's state, then each step performs an optional action, sets how many wheels slide, runs
// its frames and calls check(). State carries on from step to step, so a case reads as one
// continuous drift. The expected numbers also pin down the order within a frame, where gauge fill
// and score text show the values from before that frame's gains. The tests at the end cover the
// scorer's links to the stored balance, the gameplay canvas, the wheels and the collision hook.
constexpr float kDt = 1.0f / 64.0f; // exact in binary, so gauge and score sums are exact too

// Where a drift starts from (after the scorer has been created).
struct Start {
    float gauge = 0.0f;
    float score = 0.0f;
    bool canDrift = false;
    bool canBeDrifting = false;
    // When false, even an empty gauge is settled on the first frame, which writes the balance; a
    // case that sets true begins from a closed drift.
    bool stopCalculate = false;
    const char* label = "1X";
    int multiplier = 1;
    bool labelShown = false;
    std::string shownScore;
    // Seeded apart from the gauge and need not match it: with the game finished, a fill of 0.5
    // must stay although the gauge starts at 1 of 100.
    float shownFill = 0.0f;
    // Unset leaves the store without a "coins" key, so a case can check that the scorer writes the
    // key itself.
    std::optional<int> storedCoins;
    bool gameFinished = false;
};

// Done once, before the step's frames. JumpScore writes the score directly, to leap over
// multiplier thresholds that steady scoring would meet one by one.
enum class Before { Nothing, FailDrift, StopDrift, JumpScore };

// What the player can see (and what the store holds) after a step; unset fields are not checked.
struct Expect {
    std::optional<float> gauge;
    // Lags the gauge by one frame's gain: going from 99 to 101.5 shows 0.99, and the next frame
    // shows 1.015 while the gauge itself is cut to 100.
    std::optional<float> fill;
    std::optional<float> score;
    std::optional<std::string> scoreText;
    std::optional<std::string> label;
    std::optional<int> multiplier;
    std::optional<bool> labelShown;
    std::optional<bool> punched; // the label's step animation was restarted this frame
    std::optional<float> turn;   // the gauge's spin, degrees
    std::optional<int> storedCoins;
    std::optional<std::string> coinsText;
    // An empty list demands that none is up, while unset skips the check.
    std::optional<std::vector<std::string>> popups;
    std::optional<engine::Color> popupColor; // of every live pop-up
    // A failed drift colours the template too, not just the copy it puts up.
    std::optional<engine::Color> templateColor;
    // The fixture's payout clip is 22050 samples at 44100 Hz, half a second, so a payout's sound
    // has to be checked soon after it starts.
    std::optional<bool> sound;
};

struct Step {
    const char* what;
    // When the count falls below driftValue during a fill, that frame leaves the gauge where it is
    // and the drain starts a frame later. Sliding again during a drain still costs that frame's
    // drain: 50 - 1 + 1.5 = 50.5.
    int sliding = 0; // wheels sliding in these frames
    // With 0 no frame runs, and the check sees what the action did by itself, as right after
    // failDrift().
    int frames = 1;
    Before before = Before::Nothing;
    float jumpTo = 0.0f; // the score after a JumpScore
    Expect expect;
};

struct DriftCase {
    const char* name;
    // Wheels that must slide together before the gauge fills: with 3, two sliding wheels leave it
    // at 0.
    int driftValue = 2;
    float speedAdd = 96.0f;   // 1.5 gauge units a frame; the drain at 1X is 1 a frame
    float scoreSpeed = 64.0f; // 1 point a frame per multiplier unit
    Start start;
    std::vector<Step> steps;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const DriftCase& c, std::ostream* os) {
    *os << c.name;
}

// Writing {} for the popups field would leave the optional unset and skip the check; this gives it
// an empty list.
std::vector<std::string> none() {
    return {};
}

// The numbers follow from the 1/64 s frame. Draining takes 1, 1.5, 1.75 and 2 gauge units a frame
// at 1X to 4X. The multiplier is chosen from the score before the frame's gain and then applied to
// that gain: at 701 it turns 3X, and 32 / 64 * 3 adds 1.5 to give 702.5. A completed drift pays
// score / 10 cut to whole coins, 109.5 giving 10, one frame after the gauge has emptied. A failed
// drift shows its loss times the multiplier: 505 / 10 * 3 is 151.5, shown as 151.
const DriftCase kCases[] = {
    {"FewerWheelsThanDriftValueLeaveTheGaugeStill",
     3,
     96.0f,
     64.0f,
     {},
     {{"two of three wheels",
       2,
       30,
       Before::Nothing,
       0,
       {.gauge = 0.0f, .scoreText = "", .labelShown = false}},
      {"three wheels", 3, 1, Before::Nothing, 0, {.gauge = 1.5f}},
      {"four wheels", 4, 1, Before::Nothing, 0, {.gauge = 3.0f}}}},

    {"GaugePassingHundredShowsFullThenClampsAndScores",
     2,
     160.0f,
     64.0f,
     {.gauge = 99.0f, .canDrift = true, .shownFill = 0.98f},
     {{"filling past 100", 4, 1, Before::Nothing, 0, {.gauge = 101.5f, .fill = 0.99f, .score = 0.0f}},
      {"shown full, then clamped",
       4,
       1,
       Before::Nothing,
       0,
       {.gauge = 100.0f, .fill = 1.015f, .score = 1.0f, .scoreText = "", .turn = 0.0f}},
      {"scoring",
       4,
       1,
       Before::Nothing,
       0,
       {.gauge = 100.0f,
        .score = 2.0f,
        .scoreText = "1",
        .label = "1X",
        .labelShown = true,
        .turn = -500.0f * kDt}}}},

    {"ScoreOf109_5PaysTenCoinsWithPopUpAndSound",
     2,
     96.0f,
     64.0f,
     {.gauge = 1.0f, .score = 109.5f, .canBeDrifting = true, .labelShown = true, .storedCoins = 50},
     {{"drained",
       0,
       1,
       Before::Nothing,
       0,
       {.gauge = 0.0f, .storedCoins = 50, .popups = none(), .sound = false}},
      {"settled",
       0,
       1,
       Before::Nothing,
       0,
       {.gauge = 0.0f,
        .scoreText = "",
        .labelShown = false,
        .storedCoins = 60,
        .coinsText = "60",
        .popups = std::vector<std::string>{"10"},
        .popupColor = kComplete,
        .sound = true}},
      {"pop-up still up just before 1.5 s",
       0,
       94,
       Before::Nothing,
       0,
       {.popups = std::vector<std::string>{"10"}}},
      {"pop-up gone at 1.5 s", 0, 2, Before::Nothing, 0, {.storedCoins = 60, .popups = none()}}}},

    {"ScoreOf9PaysNothing",
     2,
     96.0f,
     64.0f,
     {.gauge = 1.0f, .score = 9.0f, .canBeDrifting = true, .storedCoins = 50},
     {{"settled",
       0,
       2,
       Before::Nothing,
       0,
       {.gauge = 0.0f, .storedCoins = 50, .coinsText = "50", .popups = none(), .sound = false}}}},

    {"FirstFrameSettlesAnEmptyDriftAndWritesCoins",
     2,
     96.0f,
     64.0f,
     {},
     {{"first frame",
       0,
       1,
       Before::Nothing,
       0,
       {.storedCoins = 0, .coinsText = "0", .popups = none(), .sound = false}}}},

    {"Score700ShowsTwoXAnd701ThreeXThenDrainsAt1_75",
     2,
     96.0f,
     32.0f,
     {.gauge = 100.0f,
      .score = 699.0f,
      .canDrift = true,
      .canBeDrifting = true,
      .label = "2X",
      .multiplier = 2,
      .labelShown = true},
     {{"score reaches 701, label read at 700",
       4,
       2,
       Before::Nothing,
       0,
       {.score = 701.0f, .scoreText = "700", .label = "2X", .multiplier = 2, .punched = false}},
      {"label read at 701",
       4,
       1,
       Before::Nothing,
       0,
       {.score = 702.5f, .scoreText = "701", .label = "3X", .multiplier = 3, .punched = true}},
      {"wheels stop", 0, 1, Before::Nothing, 0, {.gauge = 100.0f}},
      {"drains", 0, 1, Before::Nothing, 0, {.gauge = 98.25f, .score = 702.5f}}}},

    {"DrainAtOneX",
     2,
     96.0f,
     64.0f,
     {.gauge = 50.0f, .score = 150.0f, .canBeDrifting = true, .labelShown = true},
     {{"one frame", 0, 1, Before::Nothing, 0, {.gauge = 49.0f, .label = "1X"}}}},
    {"DrainAtTwoX",
     2,
     96.0f,
     64.0f,
     {.gauge = 50.0f,
      .score = 400.0f,
      .canBeDrifting = true,
      .label = "2X",
      .multiplier = 2,
      .labelShown = true},
     {{"one frame", 0, 1, Before::Nothing, 0, {.gauge = 48.5f, .label = "2X"}}}},
    {"DrainAtThreeX",
     2,
     96.0f,
     64.0f,
     {.gauge = 50.0f,
      .score = 800.0f,
      .canBeDrifting = true,
      .label = "3X",
      .multiplier = 3,
      .labelShown = true},
     {{"one frame", 0, 1, Before::Nothing, 0, {.gauge = 48.25f, .label = "3X"}}}},
    {"DrainAtFourX",
     2,
     96.0f,
     64.0f,
     {.gauge = 50.0f,
      .score = 1200.0f,
      .canBeDrifting = true,
      .label = "4X",
      .multiplier = 4,
      .labelShown = true},
     {{"one frame", 0, 1, Before::Nothing, 0, {.gauge = 48.0f, .label = "4X"}}}},

    {"JumpFrom250To800LeavesOneXForTheRestOfTheDrift",
     2,
     96.0f,
     64.0f,
     {.gauge = 100.0f, .score = 250.0f, .canDrift = true, .canBeDrifting = true, .labelShown = true},
     {{"the jump", 4, 1, Before::JumpScore, 800.0f, {.score = 801.0f, .label = "1X", .multiplier = 1}},
      {"sliding on past 1100",
       4,
       400,
       Before::Nothing,
       0,
       {.score = 1201.0f, .label = "1X", .multiplier = 1}}}},

    {"TwoXWithJumpTo1200BecomesThreeXThenFourX",
     2,
     96.0f,
     32.0f,
     {.gauge = 100.0f,
      .score = 400.0f,
      .canDrift = true,
      .canBeDrifting = true,
      .label = "2X",
      .multiplier = 2,
      .labelShown = true},
     {{"the jump", 4, 1, Before::JumpScore, 1200.0f, {.label = "3X", .multiplier = 3, .punched = true}},
      {"next frame", 4, 1, Before::Nothing, 0, {.label = "4X", .multiplier = 4, .punched = true}},
      {"no further step", 4, 1, Before::Nothing, 0, {.label = "4X", .multiplier = 4}}}},

    {"WallHitWhileDrainingShowsTheLossAndStoresNothing",
     2,
     96.0f,
     64.0f,
     {.gauge = 50.0f,
      .score = 505.0f,
      .canBeDrifting = true,
      .label = "3X",
      .multiplier = 3,
      .labelShown = true,
      .storedCoins = 50},
     {{"the hit",
       0,
       0,
       Before::FailDrift,
       0,
       {.gauge = 0.0f,
        .score = 0.0f,
        .popups = std::vector<std::string>{"151"},
        .popupColor = kFail,
        .templateColor = kFail,
        .sound = false}},
      {"afterwards",
       0,
       120,
       Before::Nothing,
       0,
       {.gauge = 0.0f,
        .scoreText = "",
        .labelShown = false,
        .storedCoins = 50,
        .coinsText = "50",
        .popups = none(),
        .sound = false}}}},

    {"CollisionWhileFillingLosesNothing",
     2,
     96.0f,
     64.0f,
     {.gauge = 40.0f, .canDrift = true, .storedCoins = 50},
     {{"the hit", 4, 0, Before::FailDrift, 0, {.gauge = 0.0f, .popups = none()}},
      {"sliding on starts a new drift", 4, 1, Before::Nothing, 0, {.gauge = 1.5f, .storedCoins = 50}}}},

    {"SlidingAgainWhileDrainingContinuesTheScore",
     2,
     96.0f,
     64.0f,
     {.gauge = 60.0f, .score = 300.0f, .canBeDrifting = true, .labelShown = true, .storedCoins = 50},
     {{"draining", 0, 10, Before::Nothing, 0, {.gauge = 50.0f, .score = 300.0f, .storedCoins = 50}},
      {"sliding again: drains, then refills", 4, 1, Before::Nothing, 0, {.gauge = 50.5f, .score = 300.0f}},
      {"refilled", 4, 33, Before::Nothing, 0, {.gauge = 100.0f, .score = 300.0f}},
      {"scoring from where it was",
       4,
       1,
       Before::Nothing,
       0,
       {.score = 301.0f, .storedCoins = 50, .popups = none()}}}},

    {"GameFinishedStillPaysButFreezesTheDisplays",
     2,
     96.0f,
     64.0f,
     {.gauge = 1.0f,
      .score = 250.0f,
      .canBeDrifting = true,
      .labelShown = true,
      .shownScore = "250",
      .shownFill = 0.5f,
      .storedCoins = 50,
      .gameFinished = true},
     {{"settled",
       0,
       2,
       Before::Nothing,
       0,
       {.gauge = 0.0f,
        .fill = 0.5f,
        .scoreText = "250",
        .labelShown = true,
        .storedCoins = 75,
        .coinsText = "75",
        .popups = std::vector<std::string>{"25"},
        .sound = true}}}},

    {"MultiplierCarriesIntoTheNextDriftUntilScore101",
     2,
     6400.0f,
     64.0f,
     {.stopCalculate = true, .label = "3X", .multiplier = 3},
     {{"gauge fills at once", 4, 1, Before::Nothing, 0, {.gauge = 100.0f}},
      {"scores at the old multiplier",
       4,
       33,
       Before::Nothing,
       0,
       {.score = 99.0f, .label = "3X", .multiplier = 3}},
      {"passes 101", 4, 1, Before::Nothing, 0, {.score = 102.0f, .label = "3X", .multiplier = 3}},
      {"drops to 1X without animation",
       4,
       1,
       Before::Nothing,
       0,
       {.score = 103.0f, .label = "1X", .multiplier = 1, .punched = false}}}},

    {"StopDriftDrainsFromTheNextFrame",
     2,
     96.0f,
     64.0f,
     {.gauge = 100.0f, .score = 200.0f, .canDrift = true, .canBeDrifting = true, .labelShown = true},
     {{"stopped", 0, 1, Before::StopDrift, 0, {.gauge = 99.0f, .score = 200.0f}}}},
};

class DriftScoring : public DriftFixture, public ::testing::WithParamInterface<DriftCase> {
protected:
    void apply(const DriftCase& c) {
        // The scorer reads the balance when buildHud() creates it, so storing it afterwards would
        // be too late.
        if (c.start.storedCoins) engine::PlayerPrefs::SetInt("coins", *c.start.storedCoins);
        buildHud();
        drift->driftValue = c.driftValue;
        drift->speedAdd = c.speedAdd;
        drift->scoreSpeed = c.scoreSpeed;
        // From here on the values replace what buildHud() set, so they must come after it and
        // before the first frame.
        drift->driftAmount = c.start.gauge;
        drift->addScore = c.start.score;
        drift->canDrift = c.start.canDrift;
        drift->canBeDrifting = c.start.canBeDrifting;
        drift->stopCalculate = c.start.stopCalculate;
        drift->MultimleScore = c.start.multiplier;
        drift->gameFinished = c.start.gameFinished;
        label->text = c.start.label;
        label->gameObject()->setActive(c.start.labelShown);
        // The label has been up for a while: its entrance punch is over.
        punch->playing = false;
        label->transform()->setLocalScale({1, 1, 1});
        score->text = c.start.shownScore;
        gauge->fillAmount = c.start.shownFill;
    }

    // Compares just the fields that are set. The comparisons are all EXPECTs, so one wrong value
    // does not hide the others, and the trace names the step they belong to.
    void check(const Expect& e, const std::string& where) {
        SCOPED_TRACE(where);
        if (e.gauge) {
            EXPECT_FLOAT_EQ(drift->driftAmount, *e.gauge);
        }
        if (e.fill) {
            EXPECT_FLOAT_EQ(gauge->fillAmount, *e.fill);
        }
        if (e.score) {
            EXPECT_FLOAT_EQ(drift->addScore, *e.score);
        }
        if (e.scoreText) {
            EXPECT_EQ(score->text, *e.scoreText);
        }
        if (e.label) {
            EXPECT_EQ(label->text, *e.label);
        }
        if (e.multiplier) {
            EXPECT_EQ(drift->MultimleScore, *e.multiplier);
        }
        if (e.labelShown) {
            EXPECT_EQ(labelShown(), *e.labelShown);
        }
        if (e.punched) {
            // A frame is about 0.016 s, so under 0.05 s means the punch began within the last
            // three frames or so; one left from a much earlier multiplier step does not pass for a
            // new one.
            EXPECT_EQ(punch->playing && punch->elapsed < 0.05f, *e.punched);
            if (*e.punched) {
                EXPECT_GT(label->transform()->localScale().x, 1.4f) << "the label swells";
            }
        }
        if (e.turn) {
            // One frame of spin at -500 degrees a second is -7.8125; gaugeTurn() gives it signed,
            // not as 352.1875.
            EXPECT_NEAR(gaugeTurn(), *e.turn, 1e-3f);
        }
        if (e.storedCoins) {
            // The key is checked as well as the value, so an expected 0 has to be a balance that
            // was written.
            EXPECT_TRUE(engine::PlayerPrefs::HasKey("coins"));
            EXPECT_EQ(engine::PlayerPrefs::GetInt("coins"), *e.storedCoins);
        }
        if (e.coinsText) {
            EXPECT_EQ(coinsLabel->text, *e.coinsText);
        }
        if (e.popups) {
            EXPECT_EQ(popupTexts(), *e.popups);
        }
        if (e.popupColor) {
            for (engine::Text* p : popups())
                EXPECT_EQ(p->color, *e.popupColor);
        }
        if (e.templateColor) {
            EXPECT_EQ(popupTemplate->color, *e.templateColor);
        }
        if (e.sound) {
            EXPECT_EQ(source->isPlaying(), *e.sound);
        }
    }
};

TEST_P(DriftScoring, FrameByFrame) {
    const DriftCase& c = GetParam();
    apply(c);
    for (const Step& s : c.steps) {
        switch (s.before) {
        case Before::FailDrift:
            drift->failDrift();
            break;
        case Before::StopDrift:
            drift->stopDrift();
            break;
        case Before::JumpScore:
            // Written between frames, so the next frame chooses the multiplier from it: at 2X a
            // jump to 1200 gives 3X first and 4X a frame later, while at 1X a jump to 800 stays
            // 1X.
            drift->addScore = s.jumpTo;
            break;
        case Before::Nothing:
            break;
        }
        slidingWheels = s.sliding;
        step(s.frames, kDt);
        check(s.expect, s.what);
    }
}

// GoogleTest wants unique names made of letters, digits and underscores, so the case for 109.5 is
// spelt 109_5.
INSTANTIATE_TEST_SUITE_P(Sequences, DriftScoring, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DriftWiring : public DriftFixture {};

TEST_F(DriftWiring, StoredBalanceIsShownOnCreation) {
    engine::PlayerPrefs::SetInt("coins", 1234);
    buildHud();
    EXPECT_EQ(drift->allScore, 1234);
    EXPECT_EQ(coinsLabel->text, "1234");
}

TEST_F(DriftWiring, DriftCanvasFollowsTheGameplayCanvas) {
    buildHud();
    engine::GameObject* gameplay = make("GameplayCanvas");
    // The link is made after the HUD is built. A change of the gameplay canvas reaches the drift
    // canvas when the scorer next runs, hence the step before each check.
    drift->gameplayCanvas = gameplay;
    gameplay->setActive(false);
    step(1, kDt);
    EXPECT_FALSE(canvas->activeSelf());
    gameplay->setActive(true);
    step(1, kDt);
    EXPECT_TRUE(canvas->activeSelf());
}

TEST_F(DriftWiring, ScoringHidesThePopUpTemplate) {
    buildHud();
    // Shown on purpose, against its usual hidden state, since otherwise the check below could not
    // fail.
    popupTemplate->gameObject()->setActive(true);
    // A full gauge with both flags set makes the very first frame a scoring one, with no frames
    // spent filling.
    drift->driftAmount = 100.0f;
    drift->canDrift = true;
    drift->canBeDrifting = true;
    drift->speedAdd = 96.0f;
    drift->scoreSpeed = 64.0f;
    drift->driftValue = 2;
    slidingWheels = 2;
    step(1, kDt);
    EXPECT_FALSE(popupTemplate->gameObject()->activeSelf());
}

TEST_F(DriftWiring, WheelsRegisterThemselvesAtTheirNumber) {
    buildHud();
    // The wheel numbers come from the car template, so they are set before the wheels wake up.
    std::vector<vehicle::CarWheel*> byNumber(5, nullptr);
    // Created out of order, so a list filled in creation order would not match; number 4 lies past
    // the four slots the fixture makes.
    for (int n : {2, 0, 3, 1, 4}) {
        engine::GameObject* w = make("Wheel" + std::to_string(n));
        w->setActive(false);
        auto* wheel = w->addComponent<vehicle::CarWheel>();
        wheel->wheelNumber = n;
        w->setActive(true);
        byNumber[static_cast<size_t>(n)] = wheel;
    }
    ASSERT_EQ(drift->wheels.size(), 5u) << "a wheel past the scene's slots grows the list";
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(drift->wheels[static_cast<size_t>(n)].get(), byNumber[static_cast<size_t>(n)]) << n;
}

TEST_F(DriftWiring, CarCollisionHookFailsTheDrift) {
    buildHud();
    // Gives a loss of 250 / 10 * 2 = 50, which the hook must show at once, with no frame run.
    drift->addScore = 250.0f;
    drift->MultimleScore = 2;
    drift->driftAmount = 100.0f;
    drift->canBeDrifting = true;
    engine::GameObject* drifting = engine::GameObject::find("Drifting");
    ASSERT_NE(drifting, nullptr);
    EXPECT_TRUE(vehicle::VehicleHooks::failDrift(*drifting));
    EXPECT_EQ(drift->driftAmount, 0.0f);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"50"});
}

TEST_F(DriftWiring, TooFewFlagSlotsCountAsNotSlidingAndSayWhy) {
    engine::LogCapture log;
    buildHud();
    // Shrunk after buildHud(), which gives four slots; wheels 2 and 3 then have no slot for their
    // flag.
    drift->goDrift.assign(2, 0);
    drift->driftValue = 2;
    drift->speedAdd = 96.0f;
    slidingWheels = 4;
    step(3, kDt);
    EXPECT_FLOAT_EQ(drift->driftAmount, 4.5f) << "the two slots there are still count";
    drift->driftValue = 3;
    step(2, kDt);
    // Two frames but one unit of drain: the first ends the fill and leaves the gauge at 4.5, the
    // second takes 1 off.
    EXPECT_FLOAT_EQ(drift->driftAmount, 4.5f - 1.0f) << "two wheels cannot reach three: the gauge drains";
    // Five frames have run with too few slots, yet the message must appear once, not once a frame.
    EXPECT_EQ(log.count("fewer than the four wheels"), 1u);
}

} // namespace
} // namespace game::test
