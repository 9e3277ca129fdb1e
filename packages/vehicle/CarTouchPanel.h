#pragma once
// The on-screen driving controls: gas, brake, left, right and handbrake buttons (touch-input
// TouchButtons on UI elements), or tilt steering from the accelerometer in place of the left and
// right buttons. Every CarController reads the enabled panel of the scene (see current()).
//
// Steering mode: the static flag tiltSteering is true while tilt steering is active. On its first
// frame the panel reads the stored mode "Controls" (1 tilt, anything else buttons); switchToTilt()
// and switchToButtons() change the mode and store it under "Controls" at once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "packages/touchinput/TouchButton.h"

namespace vehicle {

class CarTouchPanel : public engine::Component {
public:
    // Settings: the panel's buttons (any may be missing).
    engine::Ref<touchinput::TouchButton> gasButton;
    engine::Ref<touchinput::TouchButton> brakeButton;
    engine::Ref<touchinput::TouchButton> leftButton;
    engine::Ref<touchinput::TouchButton> rightButton;
    engine::Ref<touchinput::TouchButton> handbrakeButton;
    float tiltSensitivity = 2.0f;       // steering per g of sideways tilt
    float tiltDeadZone = 0.05f;         // g of sideways tilt that still steers straight
    bool hideSteerButtonsInTilt = true; // the left and right buttons disappear while tilting

    // True while tilt steering is active (shared by every panel, survives scene loads).
    static bool tiltSteering;
    // The enabled panel of the scene (the first enabled one), or null.
    static CarTouchPanel* current();

    void switchToTilt();
    void switchToButtons();

    // What the panel asks of the car now: throttle and brake 0..1, steering -1 (left) .. 1 (right).
    float throttle() const;
    float brake() const;
    float steer() const;
    bool handbrake() const;

    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    void showSteerButtons();
    static bool held(const engine::Ref<touchinput::TouchButton>& b);
};

} // namespace vehicle
