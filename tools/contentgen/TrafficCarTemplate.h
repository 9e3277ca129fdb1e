#pragma once
// Writes the template of one lane-traffic vehicle ("traffic_<style>"), every object on the "Traffic"
// layer:
//   the root: a kinematic Rigidbody (the lane manager moves it until a hit knocks it off its lane),
//     AICarHandler with its Config, and VehicleRefData naming the parts below;
//   "Body" (mesh and renderer; the materials that burn), "Collider" (the ColliderObj: box colliders
//   around the lower body, the cabin and a cargo box), "Wheels" with the four wheel visuals,
//   "WheelColliders" with the four wheel colliders (front left, front right, rear left, rear right),
//   "Horn" and "FireAudio" (audio sources), and the hazard lenses "HazardLightsOff" (shown) and
//   "HazardLightsOn" (parked 10 000 m below until the lights blink).

#include <string>

#include "tools/contentgen/SceneDoc.h"
#include "tools/contentgen/TrafficCarSpec.h"

namespace contentgen {

class TrafficCarTemplate {
public:
    static SceneDoc build(const TrafficCarSpec& spec);
    static std::string name(const TrafficCarSpec& spec) { return "traffic_" + spec.style; }
    // Suspension travel of the wheel colliders (m).
    static float travel(const TrafficCarSpec& spec) { return spec.truckWheels ? 0.26f : 0.2f; }
    // Drive and brake torque scale: about 0.65 g of drive and 0.9 g of braking at full demand.
    static float forceAmount(const TrafficCarSpec& spec);
};

} // namespace contentgen
