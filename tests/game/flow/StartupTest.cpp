// Start-up pieces as a player meets them: the boot object, the single-copy object, the loading
// scene's choice of where to go and its picture rotation.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/flow/IconsChange.h"
#include "game/flow/dontDestroy.h"
#include "game/flow/loadinInit.h"
#include "tests/game/flow/GameFixture.h"

namespace game::test {
namespace {

// These tests follow control from process start to the map by watching which build indices get
// loaded. The boot object opens scene 1, the menu; the loader in scene 2 moves on to the map in
// Config::SelectedMap or back to 1. The components act as frames run, so each test builds its
// objects, steps and then compares. Two statics link the scenes: the chosen map and the index of
// the next loading picture.
class Startup : public GameFixture {};

TEST_F(Startup, BootObjectOpensTheMenuOnceAndSurvives) {
    useEmptyScenes();
    engine::GameObject* boot = make("Boot");
    boot->addComponent<dontDestroy>();
    step(3);
    // Three frames give exactly one load, so the menu is not requested again on later frames.
    ASSERT_EQ(loads, std::vector<int>{1});

    // Further scene loads keep the boot object and never bring the menu back by themselves.
    world->scenes().loadScene(2);
    step(3);
    EXPECT_EQ(loads, (std::vector<int>{1, 2}));
    EXPECT_EQ(engine::GameObject::find("Boot"), boot);
    EXPECT_TRUE(boot->getComponent<dontDestroy>()->load);
}

// The second object has the same name, as when a scene holding it is entered again. The newcomer
// gives way, so Instance keeps returning the first component and whoever holds it stays valid.
TEST_F(Startup, SecondSingletonDestroysItselfAndLeavesTheFirst) {
    useEmptyScenes();
    engine::GameObject* first = make("Services");
    first->addComponent<MySingleton1>();
    step();
    world->scenes().loadScene(1);
    step();

    engine::GameObject* second = make("Services");
    auto* copy = second->addComponent<MySingleton1>();
    // The copy is gone only after a frame has run, so the checks wait for one.
    step();
    EXPECT_TRUE(second->isDestroyed());
    EXPECT_FALSE(first->isDestroyed());
    EXPECT_EQ(MySingleton1::Instance(), first->getComponent<MySingleton1>());
    EXPECT_NE(MySingleton1::Instance(), copy);

    world->scenes().loadScene(2);
    step();
    EXPECT_FALSE(first->isDestroyed()) << "the surviving copy outlives scene loads";
}

struct LoaderCase {
    const char* name;
    bool forceLoad;
    bool garageLoading;
    bool prewaitStart;
    int selectedMap;
    // The complete list of loads, in order; an empty list means that the loader must stay idle.
    std::vector<int> expectedLoads;
};

class LoadingScene : public GameFixture, public ::testing::WithParamInterface<LoaderCase> {};

// The flags have a rank. prewaitStart stops the loader even with forceLoad on, garageLoading sends
// it to scene 1 despite a chosen map 5, and without forceLoad it goes to 1 as well. Only forceLoad
// on its own reaches the chosen map.
TEST_P(LoadingScene, GoesToTheChosenMapOrBackToTheMenu) {
    const LoaderCase& c = GetParam();
    useEmptyScenes();
    Config::SelectedMap = c.selectedMap;
    auto* loader = make("Loader")->addComponent<loadinInit>();
    // Setting the flags on an already active object works here because the loader first reads them
    // during the next step.
    loader->forceLoad = c.forceLoad;
    loader->garageLoading = c.garageLoading;
    loader->prewaitStart = c.prewaitStart;
    step(3);
    EXPECT_EQ(loads, c.expectedLoads);
}

INSTANTIATE_TEST_SUITE_P(Startup, LoadingScene,
                         ::testing::Values(LoaderCase{"FirstMap", true, false, false, 3, {3}},
                                           LoaderCase{"SecondMap", true, false, false, 5, {5}},
                                           LoaderCase{"ForceLoadOffGoesToMenu", false, false, false, 5, {1}},
                                           LoaderCase{"GarageLoadingGoesToMenu", true, true, false, 5, {1}},
                                           LoaderCase{"PrewaitStartDoesNothing", true, false, true, 5, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// SelectedMap is still 0 from the reset. The loader replaces it with 3 and also writes that back,
// so code in the map that reads the field finds a real map.
TEST_F(Startup, LoadingWithoutAChosenMapStartsTheFirstMap) {
    // The story's last page loads the loading scene before any map button was pressed.
    useEmptyScenes();
    engine::LogCapture log;
    make("Loader")->addComponent<loadinInit>()->forceLoad = true;
    step(3);
    EXPECT_EQ(loads, std::vector<int>{3}) << "scene 0 would bring up a second boot object";
    EXPECT_EQ(Config::SelectedMap, 3);
    EXPECT_TRUE(log.contains("not a map"));
}

// SetUp left the sync count at 1 and the target rate at -1, so the 0 and 30 both come from the
// loader.
TEST_F(Startup, HoldFramesCapsTheFrameRate) {
    useEmptyScenes();
    Config::SelectedMap = 3;
    auto* loader = make("Loader")->addComponent<loadinInit>();
    loader->forceLoad = true;
    loader->HoldFrames = true;
    loader->frames = 30;
    step();
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
}

// Each loading screen is a new component, so the position in the rotation lives in the static
// Config::loadingIcon, which moves on by one for each picture shown.
class LoadingPicture : public GameFixture {
protected:
    // One loading screen: a fresh IconsChange over `count` hidden pictures; returns which shows.
    std::vector<int> showLoadingScreen(int count) {
        engine::GameObject* root = make("Pictures");
        // The picture is chosen on activation, so the list has to be filled before that.
        root->setActive(false);
        auto* icons = root->addComponent<IconsChange>();
        std::vector<engine::GameObject*> pictures;
        for (int i = 0; i < count; ++i) {
            engine::GameObject* p = make("Picture" + std::to_string(i));
            p->setActive(false);
            icons->img.push_back(p);
            pictures.push_back(p);
        }
        root->setActive(true);
        std::vector<int> shown;
        for (int i = 0; i < count; ++i)
            if (pictures[static_cast<size_t>(i)]->activeSelf()) shown.push_back(i);
        world->destroy(root);
        // The pictures are separate objects, not children of the root, so they are destroyed one
        // by one. The step after this lets the removal finish before the next screen is built.
        for (auto* p : pictures)
            world->destroy(p);
        step();
        return shown;
    }
};

// Six screens over four pictures go past the end once: after index 3 comes 0 again.
TEST_F(LoadingPicture, FourPicturesCycleInOrder) {
    std::vector<std::vector<int>> seen;
    for (int screen = 0; screen < 6; ++screen)
        seen.push_back(showLoadingScreen(4));
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {0}, {1}}));
}

// Index 7 does not fit four pictures, so picture 0 is shown and the stored index becomes 1. It
// restarts and does not wrap by remainder, which would give 7 % 4 = 3.
TEST_F(LoadingPicture, IndexPastTheListStartsOver) {
    Config::loadingIcon = 7; // left over from a scene that had more pictures
    EXPECT_EQ(showLoadingScreen(4), std::vector<int>{0});
    EXPECT_EQ(Config::loadingIcon, 1);
}

// With an empty list there is no valid index: the component logs this, shows nothing and leaves
// the rotation at 0.
TEST_F(LoadingPicture, NoPicturesIsLoggedNotFatal) {
    engine::LogCapture log;
    EXPECT_TRUE(showLoadingScreen(0).empty());
    EXPECT_TRUE(log.contains("no pictures"));
    EXPECT_EQ(Config::loadingIcon, 0);
}

} // namespace
} // namespace game::test
