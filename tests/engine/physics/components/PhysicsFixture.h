#pragma once
// Component-level physics tests: a headless world with the physics service and the physics and
// render types, helpers that build objects with colliders and bodies, and a listener component that
// writes every trigger and collision callback it hears to a shared journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderModule.h"
#include "tests/support/EngineFixture.h"

namespace engine::test {

// Lines like "Ball.onTriggerEnter(Zone)" in the order the callbacks ran.
struct ContactJournal {
    std::vector<std::string> lines;
    std::vector<Collision> collisions; // copies of what onCollision* received, in order

    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Lines mentioning `name` as the listener.
    int heardBy(const std::string& name) const {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(name + ".", 0) == 0; }));
    }
};

class ContactListener : public Component {
public:
    ContactListener(ContactJournal* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}

    void onTriggerEnter(Collider* other) override { note("onTriggerEnter", other); }
    void onTriggerStay(Collider* other) override {
        stays++;
        (void)other;
    }
    void onTriggerExit(Collider* other) override { note("onTriggerExit", other); }
    void onCollisionEnter(const Collision& c) override { noteCollision("onCollisionEnter", c); }
    void onCollisionStay(const Collision& c) override {
        stays++;
        (void)c;
    }
    void onCollisionExit(const Collision& c) override { noteCollision("onCollisionExit", c); }

    int stays = 0;

private:
    void note(const char* what, Collider* other) {
        // Reading the other side's object is what game code does first: it must be alive.
        journal_->lines.push_back(label_ + "." + what + "(" + other->gameObject()->name() + ")");
    }
    void noteCollision(const char* what, const Collision& c) {
        journal_->lines.push_back(label_ + "." + what + "(" + c.gameObject->name() + ")");
        journal_->collisions.push_back(c);
    }
    ContactJournal* journal_;
    std::string label_;
};

class PhysicsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        registerPhysicsTypes();
        Layers::setDefaults();
        physics = &createPhysicsSubsystem(*world);
        physics->bakeNavMeshOnSceneLoad = false;
    }
    void TearDown() override {
        physics = nullptr;
        EngineFixture::TearDown();
    }

    // Steps whole seconds of 0.02 s frames (one physics step each).
    void run(float seconds) { step(static_cast<int>(seconds / 0.02f + 0.5f)); }

    // A static box whose top face is at y = topY.
    GameObject* ground(float topY = 0.0f, Vector3 size = {200, 1, 200}, const std::string& name = "Ground") {
        GameObject* go = make(name);
        go->transform()->setPosition({0, topY - size.y * 0.5f, 0});
        go->addComponent<BoxCollider>()->setSize(size);
        return go;
    }
    // A dynamic box (or static when mass is 0).
    GameObject* box(Vector3 position, Vector3 size = {1, 1, 1}, float mass = 1.0f,
                    const std::string& name = "Box") {
        GameObject* go = make(name);
        go->transform()->setPosition(position);
        go->addComponent<BoxCollider>()->setSize(size);
        if (mass > 0.0f) go->addComponent<Rigidbody>()->setMass(mass);
        return go;
    }
    GameObject* ball(Vector3 position, float radius = 0.5f, float mass = 1.0f,
                     const std::string& name = "Ball") {
        GameObject* go = make(name);
        go->transform()->setPosition(position);
        go->addComponent<SphereCollider>()->setRadius(radius);
        if (mass > 0.0f) go->addComponent<Rigidbody>()->setMass(mass);
        return go;
    }
    ContactListener* listen(GameObject* go, const std::string& label = "") {
        return go->addComponent<ContactListener>(&journal, label.empty() ? go->name() : label);
    }

    PhysicsSubsystem* physics = nullptr;
    ContactJournal journal;
};

} // namespace engine::test
