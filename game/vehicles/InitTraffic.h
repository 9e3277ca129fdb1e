#pragma once
// Starts lane traffic around a transform on the first frame, for maps without a player car.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace game {

class InitTraffic : public engine::Component {
public:
    engine::Ref<engine::Transform> player; // traffic is spawned and culled around it
    int map = 0;                           // lane network id
    int AiCount = 0;                       // vehicles spawned at start

    void start() override;
};

} // namespace game
