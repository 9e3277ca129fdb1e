#include "tools/contentgen/TrafficCarTemplate.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/TrafficCarMeshes.h"

namespace contentgen {
namespace {

double round3(float v) {
    const double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;
}

ojson ref(int id, const char* component = nullptr) {
    ojson r;
    r["ref"] = id;
    if (component) r["component"] = component;
    return r;
}

struct Box {
    Vector3 centre, size;
};

Box between(Vector3 lo, Vector3 hi) {
    return {(lo + hi) * 0.5f, hi - lo};
}

// Boxes around the lower body, the cabins together and a cargo box: close to the drawn shape, and
// the cheapest shapes for a road full of traffic.
std::vector<Box> colliderBoxes(const TrafficCarSpec& s) {
    std::vector<Box> boxes;
    const auto outline = TrafficCarMeshes::outline(s);
    float zMin = outline.front().x, zMax = zMin, yMax = 0;
    for (const Vector2& p : outline) {
        zMin = std::min(zMin, p.x);
        zMax = std::max(zMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    if (s.bed) yMax = std::max(yMax, s.bedTop);
    const float hw = 0.5f * s.width, bumper = 0.1f;
    boxes.push_back(between({-hw, s.clearance, zMin - (s.cargo ? 0.0f : bumper)}, {hw, yMax, zMax + bumper}));
    if (!s.cabins.empty()) {
        Vector3 lo{0, s.cabins.front().yBottom, 1e9f}, hi{0, s.cabins.front().yTop, -1e9f};
        for (const auto& c : s.cabins) {
            lo = Vector3::min(lo, {-c.halfWidthBottom, c.yBottom, std::min(c.bottomRear, c.topRear)});
            hi = Vector3::max(hi, {c.halfWidthBottom, c.yTop, std::max(c.bottomFront, c.topFront)});
        }
        boxes.push_back(between(lo, hi));
    }
    if (s.cargo)
        // Down to the under-run bar, so nothing slips under the box.
        boxes.push_back(between({s.cargoMin.x, s.clearance, s.cargoMin.z}, s.cargoMax));
    return boxes;
}

ojson frictionCurve(float extremumSlip, float asymptoteSlip, float asymptoteValue, float stiffness) {
    ojson f;
    f["extremumSlip"] = round3(extremumSlip);
    f["extremumValue"] = 1.0;
    f["asymptoteSlip"] = round3(asymptoteSlip);
    f["asymptoteValue"] = round3(asymptoteValue);
    f["stiffness"] = round3(stiffness);
    return f;
}

} // namespace

float TrafficCarTemplate::forceAmount(const TrafficCarSpec& s) {
    // Full demand puts 0.5 + 0.5 + 1 + 1 = 3 torque units on the wheels and brakes all four with one
    // each; 2.125 m r per unit gives about 6.4 m/s² of drive and 8.5 m/s² of braking.
    return 10.0f * std::round(2.125f * s.mass * s.wheelRadius / 10.0f);
}

SceneDoc TrafficCarTemplate::build(const TrafficCarSpec& s) {
    SceneDoc doc;
    // Every object of a traffic vehicle is on the Traffic layer.
    auto add = [&doc](const std::string& name, int parent = 0, Vector3 position = {}) {
        const int id = doc.add(name, parent, position);
        doc.setLayer(id, "Traffic");
        return id;
    };
    const std::string n = name(s);
    const float r = s.wheelRadius;
    const float wheelbaseMid = 0.5f * (s.frontAxle + s.rearAxle);
    const float top = s.cargo ? s.cargoMax.y : (s.cabins.empty() ? 1.0f : s.cabins.front().yTop);
    const float bodyMidY = 0.5f * (s.clearance + top);

    const int root = add(n);
    const int body = add("Body", root);
    doc.addMesh(body, n + "_body", [&] {
        std::vector<std::string> m{s.paint, "mat_traffic_glass", "mat_traffic_trim", "mat_traffic_lamps"};
        if (s.cargo) m.push_back("mat_traffic_cargo");
        return m;
    }());

    const int collider = add("Collider", root);
    for (const Box& b : colliderBoxes(s))
        doc.addComponent(collider, "BoxCollider",
                         {{"center", SceneDoc::vec(b.centre)}, {"size", SceneDoc::vec(b.size)}});

    // Wheels: front left, front right, rear left, rear right. Visuals sit at the wheel centres; the
    // colliders' nodes half the suspension travel above them, as the wheels hang at rest.
    const char* corner[4] = {"FL", "FR", "RL", "RR"};
    const float travel = TrafficCarTemplate::travel(s);
    const int wheels = add("Wheels", root);
    int visual[4], wheelCollider[4];
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2, left = i % 2 == 0;
        const Vector3 at{(left ? -0.5f : 0.5f) * s.track, r, front ? s.frontAxle : s.rearAxle};
        visual[i] = add(std::string("Wheel") + corner[i], wheels, at);
        doc.setScale(visual[i], {s.wheelWidth, r, r});
        doc.addMesh(visual[i], s.truckWheels ? "traffic_wheel_truck" : "traffic_wheel",
                    {"mat_traffic_tyre", s.truckWheels ? "mat_traffic_rim_steel" : "mat_traffic_rim"});
    }
    const int colliders = add("WheelColliders", root);
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2, left = i % 2 == 0;
        const Vector3 at{(left ? -0.5f : 0.5f) * s.track, r + 0.5f * travel,
                         front ? s.frontAxle : s.rearAxle};
        wheelCollider[i] = add(std::string("Collider") + corner[i], colliders, at);
        ojson w;
        w["radius"] = round3(r);
        w["mass"] = round3(s.truckWheels ? 20.0f + 60.0f * r : 12.0f + 25.0f * r);
        w["suspensionDistance"] = round3(travel);
        w["suspensionSpring"] = {
            {"spring", round3(30.0f * s.mass)}, {"damper", round3(3.2f * s.mass)}, {"targetPosition", 0.5}};
        w["forwardFriction"] = frictionCurve(0.2f, 0.6f, 0.65f, s.grip);
        w["sidewaysFriction"] = frictionCurve(0.2f, 0.5f, 0.75f, s.grip);
        doc.addComponent(wheelCollider[i], "WheelCollider", std::move(w));
    }

    const int horn = add("Horn", root, {0, s.headLampY, TrafficCarMeshes::frontAt(s, s.headLampY)});
    doc.addComponent(horn, "AudioSource",
                     {{"clip", s.horn}, {"playOnAwake", false}, {"spatialBlend", 1.0}, {"volume", 1.0}});
    // The fire sound's volume follows the fire (the handler raises it as the vehicle burns).
    const int fire =
        add("FireAudio", root, {0, 0.5f * (s.clearance + top), std::max(s.frontAxle, s.rearAxle)});
    doc.addComponent(fire, "AudioSource",
                     {{"clip", "fire_loop"},
                      {"loop", true},
                      {"playOnAwake", false},
                      {"spatialBlend", 1.0},
                      {"volume", 0.0}});

    // The dark lenses show where the lights are; the lit ones wait out of sight (the handler moves
    // whichever it hides to 10 000 m below its parent, and shows the lit ones where the dark ones sit).
    const int hazardsOff = add("HazardLightsOff", root);
    doc.addMesh(hazardsOff, n + "_hazard_off", {"mat_hazard_off"});
    const int hazardsOn = add("HazardLightsOn", root, {0, -10000, 0});
    doc.addMesh(hazardsOn, n + "_hazard_on", {"mat_hazard_on"});

    ojson rb;
    rb["mass"] = round3(s.mass);
    rb["drag"] = 0.05;
    rb["angularDrag"] = 0.1;
    rb["useGravity"] = true;
    rb["isKinematic"] = true;
    rb["interpolation"] = 1;
    rb["centerOfMass"] = SceneDoc::vec({0, bodyMidY, wheelbaseMid});
    doc.addComponent(root, "Rigidbody", std::move(rb));

    ojson config;
    config["WheelTransforms"] = ojson::array();
    for (int i = 0; i < 4; ++i)
        config["WheelTransforms"].push_back(ref(visual[i], "Transform"));
    config["FrontWheels"] = {ref(wheelCollider[0], "WheelCollider"), ref(wheelCollider[1], "WheelCollider")};
    config["RearWheels"] = {ref(wheelCollider[2], "WheelCollider"), ref(wheelCollider[3], "WheelCollider")};
    // Set-up adds this to the body's centre of mass, taking it from the middle of the body down to
    // where a loaded vehicle of this kind carries it.
    config["CenterOfMass"] = SceneDoc::vec({0, s.comHeight - bodyMidY, 0});
    config["ForwardStiffness"] = round3(s.grip);
    config["SidewaysStiffness"] = round3(s.grip);
    config["RigidbodyDrag"] = 0.05;
    config["MaxSteer"] = round3(s.maxSteer);
    config["MaxSpeed"] = round3(s.maxSpeed);
    config["SpeedPercentLimitSteer"] = 0.7;
    config["MaxSteerLimit"] = 0.9;
    config["ForceAmount"] = round3(forceAmount(s));
    doc.addComponent(root, "AICarHandler",
                     {{"Config", std::move(config)},
                      {"VehicleBodyRenderer", ref(body, "MeshRenderer")},
                      {"BurningAudioSource", ref(fire, "AudioSource")}});

    ojson refs;
    refs["Wheels"] = ojson::array();
    for (int i = 0; i < 4; ++i)
        refs["Wheels"].push_back(ref(visual[i], "Transform"));
    refs["HornAudio"] = ref(horn, "AudioSource");
    refs["ColliderObj"] = ref(collider);
    refs["CarHandlerScript"] = ref(root, "AICarHandler");
    refs["Rigidbody"] = ref(root, "Rigidbody");
    refs["HazardLightsOff"] = ref(hazardsOff, "Transform");
    refs["HazardLightsOn"] = ref(hazardsOn, "Transform");
    doc.addComponent(root, "VehicleRefData", std::move(refs));

    return doc;
}

} // namespace contentgen
