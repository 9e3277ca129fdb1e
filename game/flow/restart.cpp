/*
 * Loads the active scene again by passing its own index back.
 */
#include "game/flow/restart.h"

#include "engine/core/SceneManager.h"

namespace game {

void restart::RestartLevel() {
    engine::SceneManagement::LoadScene(engine::SceneManagement::activeSceneIndex());
}

} // namespace game
