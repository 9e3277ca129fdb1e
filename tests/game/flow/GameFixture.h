#pragma once
// A fresh headless world with every type the game's scenes use, an empty in-memory preference
// store and the in-memory profile back at its process-start values.

#include "app/Modules.h"
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/flow/Config.h"
#include "game/flow/GameManager.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MySingleton1.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

// Everything a new process starts with.
inline void resetProcessState() {
    Config::car = 0;
    Config::fuelNow = 0.0f;
    Config::fuelMax = 0.0f;
    Config::stars = 0;
    Config::w1count = Config::w2count = Config::w3count = 0;
    Config::isWeapons = false;
    Config::loadingIcon = 0;
    Config::difficult = 0;
    Config::isMan = false;
    Config::isGarage = false;
    Config::SelectedMap = 0;
    Config::personSkip = false;
    Config::credits = 0;
    GameManager::prim = GameManager::sec = GameManager::mel = 0;
    GameManager::randomEquip = false;
    MainMenu::goLoad = false;
    MainMenu::instance.reset();
    MySingleton1::instance.reset();
    engine::Application::setSleepTimeout(-2);
    engine::Application::setVSyncCount(1);
    engine::Application::setTargetFrameRate(-1);
}

// The maps hold cars, physics and every game component: register what the game itself registers.
inline void registerEverything() {
    engine::registerAllTypes();
}

class GameFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerEverything();
        engine::PlayerPrefs::close();
        engine::PlayerPrefs::DeleteAll();
        resetProcessState();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::PlayerPrefs::DeleteAll();
    }

    // Scenes 0, 1, 2, 3 and 5 as empty files, so scene loads can be watched without content.
    void useEmptyScenes() {
        engine::Resources::setSearchPaths({GAME_FLOW_TEST_DATA});
        std::vector<engine::SceneEntry> table;
        for (int i : {0, 1, 2, 3, 5})
            table.push_back({i, "Scene" + std::to_string(i), "empty.json"});
        world->scenes().setRegistry(table);
        loadsConnection =
            world->scenes().sceneLoaded.subscribe([this](int index) { loads.push_back(index); });
    }

    std::vector<int> loads; // build indices loaded, in order
    engine::Connection loadsConnection;
};

} // namespace game::test
