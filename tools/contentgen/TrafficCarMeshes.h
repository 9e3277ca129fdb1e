#pragma once
// The meshes of the lane-traffic vehicles, built from their TrafficCarSpec: the body (an extruded
// side profile with wheel arches, glazed cabins, bumpers, lamps, a pickup bed or a cargo box), the
// hazard-light lenses in a dark and a lit variant, and the two wheels (car and truck), which are
// unit sized (radius 1, width 1, axle along x) and scaled by their object.

#include <vector>

#include "tools/contentgen/MeshBuilder.h"
#include "tools/contentgen/TrafficCarSpec.h"

namespace contentgen {

class TrafficCarMeshes {
public:
    // Material slots of the body mesh, in the order the template lists its materials. Only a
    // vehicle with a cargo box has the Cargo slot.
    enum Slot { Paint = 0, Glass = 1, Trim = 2, Lamps = 3, Cargo = 4 };

    static MeshBuilder body(const TrafficCarSpec& spec);
    static MeshBuilder hazardLights(const TrafficCarSpec& spec, bool lit);
    // Sub-mesh 0 the tyre, 1 the rim.
    static MeshBuilder wheel(bool truck);

    // The lower body's side profile as (z, y) points, clockwise seen from the right (+x).
    static std::vector<Vector2> outline(const TrafficCarSpec& spec);
    // Radius of the wheel arches cut into the profile.
    static float archRadius(const TrafficCarSpec& spec) { return spec.wheelRadius + 0.07f; }
    // Foremost / rearmost surface of the body at height y (m); the rear counts a bed's tailgate and a
    // cargo box.
    static float frontAt(const TrafficCarSpec& spec, float y);
    static float rearAt(const TrafficCarSpec& spec, float y);
    // Half width of the body at its tail (a cargo box is wider than the cab).
    static float rearHalfWidth(const TrafficCarSpec& spec);
};

} // namespace contentgen
