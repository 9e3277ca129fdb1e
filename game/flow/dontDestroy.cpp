/*
 * Marks its object to outlive scene loads, then loads scene 1 unless load is set.
 */
#include "game/flow/dontDestroy.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace game {

void dontDestroy::awake() {
    gameObject()->dontDestroyOnLoad();
    if (!load) {
        engine::SceneManagement::LoadScene(1);
        load = true;
    }
}

} // namespace game
