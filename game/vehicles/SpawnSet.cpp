/*
 * Draws one spawn point in awake and copies its position and rotation to the player. There is no
 * second draw: if the chosen entry is empty, a warning is logged and the player stays where it
 * was, even when other points are set.
 */
#include "game/vehicles/SpawnSet.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace game {

void SpawnSet::awake() {
    if (!RandomSpawn) return;
    engine::Transform* target = player.get();
    if (!target || spawnPoints.empty()) {
        engine::Log::warning("SpawnSet: random spawn needs \"player\" and at least one spawn point; "
                             "the player keeps its place");
        return;
    }
    const int i = engine::Random::range(0, static_cast<int>(spawnPoints.size()));
    engine::Transform* point = spawnPoints[i].get();
    if (!point) {
        engine::Log::warning("SpawnSet: spawn point " + std::to_string(i) + " is not set in the scene");
        return;
    }
    target->setPositionAndRotation(point->position(), point->rotation());
}

} // namespace game
