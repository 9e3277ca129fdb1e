#pragma once
// Puts the player at a random start point of the map on creation, when the map asks for it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class SpawnSet : public engine::Component {
public:
    bool RandomSpawn = false;
    engine::Ref<engine::Transform> player;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;

    void awake() override;
};

} // namespace game
