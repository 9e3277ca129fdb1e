/*
 * Gives the two control sets opposite states from isCar and skips empty references. After changing
 * isCar, call selectControl or enable the component again.
 */
#include "game/vehicles/SelectVehicle.h"

#include "engine/core/GameObject.h"

namespace game {
namespace {

void showAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (const auto& o : objects)
        if (engine::GameObject* go = o.get()) go->setActive(shown);
}

} // namespace

void SelectVehicle::onEnable() {
    selectControl();
}

void SelectVehicle::selectControl() {
    showAll(carControl, isCar);
    showAll(planeControl, !isCar);
}

} // namespace game
