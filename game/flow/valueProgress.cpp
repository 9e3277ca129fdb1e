/*
 * Each frame draws the last computed fill, computes the new one from Config::fuelNow and
 * Config::fuelMax, then burns fuel if the car moves. A running water recovery skips all of it. An
 * empty tank swaps the gameplay interface for the refuel screen, and refueling then blocks repeats
 * until it is cleared from outside.
 */
#include "game/flow/valueProgress.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Config.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/pauseMenu.h"

namespace game {

void valueProgress::awake() {
    value = 1.0f;
    drawBar(bar.get(), coeficientPos, maxo, value);
}

void valueProgress::drawBar(engine::Transform* bar, float coeficientPos, float maxo, float fill) {
    if (!bar) return;
    engine::Vector3 p = bar->localPosition();
    // With coeficientPos -50, maxo 50 and fill 0.5, x is -25 and the scale 0.5.
    p.x = coeficientPos + maxo * fill;
    bar->setLocalPosition(p);
    engine::Vector3 s = bar->localScale();
    s.x = fill;
    bar->setLocalScale(s);
}

float valueProgress::fuelFill() {
    if (Config::fuelMax <= 0.0f) return 0.0f;
    return engine::Mathf::clamp01(Config::fuelNow / Config::fuelMax);
}

void valueProgress::update() {
    pauseMenu* menu = pause.get();
    if (menu && menu->waterLoading) return;

    drawBar(bar.get(), coeficientPos, maxo, value);
    if (Config::fuelMax <= 0.0f && !warnedNoTank_) {
        // The profile sets the tank size when it loads; a map started without it shows an empty gauge.
        engine::Log::warning(
            "valueProgress: Config::fuelMax is 0 (the profile was not loaded); the gauge reads empty");
        warnedNoTank_ = true;
    }
    value = fuelFill();

    engine::Rigidbody* rb = rigid.get();
    if (!rb || refueling || rb->velocity().magnitude() <= kMovingSpeed) return;
    if (Config::fuelNow > 0.0f) {
        // The last step may go just below 0; fuelFill clamps it and the next moving frame opens
        // the refuel screen.
        Config::fuelNow -= engine::Time::deltaTime();
        return;
    }
    SceneObjects::setShown(refuelScreen, true, "valueProgress", "refuelScreen");
    SceneObjects::setShown(allUI, false, "valueProgress", "allUI");
    refueling = true;
}

} // namespace game
