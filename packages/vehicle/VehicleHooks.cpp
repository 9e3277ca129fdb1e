/*
 * Keeps one process-wide set of three handlers and forwards the package's events to them. The
 * setters and reset() write the shared slots. The calling functions copy their slot, return false
 * if it is empty, and otherwise run the copy inside World::guarded. Their true result means that a
 * handler was set, not that it did its work.
 */
#include "packages/vehicle/VehicleHooks.h"

#include "engine/core/World.h"

namespace vehicle {
namespace {

struct Handlers {
    VehicleHooks::WheelRegistration wheel;
    VehicleHooks::DriftFailure drift;
    VehicleHooks::CameraViewChanged camera;
};

// A function-local static is built on first use, so a setter works even when called during static
// initialisation.
Handlers& handlers() {
    static Handlers h;
    return h;
}

} // namespace

void VehicleHooks::setWheelRegistration(WheelRegistration fn) {
    handlers().wheel = std::move(fn);
}

void VehicleHooks::setDriftFailure(DriftFailure fn) {
    handlers().drift = std::move(fn);
}

void VehicleHooks::setCameraViewChanged(CameraViewChanged fn) {
    handlers().camera = std::move(fn);
}

void VehicleHooks::reset() {
    handlers() = Handlers{};
}

bool VehicleHooks::registerWheel(engine::GameObject& drifting, CarWheel& wheel, int wheelNumber) {
    auto fn = handlers().wheel; // a handler may replace itself
    if (!fn) return false;
    engine::World::guarded("wheel registration hook", nullptr, [&] { fn(drifting, wheel, wheelNumber); });
    return true;
}

bool VehicleHooks::failDrift(engine::GameObject& drifting) {
    // Copied so that a handler which calls setDriftFailure or reset does not destroy the function
    // being run.
    auto fn = handlers().drift;
    if (!fn) return false;
    engine::World::guarded("drift failure hook", nullptr, [&] { fn(drifting); });
    return true;
}

bool VehicleHooks::cameraViewChanged(engine::GameObject& cameraObject, CameraView view) {
    auto fn = handlers().camera;
    if (!fn) return false;
    engine::World::guarded("camera view hook", nullptr, [&] { fn(cameraObject, view); });
    return true;
}

} // namespace vehicle
