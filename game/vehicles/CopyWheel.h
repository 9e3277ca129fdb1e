#pragma once
// The driver in the car: on creation it shows the chosen driver model (male or female, from the
// profile) and finds the car's steering wheel by its object name; after `wait` seconds it takes
// the steering wheel under its own object. From then on the first-person view shows the steering
// wheel without the driver model, every other view the driver without the wheel.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
namespace vehicle {
class CarCamera;
}

namespace game {

class CopyWheel : public engine::Component {
public:
    // The object name every car template gives its steering wheel.
    static constexpr const char* kSteeringWheelName = "SteeringWheel";

    // Settings.
    engine::Ref<engine::GameObject> player; // the male driver model
    engine::Ref<engine::GameObject> girl;   // the female driver model
    float wait = 0.0f;                      // s before the steering wheel is taken over
    // The vehicle camera whose view decides what shows; the scene's CarCamera when not wired.
    engine::Ref<vehicle::CarCamera> cam;

    // State.
    engine::Ref<engine::Transform> wheel; // the steering wheel, found by name on creation
    bool set = false;                     // the steering wheel has been taken over

    void awake() override;
    void update() override;
    // Parents the steering wheel to this object at zero local position and rotation.
    void Go();

private:
    engine::Transform* findWheel() const;
};

} // namespace game
