/*
 * Turns one car's body shape and spec into a JSON document of scene objects with components. The
 * build adds objects in ascending id order, every parent ahead of its children, and they point at
 * each other by fixed id, so a renumbered object needs its parent links and refs changed too.
 * Positions come from the same shape that supplies the spec, while masses, torques and spring
 * rates are mostly scaled from the spec's mass. Small helpers give all objects and components a
 * common layout and round the numbers on the way out.
 */
#include "tools/cargen/CarTemplate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/cargen/CarBodyMesh.h"

namespace cargen {

using json = nlohmann::ordered_json;

namespace {

// Numbers to three decimals, as doubles, so the file reads 0.1 and not 0.10000000149011612.
double round3(float v) {
    // Widening to double before scaling matters: 0.1f becomes 100.0000015, rounds to 100 and
    // divides back to the double 0.1, which prints short.
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

json vec(float x, float y, float z) {
    return json::array({round3(x), round3(y), round3(z)});
}

json colour(float r, float g, float b) {
    return json::array({round3(r), round3(g), round3(b), 1.0});
}

json object(int id, const std::string& name, int parent, json position) {
    json o;
    o["id"] = id;
    o["name"] = name;
    o["tag"] = "Player";
    o["layer"] = 8;
    // A parent of 0 means a root object, and the key is then left out altogether; real ids start
    // at 1.
    if (parent > 0) o["parent"] = parent;
    o["position"] = std::move(position);
    return o;
}

// The default is an empty object rather than null, so a component with no settings, such as
// CarAudio, still gets "fields": {}.
json component(const std::string& type, json fields = json::object()) {
    json c;
    c["type"] = type;
    c["fields"] = std::move(fields);
    return c;
}

} // namespace

// Converts km/h to m/s, divides by the wheel's circumference for turns per second, then multiplies
// by 60 for rpm. With 200 km/h and a 0.33 m radius that is about 1656 rpm. The top speed must be
// above zero because it ends up in the divisor below.
float CarTemplate::finalDrive(const CarSpec& s) {
    // Top speed (plus a little) lands at 95 % of the limiter in top gear.
    const float wheelRpmAtTop =
        s.topSpeedKmh * 1.03f / 3.6f / (2.0f * engine::Mathf::PI * s.wheelRadius) * 60.0f;
    // Engine rpm is wheel rpm times gear ratio times final drive, solved here for the last. At
    // 7000 maxRpm: 6650 / (0.9 * 1656) gives about 4.462.
    return static_cast<float>(round3(0.95f * s.maxRpm / (kTopGearRatio * wheelRpmAtTop)));
}

json CarTemplate::build(const CarBodyShape& shape) {
    const CarSpec& s = shape.spec();
    const std::string n = std::to_string(s.index);
    json objects = json::array();

    // Root: the body and the car controller.
    json root = object(1, "car" + n, 0, vec(0, 0, 0));
    // The centre of mass follows the wheel radius and rises slightly with clearance: 0.33 + 0.08 +
    // 0.15 * 0.03 = 0.4145 m for the default spec.
    const float comHeight = s.wheelRadius + 0.08f + 0.15f * (s.clearance - 0.25f);
    json rb;
    rb["mass"] = round3(s.mass);
    rb["drag"] = 0.0;
    rb["angularDrag"] = 0.1;
    rb["interpolation"] = 1;
    // Sits 5 cm ahead of the midpoint between the axles, so unequal axle distances move it along.
    rb["centerOfMass"] = vec(0, comHeight, 0.5f * (s.frontAxle + s.rearAxle) + 0.05f);
    json controller;
    // Id 3 is the "body" object made further down; the two must stay in step.
    controller["body"] = {{"ref", 3}, {"component", "MeshFilter"}};
    controller["topSpeedKmh"] = round3(s.topSpeedKmh);
    controller["frontTorqueShare"] = round3(s.frontTorqueShare);
    controller["engine"] = {
        {"maxTorque", round3(s.maxTorque)}, {"peakRpm", round3(s.peakRpm)}, {"maxRpm", round3(s.maxRpm)}};
    controller["gearbox"] = {{"finalDrive", round3(finalDrive(s))}};
    controller["steering"] = {{"lowSpeedAngle", round3(s.steerLow)}, {"highSpeedAngle", round3(s.steerHigh)}};
    // Torques grow with mass, so heavy and light cars keep the same ratio of braking torque to
    // mass. At 1300 kg the brake gets 2860 and the handbrake 4550.
    controller["brakes"] = {{"brakeTorque", round3(2.2f * s.mass)},
                            {"handbrakeTorque", round3(3.5f * s.mass)},
                            {"handbrakeRearGrip", round3(s.handbrakeGrip)}};
    controller["stability"] = {{"antiRollFront", round3(4.5f * s.mass)},
                               {"antiRollRear", round3(3.0f * s.mass)},
                               {"yawAssist", round3(5.0f * s.mass)},
                               {"maxAssistTorque", round3(3.0f * s.mass)}};
    root["components"] = json::array(
        {component("Rigidbody", rb), component("CarController", controller), component("CarAudio")});
    // The list stores a copy, so an object's components must be complete before it is pushed.
    objects.push_back(root);

    // Chassis and body.
    objects.push_back(object(2, "Chassis", 1, vec(0, 0, 0)));
    json body = object(3, "body", 2, vec(0, 0, 0));
    // Three empty slots first, since the parts are then written by slot number and the paint may
    // land in any of them.
    json materials = json::array({nullptr, nullptr, nullptr});
    const auto order = CarBodyMesh::subMeshOrder(s.materialIndex);
    materials[order[CarBodyMesh::Paint]] = {{"shader", "Lit"}, {"mainTexture", "scar" + n}};
    materials[order[CarBodyMesh::Glass]] = {{"shader", "Lit"}, {"color", colour(0.06f, 0.08f, 0.11f)}};
    materials[order[CarBodyMesh::Trim]] = {{"shader", "Lit"}, {"color", colour(0.09f, 0.09f, 0.1f)}};
    body["components"] = json::array({component("MeshFilter", {{"mesh", "carbody" + n}}),
                                      component("MeshRenderer", {{"materials", materials}}),
                                      component("MeshCollider", {{"sharedMesh", "carbody" + n}})});
    objects.push_back(body);

    // The driver sits on the left, under the front of the roof.
    const float zScreenBase = shape.z(s.cabinEnd), zRoofFront = shape.z(s.roofEnd);
    // Takes the point 35 % of the way from roof front to screen base, but stays at least 0.35 m
    // behind the screen base. With the roof front at 0.516 and the screen base at 0.946, the
    // candidates are 0.6665 and 0.596, so 0.596 wins.
    const float zWheel = std::min(zRoofFront + 0.35f * (zScreenBase - zRoofFront), zScreenBase - 0.35f);
    const float xDriver = -0.21f * s.width;
    const float yWheel = s.beltHeight + 0.02f;
    const float zHead = zWheel - 0.5f;
    // Keeps the camera 0.16 m below the roof in low cars: the default spec gives min(1.22, 1.37) =
    // 1.22.
    const float yHead = std::min(s.roofHeight - 0.16f, s.beltHeight + 0.42f);
    objects.push_back(object(4, "InteriorCamera", 2, vec(xDriver, yHead, zHead)));
    json wheelObj = object(5, "SteeringWheel", 2, vec(xDriver, yWheel, zWheel));
    wheelObj["rotation"] = vec(-65.0f, 0, 0);
    wheelObj["scale"] = vec(0.19f, 0.19f, 0.19f);
    json wheelMaterials = json::array({json{{"shader", "Lit"}, {"color", colour(0.08f, 0.08f, 0.08f)}},
                                       json{{"shader", "Lit"}, {"color", colour(0.6f, 0.6f, 0.62f)}}});
    wheelObj["components"] = json::array({component("MeshFilter", {{"mesh", "steeringwheel"}}),
                                          component("MeshRenderer", {{"materials", wheelMaterials}})});
    objects.push_back(wheelObj);
    objects.push_back(object(6, "DriverSeat_Man", 2, vec(xDriver, s.beltHeight - 0.42f, zHead)));
    objects.push_back(object(7, "DriverSeat_Woman", 2, vec(xDriver, s.beltHeight - 0.42f, zHead + 0.06f)));

    // Wheels: front left, front right, rear left, rear right (wheel numbers 0..3).
    objects.push_back(object(8, "Wheels", 1, vec(0, 0, 0)));
    // The collider is raised by half the travel and its visual lowered by the same half, so the
    // visible wheel's centre starts at wheelRadius and just touches the ground: 0.33 + 0.11 -
    // 0.11.
    const float travel = 0.22f;
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2, left = i % 2 == 0;
        const float z = front ? s.frontAxle : s.rearAxle;
        // Turns z, measured from the middle of the car, into a fraction of the length from the
        // tail: 1.3 / 4.3 + 0.5 is about 0.80.
        const float f = z / s.length + 0.5f;
        // Puts the wheel's outer face 4 cm outside the body side at that axle: a half width of 0.9
        // with a 0.24 m wheel gives x = 0.82, and 0.82 + 0.12 = 0.94.
        const float x = shape.halfWidth(f) - 0.5f * s.wheelWidth + 0.04f;
        // Each wheel uses two ids, the collider's and the next one for its visual: 9 and 10, up to
        // 15 and 16.
        const int id = 9 + 2 * i;
        json w = object(id, names[i], 8, vec(left ? -x : x, s.wheelRadius + 0.5f * travel, z));
        json collider;
        collider["radius"] = round3(s.wheelRadius);
        collider["mass"] = round3(12.0f + 25.0f * s.wheelRadius);
        collider["suspensionDistance"] = round3(travel);
        collider["suspensionSpring"] = {
            {"spring", round3(30.0f * s.mass)}, {"damper", round3(3.2f * s.mass)}, {"targetPosition", 0.5}};
        collider["forwardFriction"] = {{"extremumSlip", 0.2},
                                       {"extremumValue", 1.0},
                                       {"asymptoteSlip", 0.6},
                                       {"asymptoteValue", 0.65},
                                       {"stiffness", round3(s.grip)}};
        // A little more side grip at the rear: the car pushes wide at the limit instead of spinning,
        // and only the handbrake (or a bold throttle) breaks the tail loose.
        collider["sidewaysFriction"] = {{"extremumSlip", 0.2},
                                        {"extremumValue", 1.0},
                                        {"asymptoteSlip", 0.5},
                                        {"asymptoteValue", 0.75},
                                        {"stiffness", round3(s.grip * (front ? 1.0f : 1.1f))}};
        json wheel;
        wheel["wheelNumber"] = i;
        wheel["steer"] = front;
        // The rear wheels are driven on every car; the front ones join in only when they have a
        // share of the torque.
        wheel["drive"] = front ? s.frontTorqueShare > 0.0f : true;
        wheel["handbrake"] = !front;
        wheel["visual"] = {{"ref", id + 1}};
        wheel["markWidth"] = round3(s.wheelWidth);
        w["components"] = json::array({component("WheelCollider", collider), component("CarWheel", wheel)});
        objects.push_back(w);
        json visual = object(id + 1, std::string(names[i]) + "_Visual", id, vec(0, -0.5f * travel, 0));
        // One "carwheel" mesh serves all sizes, with x stretched by the wheel's width and y and z
        // by its radius.
        visual["scale"] = vec(s.wheelWidth, s.wheelRadius, s.wheelRadius);
        json tyre = json::array({json{{"shader", "Lit"}, {"color", colour(0.07f, 0.07f, 0.07f)}},
                                 json{{"shader", "Lit"}, {"color", colour(0.78f, 0.78f, 0.8f)}}});
        visual["components"] = json::array({component("MeshFilter", {{"mesh", "carwheel"}}),
                                            component("MeshRenderer", {{"materials", tyre}})});
        objects.push_back(visual);
    }
    json doc;
    doc["objects"] = objects;
    return doc;
}

} // namespace cargen
