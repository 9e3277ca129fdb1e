#include "game/flow/DrowInWater.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/pauseMenu.h"
#include "packages/vehicle/CarCamera.h"

namespace game {

void DrowInWater::onTriggerEnter(engine::Collider* other) {
    if (Drowned || !other || !other->compareTag("Player")) return;
    if (engine::AudioSource* a = audi.get()) a->Play();
    // A map's own water volume may leave the wiring to the drive HUD: take the scene's pause menu
    // and its interface, and let that menu re-arm this trigger after the recovery.
    if (!pause) {
        if (engine::World* w = gameObject()->world())
            for (pauseMenu* m : w->findObjectsOfType<pauseMenu>(true)) {
                pause = engine::Ref<pauseMenu>(m);
                m->drowWwater = engine::Ref<DrowInWater>(this);
                if (!AllUI) AllUI = m->allUI;
                if (!DrownUI) DrownUI = m->UnWater;
                break;
            }
    }
    if (pauseMenu* menu = pause.get())
        menu->waterLoading = true;
    else
        engine::Log::warning("DrowInWater: \"pause\" is not set in the scene; the car is not recovered");
    SceneObjects::setShown(AllUI, false, "DrowInWater", "AllUI");
    SceneObjects::setShown(DrownUI, true, "DrowInWater", "DrownUI");
    // Unwired, the map's follow camera is the one to look down from above.
    if (!cam) {
        if (engine::World* w = gameObject()->world()) cam = w->findObjectOfType<vehicle::CarCamera>();
    }
    if (vehicle::CarCamera* c = cam.get()) c->switchToTopDown();
    if (!ops.empty()) {
        if (engine::GameObject* splash = engine::Resources::instantiate(ops.name)) {
            engine::Transform* at = other->transform();
            splash->transform()->setPositionAndRotation(at->position(), at->rotation());
        }
    }
    Drowned = true;
}

} // namespace game
