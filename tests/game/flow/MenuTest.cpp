// The main menu, the story pages and the consent screen, built in code and driven through their
// handlers the way the scene's buttons call them.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "game/flow/Personalisation.h"
#include "game/flow/story.h"
#include "packages/touchinput/VirtualInput.h"
#include "services/ads/AdMob_Manager.h"
#include "tests/game/flow/GameFixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using services::AdMob_Manager;

// Each fixture adds its component to an inactive object, fills in the public fields and only then
// activates it, because activation is when the component first reads them. Tests then call the
// handlers directly and advance the world with step, checking active flags, the static Config
// fields and the PlayerPrefs store. Scene loads show up in the fixture's list of build indices,
// which stays empty until useEmptyScenes has subscribed to them. Map buttons store the chosen map
// in Config and load scene 2, the loading scene, which reads that choice later. One frame here is
// 1/60 s.
constexpr float kDt = 1.0f / 60.0f;

class Menu : public GameFixture {
protected:
    // The menu controller wired to plain panels, created the way a scene creates it.
    MainMenu* createMenu(float waitLoad = 0.0f) {
        GameObject* go = make("MenuController");
        // Inactive until every panel is wired: the controller picks its opening panel on
        // activation, so activating earlier would have it work on null panels. The three panels
        // switched off below give the tests a known start, so a panel found active was opened by
        // the menu.
        go->setActive(false);
        menu = go->addComponent<MainMenu>();
        menu->menuUI = menuUI = make("Menu");
        menu->menuUi = mainPanel = make("MainPanel");
        menu->selectPersUi = driverPanel = make("DriverPanel");
        menu->story = storyPanel = make("Story");
        menu->LoadingUI = loadingPanel = make("Loading");
        driverPanel->setActive(false);
        storyPanel->setActive(false);
        loadingPanel->setActive(false);
        menu->waitLoad = waitLoad;
        go->setActive(true);
        return menu;
    }
    // Runs frames until a scene load happens (or `limit` frames); returns the frames run.
    int runUntilLoad(int limit) {
        // Compares against the count on entry, so loads from earlier in the test are not mistaken
        // for the awaited one. A frame runs before each check, which makes 1 the smallest success
        // value and leaves -1 free to mean that the limit ran out. Without useEmptyScenes the list
        // never grows and the result is -1.
        const size_t before = loads.size();
        for (int f = 1; f <= limit; ++f) {
            step(1, kDt);
            if (loads.size() > before) return f;
        }
        return -1;
    }
    // The ad manager as it is before its start-up has finished (the only state this build has).
    AdMob_Manager* createAdManager() {
        GameObject* services = make("Services");
        // The first-map test still reads this component after scene 2 has loaded, so the object
        // has to outlive the scene change.
        services->dontDestroyOnLoad();
        auto* ads = services->addComponent<AdMob_Manager>();
        // The tests recognise advert requests by their log lines, so debug logging has to be on.
        ads->debugLogging = true;
        return ads;
    }
    void TearDown() override {
        // resetProcessState clears the instances of MainMenu and MySingleton1 but not this one, so
        // it is dropped here to keep one test's ad manager out of the next.
        AdMob_Manager::instance.reset();
        GameFixture::TearDown();
    }

    MainMenu* menu = nullptr;
    GameObject *menuUI = nullptr, *mainPanel = nullptr, *driverPanel = nullptr, *storyPanel = nullptr,
               *loadingPanel = nullptr;
};

// The flag is set before createMenu because the choice of panel is made during activation; no
// frame is run before the checks.
TEST_F(Menu, EnteredThroughGarageOpensDriverSelection) {
    Config::isGarage = true;
    createMenu();
    EXPECT_TRUE(driverPanel->activeSelf());
    EXPECT_FALSE(mainPanel->activeSelf());
    EXPECT_EQ(MainMenu::instance.get(), menu);
}

// The menu removes controls by name instead of clearing the registry: of the five axes registered
// here, four go and "Steer" stays. The axes are set to 1 and "Sprint" is held down, so the zero
// and false read afterwards show that old input is gone along with the names.
TEST_F(Menu, EnteringDropsTheTouchControlsOfThePreviousScene) {
    using touchinput::VirtualInput;
    for (const char* axis : {"Analog X", "Analog Y", "Horizontal", "Vertical", "Steer"})
        VirtualInput::registerAxis(axis)->update(1.0f);
    VirtualInput::registerButton("Jump");
    VirtualInput::registerButton("Sprint");
    VirtualInput::pressButton("Sprint");
    createMenu();
    EXPECT_EQ(VirtualInput::axisNames(), std::vector<std::string>{"Steer"}) << "only the menu's own names go";
    EXPECT_TRUE(VirtualInput::buttonNames().empty());
    EXPECT_FLOAT_EQ(VirtualInput::getAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(VirtualInput::getButton("Sprint"));
    // The registry is static and resetProcessState does not touch it, so the surviving "Steer"
    // axis would otherwise leak into later tests.
    VirtualInput::clear();
}

TEST_F(Menu, EnteredThroughMenuShowsMainPanel) {
    createMenu();
    EXPECT_FALSE(driverPanel->activeSelf());
    EXPECT_TRUE(mainPanel->activeSelf());
}

TEST_F(Menu, FirstMapWithoutInterstitialLoadsAfterAboutFiveSeconds) {
    useEmptyScenes();
    engine::LogCapture log;
    AdMob_Manager* ads = createAdManager();
    createMenu();
    step(1, kDt);

    menu->Play1();
    // The map button records build index 3, yet the scene loaded below is 2: the loading scene
    // comes first and takes the map from SelectedMap.
    EXPECT_EQ(Config::SelectedMap, 3);
    EXPECT_TRUE(loadingPanel->activeSelf());
    EXPECT_FALSE(menuUI->activeSelf());
    // Measured on the unscaled clock, since scaled time stops once the time scale is set to zero
    // below.
    const double pressedAt = engine::Time::unscaledTime();

    // While the routine waits the game may be paused; real time still runs out.
    engine::Time::setTimeScale(0.0f);
    // 600 frames at 1/60 s are 10 s, twice the expected wait, so a slow load still gets reported
    // with its real duration.
    const int frames = runUntilLoad(600);
    // Has to be an ASSERT: with no load the test must stop here, because back() on an empty vector
    // is undefined.
    ASSERT_GT(frames, 0) << "scene 2 never loaded";
    EXPECT_EQ(loads.back(), 2);
    const double waited = engine::Time::unscaledTime() - pressedAt;
    EXPECT_GE(waited, 5.0);
    // The upper bound is 5 + 8/60, about 5.13 s: the five frames named in the message plus three
    // spare ones for rounding up to whole frames.
    EXPECT_LE(waited, 5.0 + 8 * kDt) << "3 s + 2 s of real time and 5 frames";
    // The test left the scale at 0, so the value 1 shows that the route to the loading scene
    // restores it; otherwise the next scene would start paused.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(ads->intIsReady[0]);
    EXPECT_TRUE(log.contains("AdMob Debug - LoadInterstitialAd(False) ignored"));
    EXPECT_TRUE(log.contains("AdMob Debug - Got request to cancel interstitial.."));
}

// Play1 has to cope with there being no ad manager object at all. Comparing the whole list also
// shows that scene 2 was loaded exactly once.
TEST_F(Menu, FirstMapWithoutAnyAdManagerStillLoads) {
    useEmptyScenes();
    createMenu();
    menu->Play1();
    EXPECT_GT(runUntilLoad(600), 0);
    EXPECT_EQ(loads, std::vector<int>{2});
}

// The second map waits for waitLoad instead of the fixed five seconds. goLoad is true while the
// countdown runs and false again after the load. With 1.5 s the load must come between 1.5 and
// 1.55 s, which allows three frames for rounding.
TEST_F(Menu, SecondMapLoadsAfterWaitLoadWithoutAskingForAdverts) {
    useEmptyScenes();
    engine::LogCapture log;
    createAdManager();
    createMenu(1.5f);
    step(1, kDt);

    menu->Play2();
    EXPECT_EQ(Config::SelectedMap, 5);
    EXPECT_TRUE(MainMenu::goLoad);
    const double pressedAt = engine::Time::time();
    ASSERT_GT(runUntilLoad(600), 0);
    EXPECT_EQ(loads, std::vector<int>{2});
    EXPECT_FALSE(MainMenu::goLoad);
    const double waited = engine::Time::time() - pressedAt;
    EXPECT_GE(waited, 1.5);
    EXPECT_LE(waited, 1.5 + 3 * kDt);
    // The ad manager exists with logging on, so a request would have left a line containing
    // "LoadInterstitialAd"; without createAdManager this check would prove nothing.
    EXPECT_FALSE(log.contains("Interstitial"));
}

// Unlike the first map, this countdown follows scaled time. 120 paused frames are 2 s of real
// time, four times the 0.5 s wait, and still nothing loads; once the scale is back at 1 the same
// number of frames is enough.
TEST_F(Menu, SecondMapWaitsOnGameTime) {
    useEmptyScenes();
    createMenu(0.5f);
    menu->Play2();
    engine::Time::setTimeScale(0.0f);
    EXPECT_EQ(runUntilLoad(120), -1) << "paused: the countdown stands still";
    engine::Time::setTimeScale(1.0f);
    EXPECT_GT(runUntilLoad(120), 0);
}

TEST_F(Menu, DriverChoiceOpensTheStory) {
    auto* menuCam = make("MenuCamera")->addComponent<engine::Camera>();
    auto* storyCam = make("StoryCamera")->addComponent<engine::Camera>();
    storyCam->setEnabled(false);
    createMenu();
    // createMenu wires panels only. The cameras can be set this late because the driver buttons
    // are the first to use them here.
    menu->cam1 = menuCam;
    menu->cam2 = storyCam;
    // Starts as true so that the false below can only come from the handler.
    Config::isMan = true;

    menu->selectedWoman();
    EXPECT_FALSE(Config::isMan);
    EXPECT_FALSE(menuCam->enabled());
    EXPECT_TRUE(storyCam->enabled());
    EXPECT_FALSE(menuUI->activeSelf());
    EXPECT_TRUE(storyPanel->activeSelf());

    // The difficulty buttons sit on the story panel: this one stores level 3 and closes the panel.
    menu->playImpossible();
    EXPECT_EQ(Config::difficult, 3);
    EXPECT_FALSE(storyPanel->activeSelf());
}

// createMenu leaves fineAdd null. The handler must log the field's name and carry on, so a scene
// with a missing link stays playable.
TEST_F(Menu, UnwiredPanelIsLoggedAndSkipped) {
    createMenu();
    engine::LogCapture log;
    menu->closefinefail();
    EXPECT_TRUE(log.contains("MainMenu: \"fineAdd\" is not set"));
}

// The reward is a fixed 5000, whatever amount the event carries: 120 + 5000 = 5120 although the
// event says 1.0. Credits at 0 show that the reward went straight to the store and is not left
// pending, where a later save would add it again.
TEST_F(Menu, RewardEventGrantsFiveThousandCoins) {
    PlayerPrefs::SetInt("coins", 120);
    createMenu();
    AdMob_Manager::OnRewardAdRewarded.raise({"coins", 1.0});
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5120);
    EXPECT_EQ(Config::credits, 0);

    // A menu that has gone no longer listens.
    world->destroy(menu->gameObject());
    step();
    AdMob_Manager::OnRewardAdRewarded.raise({"coins", 1.0});
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5120);
}

TEST_F(Menu, FreeCoinsWithoutStartedAdManagerGrantsNothing) {
    createAdManager();
    createMenu();
    menu->clickFree();
    step(10);
    // Checks for the key and not for a value, because even a save with nothing pending writes
    // "coins".
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

class StoryPages : public GameFixture {
protected:
    story* createStory(int pages) {
        GameObject* go = make("Story");
        go->setActive(false);
        s = go->addComponent<story>();
        // The component sits on the very object it closes, so turning the last page deactivates it
        // too. The load requested by that press must still arrive on the next frame.
        s->Story = go;
        s->loading = loadingPanel = make("Loading");
        loadingPanel->setActive(false);
        for (int i = 0; i < pages; ++i) {
            GameObject* p = make("Page" + std::to_string(i));
            p->setActive(i == 0);
            s->text.push_back(p);
        }
        go->setActive(true);
        return s;
    }
    story* s = nullptr;
    GameObject* loadingPanel = nullptr;
};

// Three pages need three presses: two turn from page 0 to page 2, the third starts the loading.
// The frame run in between shows that merely reaching the last page neither loads a scene nor
// writes the "story" key.
TEST_F(StoryPages, PagesTurnThenTheLastStartsLoading) {
    useEmptyScenes();
    createStory(3);
    s->NextPage();
    EXPECT_EQ(s->currentPage, 1);
    EXPECT_FALSE(s->text[0]->activeSelf());
    EXPECT_TRUE(s->text[1]->activeSelf());
    s->NextPage();
    EXPECT_TRUE(s->text[2]->activeSelf());
    step();
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("story"));

    s->NextPage();
    EXPECT_TRUE(PlayerPrefs::HasKey("story"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("story", -1), 0);
    EXPECT_TRUE(loadingPanel->activeSelf());
    EXPECT_FALSE(s->gameObject()->activeSelf());
    step();
    EXPECT_EQ(loads, std::vector<int>{2});
}

// With one page the first press is already the last, so it must load without reaching for text[1],
// which does not exist.
TEST_F(StoryPages, SinglePageLoadsAtOnce) {
    useEmptyScenes();
    createStory(1);
    s->NextPage();
    step();
    EXPECT_EQ(loads, std::vector<int>{2});
}

// Two values decide whether the screen shows: the stored string "person", where "0" means
// accepted, and Config::personSkip, which lasts for one process. The helpers can renew the scene
// alone or the whole process, which tells the two apart.
class Consent : public GameFixture {
protected:
    // The consent screen as a launch creates it.
    Personalisation* createScreen(bool toggleOn) {
        GameObject* go = make("ConsentController");
        go->setActive(false);
        p = go->addComponent<Personalisation>();
        p->thisScreen = screen = make("Consent");
        p->nextScreen = next = make("Menu");
        next->setActive(false);
        GameObject* t = make("Toggle");
        toggle = t->addComponent<engine::Toggle>();
        toggle->isOn = toggleOn;
        p->toggle = toggle;
        p->btnOk = btnOk = make("BtnOk");
        p->btnNo = btnNo = make("BtnNo");
        p->toggleTxtOk = make("TxtOk");
        p->toggleTxtNo = make("TxtNo");
        go->setActive(true);
        return p;
    }
    // A new launch: a new process and a new menu scene over the same store.
    void relaunch(bool toggleOn) {
        // The old world is destroyed before the new one is built, so the two never exist side by
        // side. The static values are then reset, which clears personSkip, while PlayerPrefs is
        // left alone as it would be on disk. Pointers from the previous screen dangle until
        // createScreen replaces them.
        world.reset();
        world = std::make_unique<engine::World>();
        resetProcessState();
        createScreen(toggleOn);
    }
    Personalisation* p = nullptr;
    engine::Toggle* toggle = nullptr;
    GameObject *screen = nullptr, *next = nullptr, *btnOk = nullptr, *btnNo = nullptr;
};

TEST_F(Consent, FirstCreationWritesOneAndShowsTheScreen) {
    createScreen(false);
    EXPECT_EQ(PlayerPrefs::GetString("person"), "1");
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_FALSE(next->activeSelf());
}

// The buttons are brought in line with the toggle as frames run, so each check comes after a step.
TEST_F(Consent, ButtonsFollowTheToggle) {
    createScreen(false);
    step();
    EXPECT_FALSE(btnOk->activeSelf());
    EXPECT_TRUE(btnNo->activeSelf());
    toggle->onPointerClick();
    step();
    EXPECT_TRUE(btnOk->activeSelf());
    EXPECT_FALSE(btnNo->activeSelf());
}

TEST_F(Consent, AcceptedScreenStaysAwayOnLaterLaunches) {
    createScreen(true);
    p->continueClick();
    EXPECT_EQ(PlayerPrefs::GetString("person"), "0");
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_TRUE(Config::personSkip);

    // Relaunched with the toggle off, so it is the stored "0" that keeps the screen away, not the
    // toggle.
    relaunch(false);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(next->activeSelf());
}

// Continuing without consent leaves "1" in the store, so the answer is asked for again, but not in
// this run: personSkip stays true while only the screen is created anew. The relaunch resets it
// and the stored "1" shows the screen.
TEST_F(Consent, ContinuedWithToggleOffReturnsNextLaunchOnly) {
    createScreen(false);
    p->continueClick();
    EXPECT_EQ(PlayerPrefs::GetString("person"), "1");
    EXPECT_FALSE(screen->activeSelf());

    // Back in the menu later in the same run: the screen stays closed.
    createScreen(false);
    EXPECT_FALSE(screen->activeSelf());

    relaunch(false);
    EXPECT_TRUE(screen->activeSelf());
}

// The number 0 is not the string "0", so it does not count as acceptance.
TEST_F(Consent, UnexpectedStoredValueKeepsShowing) {
    PlayerPrefs::SetInt("person", 0); // another type reads as an empty string
    createScreen(false);
    EXPECT_TRUE(screen->activeSelf());
}

TEST_F(Consent, ManageShowsAndHidesTheToggle) {
    createScreen(false);
    p->manage();
    EXPECT_FALSE(toggle->gameObject()->activeSelf());
    p->manage();
    EXPECT_TRUE(toggle->gameObject()->activeSelf());
}

} // namespace
} // namespace game::test
