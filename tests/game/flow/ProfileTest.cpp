// The player profile: what a new or returning player's profile holds after Config and GameManager
// are created, and how earned coins, stars and weapons reach the store.

#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/Text.h"
#include "game/flow/PlayerCoins.h"
#include "tests/game/flow/GameFixture.h"

namespace game::test {
namespace {

using engine::PlayerPrefs;

// Activating the profile object makes Config and GameManager copy the PlayerPrefs store into their
// static fields, so tests fill the store first, call createConfig and then read the statics. Those
// statics outlive any one object, and where a key is missing the outcome depends on the field: a
// default, a seed or the value already in memory. The save functions carry values the other way.
// SetUp empties both the store and the statics, so each test states all that it depends on.
class Profile : public GameFixture {
protected:
    // A scene object carrying the profile components, created as a scene would create it.
    Config* createConfig(bool deletePrefs = false, bool setStars = false, int starsAdd = 0) {
        engine::GameObject* go = make("Profile");
        // Kept inactive while the options are set, because deletePrefs and the stars seed are used
        // on activation.
        go->setActive(false);
        auto* c = go->addComponent<Config>();
        c->deletePrefs = deletePrefs;
        c->setStars = setStars;
        c->starsAdd = starsAdd;
        go->addComponent<GameManager>();
        go->setActive(true);
        return c;
    }
};

// With no keys stored, each weapon count becomes 1 and both fuel values 120, though SetUp had
// zeroed them: these defaults come from loading, not from the static initial values.
TEST_F(Profile, FirstRunStartsFromDefaults) {
    engine::GameObject* label = make("CoinsLabel");
    auto* text = label->addComponent<engine::Text>();
    text->text = "COINS";
    label->addComponent<PlayerCoins>()->text = text;
    createConfig();
    step(2);

    EXPECT_EQ(Config::stars, 0);
    EXPECT_EQ(Config::w1count, 1);
    EXPECT_EQ(Config::w2count, 1);
    EXPECT_EQ(Config::w3count, 1);
    EXPECT_FLOAT_EQ(Config::fuelMax, 120.0f);
    EXPECT_FLOAT_EQ(Config::fuelNow, 120.0f);
    EXPECT_EQ(GameManager::prim, 0);
    EXPECT_EQ(GameManager::sec, 0);
    EXPECT_EQ(GameManager::mel, 0);
    EXPECT_FALSE(GameManager::randomEquip);
    EXPECT_EQ(text->text, "COINS") << "without a stored balance the label keeps its scene text";
    EXPECT_TRUE(PlayerPrefs::store()->keys().empty()) << "loading the profile writes nothing";
    EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::NeverSleep);
}

// "w2count" is left out to show that each count falls back by itself: it becomes 1 while its
// neighbours take their stored 3 and 2.
TEST_F(Profile, ReturningPlayerGetsStoredValues) {
    PlayerPrefs::SetInt("w1count", 3);
    PlayerPrefs::SetInt("w3count", 2);
    PlayerPrefs::SetInt("stars", 42);
    PlayerPrefs::SetFloat("fuel", 33.5f);
    Config::fuelNow = 1.0f; // a drive left the tank almost empty
    createConfig();

    EXPECT_EQ(Config::w1count, 3);
    EXPECT_EQ(Config::w2count, 1);
    EXPECT_EQ(Config::w3count, 2);
    EXPECT_EQ(Config::stars, 42);
    EXPECT_FLOAT_EQ(Config::fuelNow, 33.5f) << "every Config refills the tank from the store";
}

// One row per source of the star balance. A stored value comes first, then the seed if setStars is
// on, and last whatever is in memory.
struct StarsCase {
    const char* name;
    bool setStars;
    int starsAdd;
    // Empty means the key is not written at all, which differs from a stored 0.
    std::optional<int> stored;
    int inMemory; // the balance before this Config is created
    int expected;
};

class StarsSeed : public Profile, public ::testing::WithParamInterface<StarsCase> {};

// Traced by row: stored 7 beats the seed 50 and gives 7; without a stored value the seed gives 50;
// with neither, the 9 in memory stays.
TEST_P(StarsSeed, StoredBalanceWinsOverTheSeed) {
    const StarsCase& c = GetParam();
    if (c.stored) PlayerPrefs::SetInt("stars", *c.stored);
    Config::stars = c.inMemory;
    createConfig(false, c.setStars, c.starsAdd);
    EXPECT_EQ(Config::stars, c.expected);
}

// The last argument names each case after its row. Test names must be unique and made of letters
// and digits, so keep new names in that form.
INSTANTIATE_TEST_SUITE_P(Profile, StarsSeed,
                         ::testing::Values(StarsCase{"SeedWithStoredValue", true, 50, 7, 0, 7},
                                           StarsCase{"SeedWithoutStoredValue", true, 50, std::nullopt, 0, 50},
                                           StarsCase{"NoSeedNoStoredValueKeepsMemory", false, 50,
                                                     std::nullopt, 9, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// The count of 4 survives although its key is gone, so the weapon counts are read before the store
// is wiped. Swapping those two steps would leave this run with the default of 1.
TEST_F(Profile, DeletePrefsWipesTheStoreButKeepsThisRunsWeaponCounts) {
    PlayerPrefs::SetInt("w1count", 4);
    PlayerPrefs::SetInt("coins", 900);
    PlayerPrefs::SetInt("unlockcar3", 1);
    createConfig(true);

    EXPECT_EQ(Config::w1count, 4);
    EXPECT_TRUE(PlayerPrefs::store()->keys().empty());
}

struct SaveCase {
    const char* name;
    int credits;
    std::optional<int> storedCoins;
    int expectedCoins;
};

class SaveCredits : public Profile, public ::testing::WithParamInterface<SaveCase> {};

// The stored balance is read and added to, not replaced: 120 + 5000 = 5120, and a missing key
// counts as 0. Credits must end at 0, or the next save would pay them a second time.
TEST_P(SaveCredits, AddsPendingCreditsToTheStoredBalance) {
    const SaveCase& c = GetParam();
    if (c.storedCoins) PlayerPrefs::SetInt("coins", *c.storedCoins);
    Config::credits = c.credits;
    Config::save();
    // With -1 as the default, the last row proves that 0 was really written and the key is not
    // just absent.
    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), c.expectedCoins);
    EXPECT_EQ(Config::credits, 0);
}

INSTANTIATE_TEST_SUITE_P(Profile, SaveCredits,
                         ::testing::Values(SaveCase{"OntoStoredCoins", 5000, 120, 5120},
                                           SaveCase{"WithoutCoinsKey", 5000, std::nullopt, 5000},
                                           SaveCase{"NothingPendingWritesTheBalance", 0, std::nullopt, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, SaveStarsThenLoadStarsRoundTrips) {
    Config::stars = 17;
    Config::saveStars();
    // Cleared in between so that the 17 can only have come from the store.
    Config::stars = 0;
    Config::loadStars();
    EXPECT_EQ(Config::stars, 17);
}

// "w1" decides for the whole set: without it the stored 9, 9 and 0 are ignored and the values in
// memory stay, so a partly saved set is not mixed in.
TEST_F(Profile, LoadWeaponsWithoutW1ChangesNothing) {
    GameManager::prim = 2;
    GameManager::sec = 3;
    GameManager::mel = 4;
    GameManager::randomEquip = true;
    PlayerPrefs::SetInt("w2", 9);
    PlayerPrefs::SetInt("w3", 9);
    PlayerPrefs::SetInt("randomEquip", 0);
    createConfig();

    EXPECT_EQ(GameManager::prim, 2);
    EXPECT_EQ(GameManager::sec, 3);
    EXPECT_EQ(GameManager::mel, 4);
    EXPECT_TRUE(GameManager::randomEquip);
}

struct RandomEquipCase {
    const char* name;
    std::optional<int> stored;
    bool expected;
};

class RandomEquipLoad : public Profile, public ::testing::WithParamInterface<RandomEquipCase> {};

// The stored number is compared with 1, not tested for being non-zero, so 2 gives false. A missing
// key also gives false as long as "w1" exists.
TEST_P(RandomEquipLoad, OnlyOneMeansTrue) {
    const RandomEquipCase& c = GetParam();
    PlayerPrefs::SetInt("w1", 1);
    PlayerPrefs::SetInt("w2", 2);
    PlayerPrefs::SetInt("w3", 3);
    if (c.stored) PlayerPrefs::SetInt("randomEquip", *c.stored);
    // Starts as the opposite of the expected value, so a load that left the field alone would fail
    // in each row, the absent one included.
    GameManager::randomEquip = !c.expected;
    createConfig();

    EXPECT_EQ(GameManager::prim, 1);
    EXPECT_EQ(GameManager::sec, 2);
    EXPECT_EQ(GameManager::mel, 3);
    EXPECT_EQ(GameManager::randomEquip, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Profile, RandomEquipLoad,
                         ::testing::Values(RandomEquipCase{"One", 1, true}, RandomEquipCase{"Zero", 0, false},
                                           RandomEquipCase{"Two", 2, false},
                                           RandomEquipCase{"Absent", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, SavedWeaponsComeBackOnTheNextLoad) {
    GameManager::prim = 5;
    GameManager::sec = 1;
    GameManager::mel = 2;
    GameManager::randomEquip = true;
    GameManager::saveWeapons();
    EXPECT_EQ(PlayerPrefs::GetInt("randomEquip"), 1);

    // Clears the static fields but not the store, which stands in for a restart; the values found
    // afterwards must have been saved.
    resetProcessState();
    createConfig();
    EXPECT_EQ(GameManager::prim, 5);
    EXPECT_EQ(GameManager::sec, 1);
    EXPECT_EQ(GameManager::mel, 2);
    EXPECT_TRUE(GameManager::randomEquip);
}

// The label reads the store again as frames run, so a change shows after one step without any
// notification. While the key is missing the scene text stays, and a negative balance is printed
// with its sign.
TEST_F(Profile, CoinLabelFollowsTheStoredBalance) {
    engine::GameObject* label = make("CoinsLabel");
    auto* text = label->addComponent<engine::Text>();
    text->text = "COINS";
    label->addComponent<PlayerCoins>()->text = text;
    step();
    EXPECT_EQ(text->text, "COINS");

    PlayerPrefs::SetInt("coins", 5120);
    step();
    EXPECT_EQ(text->text, "5120");
    PlayerPrefs::SetInt("coins", -40); // a car unlock may leave any integer
    step();
    EXPECT_EQ(text->text, "-40");
}

} // namespace
} // namespace game::test
