#pragma once
// Everything that makes one lane-traffic body style what it is: its shape, wheels, lamps, paint,
// handling and horn. The body mesh, the hazard-light meshes and the template are all made from it,
// so wheels, arches, lamps and colliders always agree.
//
// Vehicle frame: origin on the ground under the middle of the body; x right, y up, z forward (metres).

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace contentgen {

struct TrafficCarSpec {
    enum class Face { None, Paint, Glass };

    // A glazed (or panelled) upper body on top of the lower body: a trapezoid in side view, bottom
    // edge from bottomRear to bottomFront at yBottom, top edge (the roof) from topRear to topFront at
    // yTop, narrowing from halfWidthBottom to halfWidthTop. Its sides are cut into bands along the
    // trapezoid (0 at the rear edge, 1 at the front edge); bands alternate pillar (paint) and window.
    struct Cabin {
        float bottomRear = 0, bottomFront = 0, topRear = 0, topFront = 0;
        float yBottom = 0, yTop = 0;
        float halfWidthBottom = 0, halfWidthTop = 0;
        std::vector<float> windowBands; // pairs (start, end) of side windows, fractions 0..1
        float windowTop = 1.0f;         // side windows reach this fraction of the way up; paint above
        Face rearFace = Face::Glass;    // a panel van's back is paint; a face inside another part is None
        Face frontFace = Face::Glass;
    };

    std::string style; // names the template "traffic_<style>" and the meshes "traffic_<style>_*"

    // Body (m); its length is the top line's.
    float width = 1.8f;
    float clearance = 0.3f; // underside of the body
    // Top line of the lower body in side view, (z, y) from the tail to the nose. The tail and nose
    // faces drop from the first and last point to tailBottom / noseBottom above the clearance; the
    // underside with its wheel arches is added.
    std::vector<engine::Vector2> topLine;
    float tailBottom = 0.1f;
    float noseBottom = 0.12f;
    std::vector<Cabin> cabins;

    // Pickup bed: over [bedRear, bedFront] the top line runs at bedFloor
    // and thin walls (bedWall thick) rise from it to bedTop.
    bool bed = false;
    float bedRear = 0, bedFront = 0, bedFloor = 0, bedTop = 0, bedWall = 0.06f;

    // Box truck cargo box (its own material slot) between these corners, and the chassis rail under it.
    bool cargo = false;
    engine::Vector3 cargoMin, cargoMax;

    // Wheels (m).
    float wheelRadius = 0.32f;
    float wheelWidth = 0.22f;
    float frontAxle = 1.4f;
    float rearAxle = -1.4f;
    float track = 1.55f; // centre to centre across an axle
    bool truckWheels = false;

    // Lamps: the height of the head and tail lamps' centres and their distance in from the side.
    float headLampY = 0.75f;
    float tailLampY = 0.85f;
    float lampInset = 0.18f;

    // Handling.
    float mass = 1400.0f;    // kg
    float comHeight = 0.55f; // m, centre of mass above the ground
    float maxSpeed = 80.0f;  // mph, off-lane driving
    float maxSteer = 25.0f;  // degrees
    float grip = 1.0f;       // wheel friction stiffness

    std::string paint; // paint material of the template
    std::string horn;  // horn sound
};

} // namespace contentgen
