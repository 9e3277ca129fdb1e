#pragma once
// The refuel screen (or, with waterScreen set, the water screen): a forced wait of timMax seconds
// with a progress bar, then the continue button GO. A refuel screen freezes the player's car while
// it is open and gives it back its motion when it closes; GO fills the tank and ends the stop
// through the pause menu. On the water screen GO reloads the map. SelectCar hands the refuel screen
// the car's body.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace game {

class pauseMenu;
class valueProgress;

class valueProgress1 : public engine::Component {
public:
    // Settings (scene wiring).
    engine::Ref<engine::GameObject> RefuelScreen;   // hidden by GO
    engine::Ref<engine::GameObject> GameplayScreen; // shown by GO
    engine::Ref<engine::Transform> bar;
    float coeficientPos = 0.0f; // bar x position = coeficientPos + maxo * fill
    float maxo = 0.0f;
    float timMax = 0.0f;                         // s of forced wait
    engine::Ref<engine::GameObject> loadingText; // shown during the wait
    engine::Ref<engine::GameObject> goButton;    // shown once the wait is over
    engine::Ref<valueProgress> fuel;
    bool waterScreen = false;      // the water screen: no car to freeze, GO reloads the map
    bool notVolumeDisable = false; // keep the sound running while the screen is open
    engine::Ref<pauseMenu> pause;

    // State.
    float value = 0.0f;      // fill 0..1, drawn one frame late
    float tim = 0.0f;        // s waited so far
    bool refueling = false;  // the wait is over
    engine::Vector3 velocit; // the car's motion when the screen opened
    engine::Vector3 angularVelocit;
    engine::Ref<engine::Rigidbody> rigid; // the player's car body, set by SelectCar

    // The continue button.
    void GO();

    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    bool froze_ = false;       // this screen made the car kinematic and holds its motion
    bool pausedSound_ = false; // this screen paused the audio listener
};

} // namespace game
