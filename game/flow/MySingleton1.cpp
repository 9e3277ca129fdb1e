/*
 * The first object to wake claims the static reference and survives scene loads. Objects are
 * compared, not components, so a second component on the same object destroys nothing.
 */
#include "game/flow/MySingleton1.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

engine::Ref<MySingleton1> MySingleton1::instance;

void MySingleton1::awake() {
    if (MySingleton1* first = instance.get(); first && first->gameObject() != gameObject()) {
        gameObject()->world()->destroy(gameObject());
        return;
    }
    instance = this;
    gameObject()->dontDestroyOnLoad();
}

} // namespace game
