/*
 * Builds the fixed set of vehicle specs that the meshes, colliders and templates are made from,
 * and the table of paint colours. Each style function starts from the TrafficCarSpec defaults,
 * overrides what differs and returns the spec by value; all() gathers them into one list that is
 * built once and then shared read-only. A spec's paint string has to be a name from paints() with
 * mat_traffic_ in front, because the material files are made from that table.
 */
#include "tools/contentgen/TrafficCatalog.h"

namespace contentgen {
namespace {

using Face = TrafficCarSpec::Face;

// A four-door saloon.
TrafficCarSpec sedan() {
    TrafficCarSpec s;
    s.style = "sedan";
    s.width = 1.82f;
    s.clearance = 0.22f;
    s.topLine = {{-2.35f, 0.88f}, {-2.27f, 0.99f}, {-1.45f, 1.01f},
                 {0.85f, 0.98f},  {2.2f, 0.81f},   {2.35f, 0.73f}};
    TrafficCarSpec::Cabin c;
    c.bottomRear = -1.45f;
    c.bottomFront = 0.85f;
    c.topRear = -0.88f;
    c.topFront = 0.12f;
    // A little below the top line, which is 1.01 at the cabin's rear and 0.98 at its front, so the
    // cabin sinks into the body and leaves no gap.
    c.yBottom = 0.97f;
    c.yTop = 1.45f;
    c.halfWidthBottom = 0.84f;
    c.halfWidthTop = 0.66f;
    // Two windows a side: glass from 0.09 to 0.47 and from 0.53 to 0.92, with the paint between
    // 0.47 and 0.53 as the middle pillar.
    c.windowBands = {0.09f, 0.47f, 0.53f, 0.92f};
    s.cabins = {c};
    s.wheelRadius = 0.32f;
    s.wheelWidth = 0.22f;
    s.frontAxle = 1.42f;
    s.rearAxle = -1.38f;
    s.track = 1.56f;
    s.headLampY = 0.62f;
    s.tailLampY = 0.76f;
    s.lampInset = 0.18f;
    s.mass = 1450;
    s.comHeight = 0.55f;
    s.maxSpeed = 80;
    s.maxSteer = 28;
    s.paint = "mat_traffic_blue";
    s.horn = "horn";
    return s;
}

// A small five-door hatchback.
TrafficCarSpec hatchback() {
    TrafficCarSpec s;
    s.style = "hatchback";
    s.width = 1.76f;
    s.clearance = 0.22f;
    s.topLine = {{-2.025f, 0.93f}, {-1.99f, 1.0f}, {0.72f, 0.96f}, {1.86f, 0.8f}, {2.025f, 0.7f}};
    TrafficCarSpec::Cabin c;
    c.bottomRear = -1.99f;
    c.bottomFront = 0.72f;
    c.topRear = -1.84f;
    c.topFront = -0.02f;
    c.yBottom = 0.955f;
    c.yTop = 1.5f;
    c.halfWidthBottom = 0.82f;
    c.halfWidthTop = 0.66f;
    c.windowBands = {0.07f, 0.3f, 0.36f, 0.92f};
    s.cabins = {c};
    s.wheelRadius = 0.3f;
    s.wheelWidth = 0.2f;
    s.frontAxle = 1.33f;
    s.rearAxle = -1.22f;
    s.track = 1.5f;
    s.headLampY = 0.6f;
    s.tailLampY = 0.8f;
    s.lampInset = 0.17f;
    s.mass = 1150;
    s.comHeight = 0.55f;
    s.maxSpeed = 75;
    s.maxSteer = 30;
    s.paint = "mat_traffic_red";
    s.horn = "horn_compact";
    return s;
}

// A panel delivery van.
TrafficCarSpec van() {
    TrafficCarSpec s;
    s.style = "van";
    s.width = 2.0f;
    s.clearance = 0.3f;
    s.tailBottom = 0.1f;
    s.noseBottom = 0.15f;
    s.topLine = {{-2.65f, 1.05f}, {-2.62f, 1.1f}, {1.35f, 1.12f}, {2.42f, 0.98f}, {2.65f, 0.85f}};
    // The load area is one panelled box; the cab in front of it has the door windows and windscreen.
    TrafficCarSpec::Cabin load;
    load.bottomRear = -2.62f;
    load.bottomFront = 0.6f;
    load.topRear = -2.6f;
    load.topFront = 0.6f;
    load.yBottom = 1.09f;
    load.yTop = 2.4f;
    load.halfWidthBottom = 0.98f;
    load.halfWidthTop = 0.95f;
    load.rearFace = Face::Paint;
    // Load and cab meet at z = 0.6, so both touching faces are None and no surface is drawn inside
    // the van.
    load.frontFace = Face::None;
    // Copied once the load's heights and widths are set, so roof and sides run on flush; a change
    // made to load below this line would not reach the cab.
    TrafficCarSpec::Cabin cab = load;
    cab.bottomRear = 0.6f;
    cab.bottomFront = 1.4f;
    cab.topRear = 0.6f;
    cab.topFront = 0.9f;
    cab.windowBands = {0.3f, 0.9f};
    // Of the 1.31 m between yBottom and yTop the glass takes 0.62, ending at about y = 1.9.
    cab.windowTop = 0.62f;
    cab.rearFace = Face::None;
    cab.frontFace = Face::Glass;
    s.cabins = {load, cab};
    s.wheelRadius = 0.35f;
    s.wheelWidth = 0.22f;
    s.frontAxle = 1.75f;
    s.rearAxle = -1.55f;
    s.track = 1.72f;
    s.headLampY = 0.74f;
    s.tailLampY = 0.82f;
    s.lampInset = 0.18f;
    s.mass = 2300;
    s.comHeight = 0.8f;
    s.maxSpeed = 70;
    s.maxSteer = 26;
    s.paint = "mat_traffic_white";
    s.horn = "horn_truck";
    return s;
}

// A crew-cab pickup with an open bed.
TrafficCarSpec pickup() {
    TrafficCarSpec s;
    s.style = "pickup";
    s.width = 1.9f;
    s.clearance = 0.36f;
    s.noseBottom = 0.14f;
    // Two points share z = -0.57: the line steps straight up from the bed floor at 0.88 to the cab
    // at 1.22.
    s.topLine = {{-2.675f, 0.88f}, {-0.57f, 0.88f}, {-0.57f, 1.22f},
                 {0.95f, 1.22f},   {2.5f, 1.08f},   {2.675f, 0.95f}};
    s.bed = true;
    // The bed's ends and floor repeat the first two points of the top line, so the two have to be
    // changed together.
    s.bedRear = -2.675f;
    s.bedFront = -0.57f;
    s.bedFloor = 0.88f;
    s.bedTop = 1.22f;
    TrafficCarSpec::Cabin c;
    c.bottomRear = -0.57f;
    c.bottomFront = 0.95f;
    c.topRear = -0.5f;
    c.topFront = 0.35f;
    c.yBottom = 1.21f;
    c.yTop = 1.85f;
    c.halfWidthBottom = 0.92f;
    c.halfWidthTop = 0.78f;
    c.windowBands = {0.07f, 0.45f, 0.51f, 0.92f};
    s.cabins = {c};
    s.wheelRadius = 0.38f;
    s.wheelWidth = 0.26f;
    s.frontAxle = 1.75f;
    s.rearAxle = -1.6f;
    s.track = 1.6f;
    s.headLampY = 0.86f;
    s.tailLampY = 1.02f;
    s.lampInset = 0.16f;
    s.mass = 2100;
    s.comHeight = 0.75f;
    s.maxSpeed = 75;
    s.maxSteer = 26;
    s.paint = "mat_traffic_green";
    s.horn = "horn";
    return s;
}

// A box truck, cab over a 5 m cargo box.
TrafficCarSpec boxTruck() {
    TrafficCarSpec s;
    s.style = "boxtruck";
    s.width = 2.3f;
    s.clearance = 0.5f;
    s.tailBottom = 0.05f;
    s.noseBottom = 0.1f;
    // Only the cab is lower body; the cargo box sits on the chassis behind it.
    s.topLine = {{1.55f, 1.55f}, {3.42f, 1.55f}, {3.6f, 1.4f}};
    TrafficCarSpec::Cabin c;
    c.bottomRear = 1.55f;
    c.bottomFront = 3.38f;
    c.topRear = 1.55f;
    c.topFront = 3.15f;
    c.yBottom = 1.54f;
    c.yTop = 2.75f;
    c.halfWidthBottom = 1.13f;
    c.halfWidthTop = 1.08f;
    c.windowBands = {0.55f, 0.95f};
    c.windowTop = 0.8f;
    c.rearFace = Face::Paint;
    s.cabins = {c};
    s.cargo = true;
    // The box reaches back to -3.6 and the nose forward to 3.6, which keeps the origin in the
    // middle of the 7.2 m vehicle. The box's front at 1.5 leaves 5 cm to the cab.
    s.cargoMin = {-1.24f, 1.15f, -3.6f};
    s.cargoMax = {1.24f, 3.3f, 1.5f};
    s.wheelRadius = 0.48f;
    s.wheelWidth = 0.3f;
    s.frontAxle = 2.55f;
    // Behind the cab's profile and under the cargo box: the wheels reach up to 0.96, clear of the
    // box floor at 1.15.
    s.rearAxle = -1.45f;
    s.track = 1.95f;
    s.truckWheels = true;
    s.headLampY = 0.85f;
    s.tailLampY = 1.27f;
    s.lampInset = 0.2f;
    s.mass = 6000;
    s.comHeight = 1.1f;
    s.maxSpeed = 60;
    s.maxSteer = 24;
    s.grip = 0.95f;
    s.paint = "mat_traffic_yellow";
    s.horn = "horn_truck";
    return s;
}

} // namespace

const std::vector<TrafficCarSpec>& TrafficCatalog::all() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Each style has to be unique, as it names the template and mesh files.
    static const std::vector<TrafficCarSpec> specs = {sedan(), hatchback(), van(), pickup(), boxTruck()};
    return specs;
}

const std::vector<TrafficCatalog::Paint>& TrafficCatalog::paints() {
    static const std::vector<Paint> p = {{"white", 0.9f, 0.9f, 0.88f},   {"silver", 0.62f, 0.64f, 0.67f},
                                         {"black", 0.07f, 0.07f, 0.08f}, {"red", 0.68f, 0.08f, 0.07f},
                                         {"blue", 0.1f, 0.22f, 0.55f},   {"green", 0.13f, 0.32f, 0.2f},
                                         {"yellow", 0.95f, 0.7f, 0.1f}};
    return p;
}

} // namespace contentgen
