#pragma once
// How the vehicle package calls back into the game without knowing its classes. The game registers
// one handler per hook at start-up (its module registration); a hook nobody registered does
// nothing. Handlers run on the main thread, inside the package's own callbacks.
//
//   wheel registration   a CarWheel, on creation, found the scene object named "Drifting": store
//                        the wheel in that object's drift scorer at `wheelNumber`
//   drift failure        a CarController collided (at least one contact, relative speed at least
//                        its minimumCollisionForce, the other object not tagged "props"): fail the
//                        drift of the scorer on the "Drifting" object the controller found on creation
//   camera view          a CarCamera entered a view: the game applies its per-view render distance
//                        to the camera object (top-down: the long distance, every other view: normal)

#include <functional>

namespace engine {
class GameObject;
}

namespace vehicle {

class CarWheel;
enum class CameraView;

class VehicleHooks {
public:
    using WheelRegistration =
        std::function<void(engine::GameObject& drifting, CarWheel& wheel, int wheelNumber)>;
    using DriftFailure = std::function<void(engine::GameObject& drifting)>;
    using CameraViewChanged = std::function<void(engine::GameObject& cameraObject, CameraView view)>;

    // Each setter replaces the previous handler; an empty function removes it.
    static void setWheelRegistration(WheelRegistration fn);
    static void setDriftFailure(DriftFailure fn);
    static void setCameraViewChanged(CameraViewChanged fn);
    // Removes every handler (tests).
    static void reset();

    // Package side: call the handler if one is registered. True when one was.
    static bool registerWheel(engine::GameObject& drifting, CarWheel& wheel, int wheelNumber);
    static bool failDrift(engine::GameObject& drifting);
    static bool cameraViewChanged(engine::GameObject& cameraObject, CameraView view);
};

} // namespace vehicle
