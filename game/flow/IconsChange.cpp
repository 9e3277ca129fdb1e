#include "game/flow/IconsChange.h"

#include "engine/core/Log.h"
#include "game/flow/Config.h"

namespace game {

void IconsChange::awake() {
    const int count = static_cast<int>(img.size());
    if (count == 0) {
        engine::Log::error("IconsChange on \"" + gameObject()->path() + "\" has no pictures");
        return;
    }
    // A stored index past the list (the scene lost pictures) starts the rotation over.
    if (Config::loadingIcon < 0 || Config::loadingIcon >= count) Config::loadingIcon = 0;
    const int shown = Config::loadingIcon;
    for (int i = 0; i < count; ++i)
        if (engine::GameObject* go = img[static_cast<size_t>(i)].get()) go->setActive(i == shown);
    Config::loadingIcon = shown < count - 1 ? shown + 1 : 0;
}

} // namespace game
