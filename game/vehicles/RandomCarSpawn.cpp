/*
 * Activates one randomly picked entry of cars at start and leaves the others as the scene has
 * them, so they must begin inactive if a single car is to show.
 */
#include "game/vehicles/RandomCarSpawn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

void RandomCarSpawn::start() {
    if (cars.empty()) {
        engine::Log::warning("RandomCarSpawn: \"cars\" is empty; no decorative car is shown");
        return;
    }
    const int i = engine::Random::range(0, static_cast<int>(cars.size()));
    if (engine::GameObject* go = cars[i].get())
        go->setActive(true);
    else
        engine::Log::warning("RandomCarSpawn: car " + std::to_string(i) + " is not set in the scene");
}

} // namespace game
