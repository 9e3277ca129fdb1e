#include "game/flow/loadinInit.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/flow/Config.h"

namespace game {

namespace {
constexpr int menuScene = 1;
constexpr int loadingScene = 2;
constexpr int firstMap = 3;

// Maps sit after the loading scene in the build. Anything else (0 before any map button was
// pressed, as on the story's own way in) would reload the boot scene or this one.
bool isMap(int index) {
    engine::World* w = engine::World::current();
    return index > loadingScene && w && w->scenes().entry(index);
}
} // namespace

void loadinInit::start() {
    if (prewaitStart) return;
    if (HoldFrames) {
        engine::Application::setVSyncCount(0);
        engine::Application::setTargetFrameRate(frames);
    }
    if (!forceLoad || garageLoading) {
        engine::SceneManagement::LoadScene(menuScene);
        return;
    }
    int map = Config::SelectedMap;
    if (!isMap(map)) {
        engine::Log::warning("Loading: scene " + std::to_string(map) +
                             " is not a map; loading the first map");
        map = firstMap;
        Config::SelectedMap = map; // a restart from the pause menu then reloads the same map
    }
    engine::SceneManagement::LoadScene(map);
}

} // namespace game
