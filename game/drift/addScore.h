#pragma once
// A score pop-up: takes one of its colours at random when created, then rises and fades each frame
// and removes itself once it is fully transparent.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace game {

class addScore : public engine::Component {
public:
    engine::Ref<engine::Text> tet;        // the pop-up text
    std::vector<engine::Color> colors;    // candidates; none keeps the text's own colour
    float speedMove = 0.0f;               // rise, units per second (canvas units on a UI element)
    engine::Ref<engine::CanvasGroup> cvs; // fades the pop-up
    float speedAlpha = 0.0f;              // alpha per second; 0 never fades

    float y = 0.0f; // current height

    // Shows "+" and the score.
    void AddScore(int score);

    void awake() override;
    void update() override;

private:
    bool warnedGroup_ = false;
};

} // namespace game
