#pragma once
// The ears of the scene. Mixing is 2D, so its position does not matter; the class carries the
// global listener state: pause freezes every source that does not ignore listener pause (their
// time stands still and resumes where it stopped), volume scales the whole mix (0..1).

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static bool pause;
    static float volume;

    void onEnable() override;
    void onDisable() override;

private:
    static int enabledCount_;
};

} // namespace engine
