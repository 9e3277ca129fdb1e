#pragma once
// Shows one decorative car, picked at random, on the first frame; the others keep their scene state.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class RandomCarSpawn : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> cars;

    void start() override;
};

} // namespace game
