// Traffic car templates: the controller's settings read by their scene names, its state readable by
// dumps and scripts, its methods callable by name, and a broken template refused with a clear line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "tests/game/traffic/TrafficCarFixture.h"

namespace game::test {
namespace {

// Checks the controller from the data side: templates are written to disk as JSON and instantiated
// by name, and a spawned car is read and called through its TypeInfo. writeCar supplies a small
// fixed car and each test passes only the Config fields it cares about, so one template loads and
// another is refused. The last test uses no template and runs a car whose Setup received no body.
// Log lines are caught by a LogCapture opened before the call that should write them.
class TrafficCarTemplate : public TrafficCarFixture {
protected:
    // configFields is pasted between the braces of "Config", so it must be a bare list of JSON
    // members without braces of its own. The numbers in "ref" are the ids of objects in the same
    // template, and some of them come later in the list. The stream closes when the function
    // returns, so the file is complete before a test instantiates it.
    void writeCar(const std::string& file, const std::string& configFields) {
        std::ofstream out(content / "templates" / (file + ".json"));
        out << R"({"objects": [
  {"id": 1, "name": "TemplateCar", "components": [
    {"type": "Rigidbody"},
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "AICarHandler", "fields": {
      "Config": {)"
            << configFields << R"(},
      "VehicleBodyRenderer": {"ref": 3, "component": "MeshRenderer"},
      "BurningAudioSource": {"ref": 1, "component": "AudioSource"},
      "VisionAngle": 60, "AngleInc": 15, "VehicleHealth": 0.9}}]},
  {"id": 2, "name": "FL", "parent": 1, "position": [-0.8, -0.1, 1.35], "components": [{"type": "WheelCollider"}]},
  {"id": 3, "name": "Body", "parent": 1, "components": [{"type": "MeshRenderer"}]},
  {"id": 4, "name": "FLVisual", "parent": 1}
]})";
    }
};

TEST_F(TrafficCarTemplate, SettingsLoadByTheirSceneNames) {
    // The values differ from the defaults, such as MaxSteer 25 against 20 and ForceAmount 3000
    // against 5500, so a field that was skipped on loading would show.
    writeCar("TestTrafficCar", R"("MaxSteer": 25, "ForceAmount": 3000, "ForwardStiffness": 1.2,
        "SidewaysStiffness": 1.4, "CenterOfMass": [0, -0.3, 0], "MaxSpeed": 70, "RigidbodyDrag": 0.1,
        "FrontWheels": [{"ref": 2, "component": "WheelCollider"}],
        "WheelTransforms": [{"ref": 4, "component": "Transform"}])");
    GameObject* go = Resources::instantiate("TestTrafficCar");
    ASSERT_NE(go, nullptr);
    auto* ai = go->getComponent<AICarHandler>();
    ASSERT_NE(ai, nullptr);
    EXPECT_FLOAT_EQ(ai->Config.MaxSteer, 25.0f);
    EXPECT_FLOAT_EQ(ai->Config.ForceAmount, 3000.0f);
    EXPECT_FLOAT_EQ(ai->Config.ForwardStiffness, 1.2f);
    EXPECT_FLOAT_EQ(ai->Config.MaxSpeed, 70.0f);
    EXPECT_FLOAT_EQ(ai->Config.MaxSteerLimit, 0.9f) << "unset fields keep their defaults";
    EXPECT_FLOAT_EQ(ai->Config.CenterOfMass.y, -0.3f);
    ASSERT_EQ(ai->Config.FrontWheels.size(), 1u);
    // Compares addresses, so the reference has to resolve to the wheel on this instance's own FL
    // child and not merely to some wheel collider.
    EXPECT_EQ(ai->Config.FrontWheels[0].get(),
              go->transform()->find("FL")->gameObject()->getComponent<WheelCollider>());
    ASSERT_EQ(ai->Config.WheelTransforms.size(), 1u);
    EXPECT_EQ(ai->Config.WheelTransforms[0].get(), go->transform()->find("FLVisual"));
    EXPECT_EQ(ai->VehicleBodyRenderer.get(),
              go->transform()->find("Body")->gameObject()->getComponent<MeshRenderer>());
    EXPECT_EQ(ai->BurningAudioSource.get(), go->getComponent<AudioSource>());
    EXPECT_FLOAT_EQ(ai->VisionAngle, 60.0f);
    EXPECT_FLOAT_EQ(ai->AngleInc, 15.0f);
    EXPECT_FLOAT_EQ(ai->VehicleHealth, 0.9f);
}

TEST_F(TrafficCarTemplate, StateAndMethodsAreReachableByName) {
    const TypeInfo* type = TypeRegistry::instance().find("AICarHandler");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isA(TypeRegistry::instance().find("TrafficCarController")))
        << "the manager's controller references accept it";
    for (const char* state :
         {"IsDestroyed", "IsHazardsActive", "HazardsCurrentlyActive", "PathData", "Inputs",
          "RaycastHitDistance", "CacheIsWheelColliderActive", "TimeSinceLastImpact"}) {
        const FieldInfo* f = type->field(state);
        // The name is streamed into the message because the loop would otherwise not tell which
        // field failed.
        ASSERT_NE(f, nullptr) << state;
        EXPECT_EQ(f->role, FieldRole::State) << state;
    }
    for (const char* method :
         {"DebugBringOffRoad", "ResetVehicle", "RestoreAIVelocity", "RestorePlayerVelocity"})
        EXPECT_NE(type->method(method), nullptr) << method;

    TrafficCar& car = spawnCar();
    // Values are set on the C++ members and read back through the type's fields, which proves that
    // the reflected fields look at the live car. A vector comes out as an array of its three
    // numbers.
    car.ai->PathData.GeneratedPath = {{1, 2, 3}};
    car.ai->Inputs.WantedRPM = 42.0f;
    SaveContext ctx;
    ctx.mode = SaveContext::Mode::Dump;
    const json path = type->field("PathData")->get(*car.ai, ctx);
    EXPECT_EQ(path["GeneratedPath"], json::parse("[[1.0, 2.0, 3.0]]"));
    EXPECT_EQ(path["DistanceToReachWaypoint"], 15.0f);
    EXPECT_EQ(type->field("Inputs")->get(*car.ai, ctx)["WantedRPM"], 42.0f);

    engine::LogCapture log;
    type->method("RestorePlayerVelocity")->call(*car.ai);
    EXPECT_TRUE(log.contains("Developer notice! Call RestorePlayerVelocity in your vehicle script here!"));
    run(0.2f);
    // Calling by name must have the real effect, seen here as the car leaving the road.
    type->method("DebugBringOffRoad")->call(*car.ai);
    EXPECT_FALSE(car.data->IsOnRoad);
}

TEST_F(TrafficCarTemplate, AnUnknownConfigFieldIsALoadErrorNamingIt) {
    // A near miss of MaxSteer. The whole template is refused with a null object, so a misspelt
    // setting cannot pass as a car running on defaults.
    writeCar("BrokenTrafficCar", R"("MaxSteering": 25)");
    engine::LogCapture log;
    GameObject* go = Resources::instantiate("BrokenTrafficCar");
    EXPECT_EQ(go, nullptr);
    EXPECT_TRUE(log.contains("MaxSteering"));
}

TEST_F(TrafficCarTemplate, ACarSetUpWithoutABodyLogsAndCarriesOn) {
    manager->ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    TrafficCar& car = spawnCar();
    engine::LogCapture log;
    // Only the car's data is passed on; the body and the last two arguments are null.
    car.ai->Setup(nullptr, car.data, nullptr, nullptr);
    EXPECT_TRUE(log.contains("Setup without a rigid body"));
    run(0.2f);
    car.ai->DebugBringOffRoad();
    // A hand-made plan with one point 30 m along z gives the driving code something to follow
    // although there is no body to push.
    car.ai->PathData.HasPathGenerated = true;
    car.ai->PathData.GeneratedPath = {{0, 0, 30}};
    car.ai->SetHazardsActive(true);
    car.ai->UpdateAIInputs();
    // The run is longer than the two seconds a knocked car waits before it plans its way back.
    run(2.5f); // frames, physics steps, hazard blinking and the rejoin request all run without it
    EXPECT_FALSE(car.data->IsOnRoad);
    // No expectation follows, so the test passes here as long as the call returns without
    // crashing.
    car.ai->RestoreAIVelocity();
}

} // namespace
} // namespace game::test
