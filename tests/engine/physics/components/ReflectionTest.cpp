// Physics components in scene files and automation paths: every setting reads in, state reads out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/WheelCollider.h"
#include "tests/engine/physics/components/PhysicsFixture.h"

namespace engine::test {
namespace {

using nlohmann::json;
using Reflected = PhysicsFixture;

// Builds a small scene as JSON (a car body, a wheel as its child, a separate trigger zone) and
// uses it to check both directions of reflection. Loading it must put the written values into the
// live components, and the field table must read and write the same state by name. Each call
// parses a fresh document, so a test can alter its copy before loading. The tests run a step after
// loading where they look at motion.
json carDoc() {
    return json::parse(R"({"objects": [
      {"id": 1, "name": "Car", "position": [0, 2, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 800, "drag": 0.1, "constraints": 64, "useGravity": false,
                                         "centerOfMass": [0, -0.3, 0], "velocity": [0, 0, 3]}},
        {"type": "BoxCollider", "fields": {"size": [2, 1, 4], "center": [0, 0.2, 0]}}]},
      {"id": 2, "name": "Wheel", "parent": 1, "position": [1, -0.5, 1.5], "components": [
        {"type": "WheelCollider", "fields": {"radius": 0.4, "forceAppPointDistance": 0.1,
          "suspensionSpring": {"spring": 30000, "damper": 3000, "targetPosition": 0.4},
          "forwardFriction": {"stiffness": 1.5}}}]},
      {"id": 3, "name": "Zone", "components": [{"type": "SphereCollider", "fields": {"radius": 3, "isTrigger": true}}]}
    ]})");
}

// The value a dump of Object:Component.field prints.
json read(GameObject* go, const std::string& type, const std::string& field) {
    // An absent component and an absent field both give the plain string "missing", so a caller's
    // check for an array or a key fails instead of following a null pointer.
    Component* c = go->getComponent(type);
    const FieldInfo* f = c ? c->typeInfo()->field(field) : nullptr;
    if (!f) return "missing";
    SaveContext ctx;
    ctx.mode = SaveContext::Mode::Dump;
    return f->get(*c, ctx);
}

TEST_F(Reflected, SceneFilesSetEverySettingOfBodiesCollidersAndWheels) {
    LoadResult r = SceneLoader::load(*world, carDoc(), "car.json");
    // The first error is printed only if there is one; front() on an empty list would be
    // undefined.
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors.front());
    step();
    GameObject* car = GameObject::find("Car");
    auto* rb = car->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 800.0f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
    // The document writes the constraint as the number 64, which has to arrive as this flag.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotationZ);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_NEAR(rb->centerOfMass().y, -0.3f, 1e-6f);
    // Gravity is off in the document; the tolerance leaves room for the small loss from drag.
    EXPECT_NEAR(car->transform()->position().z, 3.0f * 0.02f, 2e-3f); // one step at 3 m/s
    auto* box = car->getComponent<BoxCollider>();
    EXPECT_EQ(box->size(), (Vector3{2, 1, 4}));
    // The box's centre is 0.2 above the object and its half height is 0.5, so the top sits 0.7
    // above the origin.
    EXPECT_NEAR(box->bounds().max().y, car->transform()->position().y + 0.7f, 1e-3f);
    auto* wheel = GameObject::find("Car/Wheel")->getComponent<WheelCollider>();
    EXPECT_FLOAT_EQ(wheel->radius(), 0.4f);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring().spring, 30000.0f);
    EXPECT_FLOAT_EQ(wheel->suspensionSpring().targetPosition, 0.4f);
    EXPECT_FLOAT_EQ(wheel->forwardFriction().stiffness, 1.5f);
    EXPECT_FLOAT_EQ(wheel->forwardFriction().extremumSlip, 0.4f); // fields not named keep their defaults
    EXPECT_FLOAT_EQ(wheel->forceAppPointDistance(), 0.1f);
    // The wheel has no body of its own, so it has to find the one on its parent.
    EXPECT_EQ(wheel->attachedRigidbody(), rb);
    EXPECT_TRUE(GameObject::find("Zone")->getComponent<SphereCollider>()->isTrigger());
}

TEST_F(Reflected, BodyStateReadsAndWritesThroughItsFields) {
    ASSERT_TRUE(SceneLoader::load(*world, carDoc(), "car.json").ok);
    step();
    GameObject* car = GameObject::find("Car");
    json v = read(car, "Rigidbody", "velocity");
    ASSERT_TRUE(v.is_array());
    // Drag of 0.1 over one 0.02 s step takes about 0.006 off the 3 m/s, which is inside the
    // tolerance.
    EXPECT_NEAR(v[2].get<float>(), 3.0f, 0.01f);
    EXPECT_TRUE(read(car, "Rigidbody", "worldCenterOfMass").is_array());
    EXPECT_TRUE(read(GameObject::find("Car/Wheel"), "WheelCollider", "suspensionSpring").contains("damper"));

    Component* rb = car->getComponent("Rigidbody");
    LoadContext ctx;
    ASSERT_EQ(rb->typeInfo()->field("velocity")->set(*rb, json::array({1, 0, 0}), ctx), "");
    // A setter may put work off into this list. Nothing else in the test runs it, so it has to be
    // run by hand before the step.
    for (auto& after : ctx.after)
        after();
    step();
    EXPECT_NEAR(car->getComponent<Rigidbody>()->velocity().x, 1.0f, 0.01f);
    // The old 3 m/s along z must be gone: the write replaces the whole vector, not just the part
    // that differs.
    EXPECT_NEAR(car->getComponent<Rigidbody>()->velocity().z, 0.0f, 0.01f);
    // A field without a setter is how the table marks state that can be read but not written.
    EXPECT_EQ(rb->typeInfo()->field("isSleeping")->set, nullptr); // read-only state
}

TEST_F(Reflected, AnUnknownFieldOfAWheelRecordIsALoadErrorNamingIt) {
    json doc = carDoc();
    // Objects[1] is the wheel and its first component the WheelCollider; the braces build the
    // object {"grip": 2}.
    doc["objects"][1]["components"][0]["fields"]["sidewaysFriction"] = {{"grip", 2}};
    LoadResult r = SceneLoader::load(*world, doc, "car.json");
    ASSERT_FALSE(r.ok);
    // One bad key gives exactly one error, which has to name both the field holding the record and
    // the key inside it.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("WheelCollider.sidewaysFriction"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("grip"), std::string::npos) << r.errors[0];
}

} // namespace
} // namespace engine::test
