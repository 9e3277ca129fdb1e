#include "game/drift/addScore.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/drift/UiPlacement.h"

namespace game {

void addScore::awake() {
    // Pop-ups without candidate colours keep the colour they were given (the drift scorer's
    // completion and failure colours), instead of failing before their height is taken.
    if (engine::Text* text = tet.get(); text && !colors.empty())
        text->color = colors[static_cast<size_t>(engine::Random::range(0, static_cast<int>(colors.size())))];
    y = UiPlacement::height(transform());
}

void addScore::AddScore(int score) {
    if (engine::Text* text = tet.get()) text->text = "+" + std::to_string(score);
}

void addScore::update() {
    const float dt = engine::Time::deltaTime();
    y += dt * speedMove;
    UiPlacement::setHeight(transform(), y);
    engine::CanvasGroup* group = cvs.get();
    if (!group) {
        if (!warnedGroup_) {
            warnedGroup_ = true;
            engine::Log::warning("addScore on \"" + gameObject()->path() +
                                 "\": \"cvs\" is not set; the pop-up does not fade");
        }
        return;
    }
    if (group->alpha > 0.0f)
        group->alpha -= dt * speedAlpha;
    else
        gameObject()->world()->destroy(gameObject());
}

} // namespace game
