#pragma once
// The fuel gauge: burns Config::fuelNow by the frame time while the player's car moves faster than
// kMovingSpeed and opens the refuel screen when the tank is empty. Its bar is a transform whose x
// position and x scale follow the fill. SelectCar hands it the car's body.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace game {

class pauseMenu;

class valueProgress : public engine::Component {
public:
    static constexpr float kMovingSpeed = 0.4f; // m/s above which driving burns fuel

    // Settings (scene wiring).
    engine::Ref<engine::Transform> bar; // the gauge bar
    float coeficientPos = 0.0f;         // bar x position = coeficientPos + maxo * fill
    float maxo = 0.0f;
    engine::Ref<engine::GameObject> allUI;        // hidden when the tank runs dry
    engine::Ref<engine::GameObject> refuelScreen; // opened when the tank runs dry
    engine::Ref<pauseMenu> pause;                 // no fuel burns during its water recovery

    // State.
    float value = 0.0f;                   // fill 0..1, drawn one frame late
    engine::Ref<engine::Rigidbody> rigid; // the player's car body, set by SelectCar
    bool refueling = false;               // the tank ran dry and the refuel screen is open

    void awake() override;
    void update() override;

    // Draws a bar: x position coeficientPos + maxo * fill, x scale fill.
    static void drawBar(engine::Transform* bar, float coeficientPos, float maxo, float fill);
    // fuelNow / fuelMax clamped to 0..1; 0 when there is no tank size yet.
    static float fuelFill();

private:
    bool warnedNoTank_ = false;
};

} // namespace game
