#pragma once
// Keeps one copy of its object for the whole process: a copy arriving with a later scene destroys
// itself and leaves the first in place.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class MySingleton1 : public engine::Component {
public:
    static engine::Ref<MySingleton1> instance;
    static MySingleton1* Instance() { return instance.get(); }

    void awake() override;
};

} // namespace game
