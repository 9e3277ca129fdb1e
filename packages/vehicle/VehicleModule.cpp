/*
 * Describes seven component types to the shared engine::TypeRegistry, one chained block per type.
 * Settings are bound by member pointer, so they refer to the component's own storage. Live values
 * are bound as properties whose getter lambda calls the component, with nullptr in the setter's
 * place. Methods are bound under the same names as in C++. The strings are independent of the C++
 * identifiers: renaming a member leaves the registered name as it was, while editing a string
 * changes what a lookup by name must ask for.
 */
#include "packages/vehicle/VehicleModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Button.h"
#include "packages/vehicle/CarAudio.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/CarTouchPanel.h"
#include "packages/vehicle/CarWheel.h"
#include "packages/vehicle/SkidMarks.h"
#include "packages/vehicle/VehicleSpawner.h"

namespace vehicle {

void registerVehicleTypes() {
    // One registry instance takes all the blocks below. The short aliases only keep the member
    // pointers readable, and each belongs to the block that follows it.
    auto& reg = engine::TypeRegistry::instance();
    using C = CarController;
    // Settings and measurements sit side by side here: topSpeedKmh is a stored limit, while
    // speedKmh is worked out by the controller on each read. A new measurement belongs with the
    // properties, because a field needs a data member to point at. repair is the one action
    // registered for the car.
    reg.add<C>("CarController")
        .field("body", &C::body)
        .field("engine", &C::engine)
        .field("gearbox", &C::gearbox)
        .field("steering", &C::steering)
        .field("brakes", &C::brakes)
        .field("stability", &C::stability)
        .field("damage", &C::damage)
        .field("topSpeedKmh", &C::topSpeedKmh)
        .field("maxReverseKmh", &C::maxReverseKmh)
        .field("frontTorqueShare", &C::frontTorqueShare)
        .field("minimumCollisionForce", &C::minimumCollisionForce)
        .field("readDriverInput", &C::readDriverInput)
        .property<float>(
            "speedKmh", [](C& c) { return c.speedKmh(); }, nullptr)
        .property<float>(
            "engineRpm", [](C& c) { return c.engineRpm(); }, nullptr)
        .property<int>(
            "gear", [](C& c) { return c.gear(); }, nullptr)
        .property<bool>(
            "isDrifting", [](C& c) { return c.isDrifting(); }, nullptr)
        .property<float>(
            "driftAngle", [](C& c) { return c.driftAngle(); }, nullptr)
        .property<float>(
            "damageLevel", [](C& c) { return c.damageLevel(); }, nullptr)
        .property<int>(
            "dentCount", [](C& c) { return c.dentCount(); }, nullptr)
        .method("repair", &C::repair);

    using W = CarWheel;
    // isSliding and the two slip values come from the wheel's accessors, so a reader sees them
    // beside skidThreshold but has no setter for them. markWidth is registered again for
    // SkidMarks; the two do not clash because each name belongs to its own type.
    reg.add<W>("CarWheel")
        .field("wheelNumber", &W::wheelNumber)
        .field("steer", &W::steer)
        .field("drive", &W::drive)
        .field("handbrake", &W::handbrake)
        .field("skidThreshold", &W::skidThreshold)
        .field("markWidth", &W::markWidth)
        .field("visual", &W::visual)
        .property<bool>(
            "isSliding", [](W& w) { return w.isSliding(); }, nullptr)
        .property<float>(
            "forwardSlip", [](W& w) { return w.forwardSlip(); }, nullptr)
        .property<float>(
            "sidewaysSlip", [](W& w) { return w.sidewaysSlip(); }, nullptr);

    // segmentCount and clear work as a pair: the count can be read before and after a clear to see
    // its effect.
    reg.add<SkidMarks>("SkidMarks")
        .field("maxMarks", &SkidMarks::maxMarks)
        .field("markWidth", &SkidMarks::markWidth)
        .field("groundOffset", &SkidMarks::groundOffset)
        .field("minDistance", &SkidMarks::minDistance)
        .field("color", &SkidMarks::color)
        .property<int>(
            "segmentCount", [](SkidMarks& s) { return s.segmentCount(); }, nullptr)
        .method("clear", &SkidMarks::clear);

    using K = CarCamera;
    // startView is the configured view and "view" is the current one, so the two can differ after
    // a switch. The getter casts the scoped enum to int because CameraView does not convert
    // implicitly. The number therefore follows the enumerator values, and reordering CameraView
    // would change what readers of "view" get.
    reg.add<K>("CarCamera")
        .field("target", &K::target)
        .field("camera", &K::camera)
        .field("viewSwitchButton", &K::viewSwitchButton)
        .field("startView", &K::startView)
        .field("distance", &K::distance)
        .field("height", &K::height)
        .field("lookAtHeight", &K::lookAtHeight)
        .field("positionDamping", &K::positionDamping)
        .field("rotationDamping", &K::rotationDamping)
        .field("thirdPersonFov", &K::thirdPersonFov)
        .field("topDownHeight", &K::topDownHeight)
        .field("topDownLookAhead", &K::topDownLookAhead)
        .field("topDownFov", &K::topDownFov)
        .field("interiorAnchorName", &K::interiorAnchorName)
        .field("firstPersonFov", &K::firstPersonFov)
        .field("keyboardSwitch", &K::keyboardSwitch)
        .property<int>(
            "view", [](K& k) { return static_cast<int>(k.currentView()); }, nullptr)
        .property<bool>(
            "isFirstPerson", [](K& k) { return k.isFirstPerson(); }, nullptr)
        .method("switchView", &K::switchView)
        .method("switchToThirdPerson", &K::switchToThirdPerson)
        .method("switchToTopDown", &K::switchToTopDown)
        .method("switchToFirstPerson", &K::switchToFirstPerson);

    using P = CarTouchPanel;
    // tiltSteering is a static member, so it is registered with staticField and has one value
    // shared by all panels. The two switch methods are registered as well, so the steering mode
    // can be changed by a call and not just by writing the flag.
    reg.add<P>("CarTouchPanel")
        .field("gasButton", &P::gasButton)
        .field("brakeButton", &P::brakeButton)
        .field("leftButton", &P::leftButton)
        .field("rightButton", &P::rightButton)
        .field("handbrakeButton", &P::handbrakeButton)
        .field("tiltSensitivity", &P::tiltSensitivity)
        .field("tiltDeadZone", &P::tiltDeadZone)
        .field("hideSteerButtonsInTilt", &P::hideSteerButtonsInTilt)
        .method("switchToTilt", &P::switchToTilt)
        .method("switchToButtons", &P::switchToButtons)
        .staticField("tiltSteering", &P::tiltSteering);

    using A = CarAudio;
    // Only settings are registered for the audio component: it has no properties or methods here,
    // so its playing state cannot be read through this block.
    reg.add<A>("CarAudio")
        .field("engineClip", &A::engineClip)
        .field("skidClip", &A::skidClip)
        .field("crashClips", &A::crashClips)
        .field("engineMinPitch", &A::engineMinPitch)
        .field("engineMaxPitch", &A::engineMaxPitch)
        .field("engineIdleVolume", &A::engineIdleVolume)
        .field("engineFullVolume", &A::engineFullVolume)
        .field("skidVolume", &A::skidVolume)
        .field("crashMinSpeed", &A::crashMinSpeed)
        .field("crashHeavySpeed", &A::crashHeavySpeed);

    using S = VehicleSpawner;
    // The three key bindings are left out, so through reflection the keyboard can be turned on or
    // off but not remapped; N, B and R hold unless C++ code changes them. spawn returns bool while
    // the other three methods return void, and all are bound the same way.
    reg.add<S>("VehicleSpawner")
        .field("templatePrefix", &S::templatePrefix)
        .field("carIndex", &S::carIndex)
        .field("carCount", &S::carCount)
        .field("spawnPoint", &S::spawnPoint)
        .field("camera", &S::camera)
        .field("keyboard", &S::keyboard)
        .method("spawn", &S::spawn)
        .method("nextCar", &S::nextCar)
        .method("previousCar", &S::previousCar)
        .method("resetCar", &S::resetCar);
}

} // namespace vehicle
