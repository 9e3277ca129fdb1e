#pragma once
// Map 3 as the game loads it, headless: every module's types, the source content and the build's
// generated content, the scene's own lane manager with its traffic templates, and the player's car
// spawned by SelectCar with the lane traffic it starts. Helpers read what the traffic scenarios
// watch: the pooled vehicles, their lanes, the boxes of their bodies and the road under them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiModule.h"
#include "game/flow/Config.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "game/vehicles/SelectCar.h"
#include "packages/traffic/LaneBezier.h"
#include "packages/traffic/MapTrafficData.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/traffic/VehicleRefData.h"
#include "packages/vehicle/CarController.h"

namespace game::test {

using namespace engine;
using traffic::TrafficLaneManager;
using traffic::TrafficVehicle;

// The build tree, where the content generators wrote the maps, lane files and player cars:
// SIDESLIP_BUILD_DIR when set, else the build's own folder when the build names it, else the folder
// that holds this test program's tests/game/traffic.
inline std::filesystem::path scenarioBuildDir() {
    if (const char* env = std::getenv("SIDESLIP_BUILD_DIR"); env && *env) return env;
#ifdef TRAFFIC_TEST_BUILD_DIR
    return TRAFFIC_TEST_BUILD_DIR;
#else
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : exe.parent_path().parent_path().parent_path().parent_path();
#endif
}

// One oriented box of a vehicle's body, in world space.
struct BodyBox {
    Vector3 center;
    std::array<Vector3, 3> axis; // unit right, up, forward
    Vector3 half;                // half sizes along those axes, m
};

// How deep two boxes overlap (m, along the axis that parts them soonest); 0 when they do not touch.
inline float overlapDepth(const BodyBox& a, const BodyBox& b) {
    std::vector<Vector3> axes(a.axis.begin(), a.axis.end());
    axes.insert(axes.end(), b.axis.begin(), b.axis.end());
    for (const Vector3& u : a.axis)
        for (const Vector3& v : b.axis) {
            const Vector3 c = Vector3::cross(u, v);
            if (c.sqrMagnitude() > 1e-6f) axes.push_back(c.normalized());
        }
    const Vector3 d = b.center - a.center;
    float depth = std::numeric_limits<float>::infinity();
    for (const Vector3& n : axes) {
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(Vector3::dot(a.axis[i], n));
            rb += b.half[i] * std::fabs(Vector3::dot(b.axis[i], n));
        }
        depth = std::min(depth, ra + rb - std::fabs(Vector3::dot(d, n)));
        if (depth <= 0.0f) return 0.0f;
    }
    return depth;
}

class TrafficScenarioFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;
    static constexpr int kMap = 3; // the highway

    void SetUp() override {
        registerAllTypes(); // as the game does: the map uses every module's components
        Random::initState(1234);
        Application::setHeadless(true);
        PlayerPrefs::close();
        PlayerPrefs::DeleteAll();
        Config::car = 0;

        const char* source = std::getenv("SIDESLIP_CONTENT_DIR");
        const std::filesystem::path generated = scenarioBuildDir() / "content";
        ASSERT_TRUE(std::filesystem::exists(generated / "lanes" / "map1.json"))
            << "no generated map content in " << generated << ": build the `content` target first";
        ASSERT_TRUE(std::filesystem::exists(generated / "meshes" / "carbody0.json"))
            << "no generated player cars in " << generated << ": build the `cargen_content` target first";
        oldSearchPaths = Resources::searchPaths();
        Resources::clearCache();
        Resources::setSearchPaths(
            {source && *source ? source : TRAFFIC_TEST_SOURCE_CONTENT, generated.string()});
        ASSERT_TRUE(Layers::load(Resources::findFile("project.json")));
        roadMask = 1u << Layers::nameToLayer("Road");

        world = std::make_unique<World>();
        createRenderer(*world, true, 1280, 720);
        registerInputModule(*world);
        physics = &createPhysicsSubsystem(*world);
        // The content tests bake the same map into the same cache.
        physics->navCacheDir = scenarioBuildDir() / "navcache-tests";
        audio = &registerAudioModule(*world, true);
        createUiSubsystem(*world, true);
        ASSERT_TRUE(world->scenes().loadRegistry(Resources::findFile("scenes/scenes.json")));
        std::vector<std::string> errors;
        ASSERT_TRUE(world->scenes().loadNow(kMap, &errors)) << (errors.empty() ? "" : errors.front());
        step(); // SelectCar starts the traffic on its first frame

        manager = TrafficLaneManager::instance();
        ASSERT_NE(manager, nullptr) << "map 3 has no lane manager";
        auto spawners = world->findObjectsOfType<SelectCar>();
        ASSERT_EQ(spawners.size(), 1u);
        aiCount = spawners[0]->AiCount;
        player = spawners[0]->car.get();
        ASSERT_NE(player, nullptr);
        playerCar = player->gameObject()->getComponent<vehicle::CarController>();
        ASSERT_NE(playerCar, nullptr);
        ASSERT_NE(manager->activeMapData(), nullptr);
    }

    void TearDown() override {
        NavMesh::setActive(nullptr);
        world.reset();
        PlayerPrefs::DeleteAll();
        Resources::clearCache();
        Resources::setSearchPaths(oldSearchPaths);
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world->frame(kDt);
    }
    void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

    // The player lets go of everything and holds the hand brake, as a parked car.
    void parkPlayer() {
        playerCar->readDriverInput = false;
        vehicle::CarInput in;
        in.handbrake = true;
        playerCar->setInput(in);
    }

    TrafficVehicle* vehicle(int id) const { return manager->vehicle(id); }
    static AICarHandler* handler(TrafficVehicle* v) { return v->gameObject()->getComponent<AICarHandler>(); }
    traffic::TrafficLaneData& laneOf(const TrafficVehicle* v) const {
        return manager->activeMapData()
            ->RoadData.at(static_cast<size_t>(v->RoadID))
            .Lanes.at(static_cast<size_t>(v->LaneID));
    }
    Vector3 laneTangent(const TrafficVehicle* v) const { return laneOf(v).Bezier->tangentAt(v->Progress); }

    // The boxes of a vehicle's collider object (its body, not its wheels).
    static std::vector<BodyBox> bodyBoxes(TrafficVehicle* v) {
        std::vector<BodyBox> out;
        auto* refs = v->gameObject()->getComponent<traffic::VehicleRefData>();
        GameObject* colliderObj = refs ? refs->ColliderObj.get() : nullptr;
        if (!colliderObj) return out;
        for (BoxCollider* box : colliderObj->getComponents<BoxCollider>()) {
            Transform* t = box->transform();
            const Vector3 scale = t->lossyScale();
            BodyBox b;
            b.center = t->transformPoint(box->center());
            b.axis = {t->right(), t->up(), t->forward()};
            b.half = Vector3::scale(box->size(), scale) * 0.5f;
            b.half = {std::fabs(b.half.x), std::fabs(b.half.y), std::fabs(b.half.z)};
            out.push_back(b);
        }
        return out;
    }

    // Height of the road surface under a point, from 1 m above it down 3 m; false when there is none.
    bool roadUnder(Vector3 p, float& surfaceY) const {
        RaycastHit hit;
        if (!Physics::Raycast(p + Vector3{0, 1, 0}, Vector3::down(), hit, 3.0f, roadMask,
                              QueryTriggerInteraction::Ignore))
            return false;
        surfaceY = hit.point.y;
        return true;
    }

    std::unique_ptr<World> world;
    PhysicsSubsystem* physics = nullptr;
    AudioSubsystem* audio = nullptr;
    TrafficLaneManager* manager = nullptr;
    Rigidbody* player = nullptr;
    vehicle::CarController* playerCar = nullptr;
    int aiCount = 0;
    uint32_t roadMask = 0;
    std::vector<std::string> oldSearchPaths;
};

} // namespace game::test
