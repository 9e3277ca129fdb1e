// Headless runs of the real scenes, from launch to a map, pressing the buttons the scene files
// wire to the menu's handlers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AutomationPath.h"
#include "app/RunOptions.h"
#include "app/Runner.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/ui/Toggle.h"
#include "services/ads/AdMob_Manager.h"
#include "tests/game/flow/GameFixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using services::AdMob_Manager;

// Drives the real scenes frame by frame through the button paths in the scene files and checks
// which scenes load, when they load and what is stored. A launch plays the part of a new process:
// it tears down the old world, resets the static state and reopens the preference store in the
// test's own folder, so stored choices carry over between launches of one test. Scene loads are
// recorded from the first scene after boot. The last test goes through the command-line runner
// instead and reads its printed dumps.
constexpr float kDt = 1.0f / 60.0f;

std::string contentDir() {
    const char* env = std::getenv("SIDESLIP_CONTENT_DIR");
    return env ? env : "content";
}

// A launch of the game: a new process over the store in `dataDir`, starting at scene 0.
class FlowRun : public ::testing::Test {
protected:
    // The process id and test name keep tests that run in parallel off each other's store. The
    // folder is cleared first because an aborted run may have left one with the same name.
    void SetUp() override {
        dataDir = std::filesystem::temp_directory_path() /
                  ("sideslip_flow_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        engine::registerCoreTypes();
        registerEverything();
    }
    // The store is closed before its folder is deleted.
    void TearDown() override {
        quit();
        std::filesystem::remove_all(dataDir);
    }

    // Order matters: the old world and store go first, then the statics, and the store is open
    // before the boot scene runs. The listener is attached before scene 0 loads, so that load is
    // recorded too and both lists are cleared at the end. An ASSERT that fails in here leaves only
    // this helper, not the calling test.
    void launch() {
        quit();
        resetProcessState();
        ASSERT_TRUE(PlayerPrefs::open(dataDir.string()));
        // The game's own content folders: generated art and sounds of the build, then the source content.
        engine::setupContent();
        world = std::make_unique<engine::World>();
        ASSERT_TRUE(world->scenes().loadRegistry(engine::Resources::findFile("scenes/scenes.json")));
        connection = world->scenes().sceneLoaded.subscribe([this](int index) {
            loads.push_back(index);
            loadTimes.push_back(world->time().unscaledTime);
        });
        std::vector<std::string> errors;
        ASSERT_TRUE(world->scenes().loadNow(0, &errors)) << (errors.empty() ? "" : errors.front());
        loads.clear();
        loadTimes.clear();
    }
    // The listener captures the fixture and belongs to the world's scene event, so it is cut
    // before the world goes. The advert manager's slot is cleared here because the process reset
    // does not touch it. Also runs before the first launch, when there is no world yet.
    void quit() {
        connection.disconnect();
        world.reset();
        PlayerPrefs::close();
        AdMob_Manager::instance.reset();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            world->frame(kDt);
    }
    void click(const std::string& path) {
        std::string error;
        ASSERT_TRUE(engine::AutomationPath::click(*world, path, error)) << error;
    }
    GameObject* find(const std::string& path) { return engine::AutomationPath::findObject(*world, path); }
    // A missing object gives false just like a hidden one, so a negative check alone does not
    // prove that the path exists.
    bool shown(const std::string& path) {
        GameObject* go = find(path);
        return go && go->activeInHierarchy();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::World> world;
    std::vector<int> loads; // scene loads after the start scene
    // Runs parallel to loads: entry i is the unscaled world time at which loads[i] was reported.
    std::vector<double> loadTimes;
    engine::Connection connection;
};

TEST_F(FlowRun, LaunchShowsTheMenuExactlyOnce) {
    launch();
    run(300);
    // Five seconds of frames, so a second load of the menu would appear as another 1 in the list.
    EXPECT_EQ(loads, std::vector<int>{1});
    EXPECT_EQ(world->scenes().activeIndex(), 1);
    EXPECT_NE(find("Boot"), nullptr);
    EXPECT_NE(find("Services"), nullptr);
    ASSERT_TRUE(MainMenu::instance);
    ASSERT_TRUE(AdMob_Manager::instance);
    EXPECT_FALSE(AdMob_Manager::instance->intIsReady[0]);
    EXPECT_TRUE(shown("Canvas/Consent")) << "first launch asks for consent";
    EXPECT_EQ(PlayerPrefs::GetString("person"), "1");
}

TEST_F(FlowRun, FirstMapButtonReachesTheHighwayAfterItsAdvertWait) {
    launch();
    run(5);
    click("Canvas/Consent/BtnNo");
    run(1);
    EXPECT_FALSE(shown("Canvas/Consent"));
    click("Canvas/Menu/MainPanel/PlayButton");
    run(1);
    ASSERT_TRUE(shown("Canvas/Menu/DriverPanel/ManCard"));
    click("Canvas/Menu/DriverPanel/ManCard");
    run(1);
    EXPECT_TRUE(Config::isMan);
    ASSERT_TRUE(shown("StoryCanvas/Page1"));
    click("StoryCanvas/Normal");
    run(1);
    EXPECT_EQ(Config::difficult, 1);
    ASSERT_TRUE(shown("Canvas/ChooseMap/HighwayCard/Play1"));

    const double pressedAt = world->time().unscaledTime;
    click("Canvas/ChooseMap/HighwayCard/Play1");
    EXPECT_TRUE(shown("Canvas/Loading"));
    // The cap of 600 frames is 10 s, about twice the expected wait, so a flow that hangs fails
    // instead of looping forever. The advert must stay unready throughout, otherwise the full wait
    // would not be what is measured.
    for (int f = 0; f < 600 && loads.size() < 3; ++f) {
        run(1);
        EXPECT_FALSE(AdMob_Manager::instance->intIsReady[0]);
    }
    ASSERT_EQ(loads, (std::vector<int>{1, 2, 3}));
    // Five seconds of waiting plus about five frames of hand-over: with 1/60 s frames the accepted
    // range is roughly 5.017 to 5.15 s.
    EXPECT_NEAR(loadTimes[1] - pressedAt, 5.0 + 5 * kDt, 4 * kDt);
    EXPECT_NEAR(loadTimes[2] - loadTimes[1], kDt, 1e-6) << "the loading scene goes on after one frame";
    EXPECT_NE(find("Services"), nullptr) << "the managers are still there in the map";
}

TEST_F(FlowRun, SecondMapButtonReachesTheTownAfterWaitLoad) {
    launch();
    run(5);
    // Taken from the loaded menu, so the expected time follows the value in the scene file. The
    // check above zero keeps the comparison from passing without a wait.
    const float waitLoad = MainMenu::instance->waitLoad;
    ASSERT_GT(waitLoad, 0.0f);
    const double pressedAt = world->time().time;
    click("Canvas/ChooseMap/TownCard/Play2");
    for (int f = 0; f < 600 && loads.size() < 3; ++f)
        run(1);
    ASSERT_EQ(loads, (std::vector<int>{1, 2, 5}));
    EXPECT_NEAR(loadTimes[1] - pressedAt, waitLoad, 3 * kDt);
}

TEST_F(FlowRun, ConsentScreenAcrossLaunches) {
    launch();
    run(2);
    ASSERT_TRUE(shown("Canvas/Consent"));
    EXPECT_TRUE(shown("Canvas/Consent/BtnNo")) << "the toggle starts off";
    click("Canvas/Consent/BtnNo");
    run(1);
    EXPECT_FALSE(shown("Canvas/Consent"));

    launch(); // continued with the toggle off: asked again
    run(2);
    ASSERT_TRUE(shown("Canvas/Consent"));
    click("Canvas/Consent/ManageOptions");
    run(1);
    click("Canvas/Consent/Toggle");
    run(1);
    EXPECT_TRUE(shown("Canvas/Consent/BtnOk"));
    EXPECT_FALSE(shown("Canvas/Consent/BtnNo"));
    click("Canvas/Consent/BtnOk");
    run(1);
    // The stored value goes from the "1" of a first launch to "0" on acceptance, and this is what
    // the third launch reads back.
    EXPECT_EQ(PlayerPrefs::GetString("person"), "0");

    launch(); // accepted: never again
    run(2);
    EXPECT_FALSE(shown("Canvas/Consent"));
    EXPECT_TRUE(shown("Canvas/Menu/MainPanel"));
}

TEST_F(FlowRun, StoryToTheEndLoadsAMap) {
    launch();
    run(2);
    click("Canvas/Menu/MainPanel/PlayButton");
    run(1);
    click("Canvas/Menu/DriverPanel/WomanCard");
    run(1);
    for (int page = 0; page < 3; ++page) {
        click("StoryCanvas/NextButton");
        run(1);
    }
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("story", -1), 0);
    run(2);
    // Only three frames have run since the last page, so both loads must follow without the advert
    // wait of the first map button.
    EXPECT_EQ(loads, (std::vector<int>{1, 2, 3}));
}

TEST_F(FlowRun, RewardAdvertCoinsReachTheCoinLabel) {
    launch();
    run(2);
    // Raised by hand, as no advert can finish here. The event carries an amount of 1.0 while the
    // label must read 5000, so the label does not simply show that amount.
    AdMob_Manager::OnRewardAdRewarded.raise({"coins", 1.0});
    run(1);
    auto* label = find("Canvas/Menu/MainPanel/CoinsPanel/CoinsLabel")->getComponent<engine::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "5000");
}

TEST_F(FlowRun, ScenesPassTheContentCheck) {
    for (const char* file : {"boot.json", "menu.json", "loading.json"}) {
        std::ifstream in(contentDir() + "/scenes/" + file);
        ASSERT_TRUE(in) << file;
        nlohmann::json doc;
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::parse(in, doc, error)) << file << ": " << error;
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // the reported problems.
        EXPECT_EQ(engine::SceneLoader::check(doc, std::string("scenes/") + file), std::vector<std::string>{});
    }
}

// The command-line run (`sideslip --headless --script play1.json --dump scene --dump prefs`): the
// script walks to the first map button; the run ends in the highway.
TEST_F(FlowRun, ScriptedHeadlessRunEndsInTheFirstMap) {
    const std::string script = std::string(GAME_FLOW_TEST_DATA) + "/play1.json";
    engine::RunOptions o;
    std::string error;
    ASSERT_TRUE(o.parse({"--headless", "--data-dir", dataDir.string(), "--script", script, "--dump", "scene",
                         "--dump", "prefs"},
                        error))
        << error;
    // The runner works inside this test process and not in a fresh one, so static values from
    // earlier tests have to be cleared first.
    resetProcessState();
    std::ostringstream out, err;
    ASSERT_EQ(engine::Runner::run(o, out, err), 0) << err.str();
    // Matched as raw text, so key order and the absence of spaces are part of what is checked.
    EXPECT_NE(out.str().find(R"({"dump":"scene","value":{"index":3,"name":"Highway"}})"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find(R"("person":{"type":"string","value":"1"})"), std::string::npos) << out.str();
    // The arguments ask only for the scene and the preferences; this dump, taken at frame 400,
    // comes from the script.
    EXPECT_NE(out.str().find(R"({"dump":"static:Config.SelectedMap","frame":400,"value":3})"),
              std::string::npos)
        << out.str();
}

} // namespace
} // namespace game::test
