#pragma once
// The multiplier label's step animation: the label swells to punchScale and settles back to its own
// scale over `duration` scaled seconds. The drift scorer restarts it at each multiplier step; it
// also plays when the label is shown, as an animator does when it enters its default state.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class TextPunch : public engine::Component {
public:
    float punchScale = 1.5f; // scale factor at the start of the punch
    float duration = 0.3f;   // seconds back to the label's own scale

    // State.
    float elapsed = 0.0f;
    bool playing = false;

    // Plays the punch from its start, whatever it was doing.
    void restart();

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void apply(float factor);
    engine::Vector3 baseScale_{1, 1, 1};
};

} // namespace game
