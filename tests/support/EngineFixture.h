#pragma once
// Shared test fixture: a fresh headless world with the registered types, stepped frame by frame.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine::test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerCoreTypes();
        Random::initState(1234); // a fixed seed per case
        world = std::make_unique<World>();
    }
    void TearDown() override { world.reset(); }

    // Runs n frames of dt real seconds each.
    void step(int n = 1, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            world->frame(dt);
    }
    GameObject* make(const std::string& name = "Test") { return world->createObject(name); }

    std::unique_ptr<World> world;
};

} // namespace engine::test
