/*
 * Shows a pick-up message by cloning the template, putting the clone under the same parent at the
 * same scale, writing the text and activating it. A missing template, text or clone ends the call
 * with a log line. Copies are not tracked here, so each successful call adds another one.
 */
#include "game/drift/PickUpManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace game {

void PickUpManager::showPick(int id) {
    static const char* const messages[] = {"Pick Up Ammo", "Pick Up Health", "Pick Up Coin"};
    // The id indexes the array directly, so a new message needs this limit raised as well.
    if (id < 0 || id > 2) return;
    engine::GameObject* original = textPick.get();
    if (!original) {
        engine::Log::warning("PickUpManager on \"" + gameObject()->path() + "\": \"textPick\" is not set");
        return;
    }
    engine::Text* source = original->getComponentInChildren<engine::Text>(true);
    if (!source) {
        engine::Log::warning("PickUpManager on \"" + gameObject()->path() + "\": \"" + original->path() +
                             "\" has no text");
        return;
    }
    engine::World* world = original->world();
    engine::GameObject* copy = world ? engine::SceneLoader::clone(*world, original) : nullptr;
    engine::Text* text = copy ? copy->getComponentInChildren<engine::Text>(true) : nullptr;
    if (!text) {
        engine::Log::error("PickUpManager: the message template \"" + original->path() +
                           "\" could not be copied");
        // A clone without a text is removed at once, so no blank copy stays in the world.
        if (copy) world->destroyImmediate(copy);
        return;
    }
    copy->transform()->setParent(original->transform()->parent(), true);
    copy->transform()->setLocalScale(original->transform()->localScale());
    text->fontSize = source->fontSize;
    text->fontStyle = source->fontStyle;
    text->text = messages[id];
    copy->setActive(true);
}

} // namespace game
