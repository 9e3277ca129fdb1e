#pragma once
// Showing and hiding the scene objects a menu is wired to. An unwired slot is a scene fault: it is
// logged with the component and field it belongs to, and the menu carries on.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace game {

struct SceneObjects {
    static void setShown(const engine::Ref<engine::GameObject>& object, bool shown, const char* owner,
                         const char* field) {
        if (engine::GameObject* go = object.get()) {
            go->setActive(shown);
            return;
        }
        engine::Log::warning(std::string(owner) + ": \"" + field + "\" is not set in the scene");
    }
};

} // namespace game
