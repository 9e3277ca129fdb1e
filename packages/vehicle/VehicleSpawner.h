#pragma once
// Puts one of the player cars into a scene where no game spawner does (the test track): creates
// template templatePrefix + carIndex at spawnPoint, points the CarCamera at it, and lets the
// player swap cars (N next, B back), put the car back on its wheels and repair it (R), all from the
// keyboard.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace vehicle {

class CarCamera;
class CarController;

class VehicleSpawner : public engine::Component {
public:
    std::string templatePrefix = "car";
    int carIndex = 0;                          // template number spawned on the first frame
    int carCount = 13;                         // templates prefix + 0 .. prefix + (carCount - 1)
    engine::Ref<engine::Transform> spawnPoint; // default: this object
    engine::Ref<CarCamera> camera;
    bool keyboard = true;
    engine::KeyCode nextKey = engine::KeyCode::N;
    engine::KeyCode previousKey = engine::KeyCode::B;
    engine::KeyCode resetKey = engine::KeyCode::R;

    // Replaces the current car with template carIndex at the spawn point. False (logged) when the
    // template does not exist; the old car then stays.
    bool spawn();
    void nextCar();
    void previousCar();
    // Repairs the car and stands it upright 1 m above where it is, stopped.
    void resetCar();

    engine::GameObject* car() const { return car_.get(); }
    CarController* controller() const;

    void start() override;
    void update() override;

private:
    engine::Ref<engine::GameObject> car_;
};

} // namespace vehicle
