/*
 * Lets a test hit and drive a traffic car frame by frame and read back what came of it, down to
 * the sound mix. SetUp must run in its order: types and layers first, then the effect templates on
 * disk, then the subsystems and the manager that refers to them all. spawnCar builds a car and
 * hooks it to a LaneStandIn, so each step of the world reaches the controller. Tests pass contacts
 * from hitBy straight to the car, and lastMixLevel and sparksPlayingAt report the effects. The
 * world owns the scene objects, while the fixture owns the records and the TrafficCar structs that
 * point at them.
 */
#pragma once
// A headless world with physics, audio (null device), the project's layers and a lane manager whose
// effect templates, hit sounds and layer masks are the test's own; helpers that build a small
// traffic car (body, four wheel colliders, wheel visuals, hazard lights, a body renderer) set up the
// way the lane manager spawns one, and a stand-in that calls the car each frame and physics step as
// the lane manager does for a nearby vehicle.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderModule.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "game/traffic/lanes/LaneTrafficModule.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/TrafficModule.h"
#include "packages/traffic/VehicleTrafficData.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

using namespace engine;
using traffic::ActionWhenHit;

// Calls the controller the way the lane manager does for a vehicle in calculation modes 0-2.
class LaneStandIn : public Component {
public:
    AICarHandler* car = nullptr;
    void update() override {
        if (car) car->TrafficAIUpdate();
    }
    void fixedUpdate() override {
        if (car) car->TrafficAIFixedUpdate();
    }
};

// Handles to one spawned car. The pointers own nothing: they are valid until the world is reset or
// the object they point at is destroyed.
struct TrafficCar {
    GameObject* go = nullptr;
    AICarHandler* ai = nullptr;
    Rigidbody* rb = nullptr;
    std::array<WheelCollider*, 4> wheels{}; // FL, FR, RL, RR
    // In the same order as wheels, so one index means the same corner of the car in both.
    std::array<Transform*, 4> visuals{};
    Transform* hazardsOff = nullptr;
    Transform* hazardsOn = nullptr;
    MeshRenderer* body = nullptr;
    AudioSource* burning = nullptr;
    // Points into records, which holds each record by unique_ptr, so the address stays valid when
    // more cars are spawned.
    traffic::VehicleTrafficData* data = nullptr;
};

class TrafficCarFixture : public engine::test::EngineFixture {
protected:
    // Length of each frame that run steps through. The tests count on one such frame being exactly
    // one physics step, so a change here would shift their worked numbers for slip, steering and
    // burning.
    static constexpr float kDt = 0.02f;
    static constexpr Vector3 kHazardsPos{0.0f, 0.7f, -2.1f}; // where the template puts the dark lights

    // An ASSERT that fails in here ends SetUp and skips the test body, but TearDown still runs, so
    // that must cope with a world that is only partly set up.
    void SetUp() override {
        EngineFixture::SetUp();
        registerRenderTypes();
        registerPhysicsTypes();
        registerAudioTypes();
        traffic::registerTrafficTypes();
        registerLaneTrafficTypes();
        // The layer numbers come from the project file, so it has to be loaded before the lookups
        // below and before the masks are built from them.
        ASSERT_TRUE(Layers::load(std::string(TRAFFIC_TEST_SOURCE_CONTENT) + "/project.json"));
        playerLayer = Layers::nameToLayer("Player");
        barrierLayer = Layers::nameToLayer("Barrier");
        roadLayer = Layers::nameToLayer("Road");
        trafficLayer = Layers::nameToLayer("Traffic");

        // mkdtemp replaces the six X characters in place with a unique ending and creates the
        // folder, so test processes running side by side do not share files. It writes into the
        // string's buffer, hence data(), and content is set only after it has succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "sideslip-traffic-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        content = pattern;
        std::filesystem::create_directories(content / "templates");
        writeEffectTemplate("TestSmoke", "Smoke", true);
        writeEffectTemplate("TestFire", "Fire", true);
        writeEffectTemplate("TestExplosion", "Explosion", true);
        writeEffectTemplate("TestNoParticles", "Broken", false);
        writeEffectTemplate("TestSpark", "Spark", true);
        // The cache outlives a single test. Clearing it before the search path changes keeps a
        // template loaded from an earlier test's folder from being served here.
        Resources::clearCache();
        Resources::setSearchPaths({content.string()});
        // Static settings that another test may have left changed. The expected mix levels hold
        // only with the listener running at full volume.
        AudioListener::pause = false;
        AudioListener::volume = 1.0f;

        physics = &createPhysicsSubsystem(*world);
        // No navigation mesh is built, and the rejoin test with a one-point plan relies on there
        // being none.
        physics->bakeNavMeshOnSceneLoad = false;
        physics->navCacheDir = content / "navcache";
        audio = &registerAudioModule(*world, true);

        managerObj = make("TrafficLaneManager");
        manager = managerObj->addComponent<traffic::TrafficLaneManager>();
        // The mode for tests that do not choose one. A test that needs another sets it before it
        // spawns its car.
        manager->ActionWhenHitSetting = ActionWhenHit::StopBecomePhysical;
        // The masks hold one bit per layer, so a layer number n becomes 1 << n. With only the
        // barrier bit set for obstacles, the sensing rays pass over other traffic.
        manager->PlayerLayers = 1 << playerLayer;
        manager->ObstacleLayers = 1 << barrierLayer;
        manager->AILayers = 1 << trafficLayer;
        // The names are those of the JSON files written above without their ending. The objects
        // made from them carry the shorter names Smoke, Fire and so on, which is what the tests
        // search for.
        manager->SmokeTemplate = {"TestSmoke"};
        manager->FireTemplate = {"TestFire"};
        manager->ExplosionTemplate = {"TestExplosion"};
        manager->SparkTemplate = {"TestSpark"};
        burnt = std::make_shared<Material>();
        burnt->name = "Burnt";
        manager->BurntMaterial = burnt;
        // The big hit sounds on the left channel only, the small one on the right, so the mix
        // tells which one played and how loud.
        manager->BigHitSound = stereoConstant(0.5f, 0.0f);
        manager->SmallHitSound = stereoConstant(0.0f, 0.5f);
        hitAudio = make("HitAudio")->addComponent<AudioSource>();
        // Keeps the source silent until a hit plays it, so that a mix of zero really means no hit
        // sound.
        hitAudio->playOnAwake = false;
        manager->HitAudioSource = hitAudio;

        // The player and the wall start as bare objects with a layer and no collider. That is
        // enough for hitBy, and the sensing test adds a collider to the wall itself.
        player = make("Player");
        player->setLayer(playerLayer);
        wall = make("Wall");
        wall->setLayer(barrierLayer);
    }

    // The world goes first, while the resources and the folder its objects came from still exist.
    // The cars and records are freed later, with the fixture, so their pointers into the world
    // must not be used after this. The error code keeps a failed removal from throwing.
    void TearDown() override {
        NavMesh::setActive(nullptr);
        world.reset();
        Resources::clearCache();
        Resources::setSearchPaths({});
        std::error_code ec;
        std::filesystem::remove_all(content, ec);
    }

    // The file name is what the manager's template refers to, and the inner name is what the
    // object is called in the scene. The emission rate is written as 0, so any other rate a test
    // reads was set by the car. Without particles the component list is empty but the file is
    // still valid.
    void writeEffectTemplate(const std::string& file, const std::string& name, bool withParticles) {
        std::ofstream out(content / "templates" / (file + ".json"));
        out << R"({"objects": [{"id": 1, "name": ")" << name << R"(", "components": [)"
            << (withParticles ? R"({"type": "ParticleSystem", "fields": {"emissionRate": 0}})" : "")
            << "]}]}";
    }

    // A constant signal makes the mean level of the output the clip's level times its volume,
    // whatever the pitch. The samples are interleaved, left then right, so one second takes 48,000
    // frames and 96,000 values.
    static std::shared_ptr<AudioClip> stereoConstant(float left, float right, float seconds = 1.0f) {
        const size_t frames = static_cast<size_t>(seconds * 48000.0f);
        std::vector<float> samples(frames * 2);
        for (size_t i = 0; i < frames; ++i) {
            samples[2 * i] = left;
            samples[2 * i + 1] = right;
        }
        return AudioClip::create("constant", samples, 2, 48000);
    }

    // Mean level of each output channel over the last frame.
    std::array<float, 2> lastMixLevel() {
        auto* null = dynamic_cast<NullAudioDevice*>(&audio->device());
        EXPECT_NE(null, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and the function returns here by hand, before the null pointer is used.
        if (!null) return {0.0f, 0.0f};
        const auto& block = null->lastBlock();
        std::array<float, 2> sum{0.0f, 0.0f};
        // The test on i + 1 keeps the loop within the block even if it held an odd number of
        // samples. An empty block gives zeros below instead of a division by zero.
        for (size_t i = 0; i + 1 < block.size(); i += 2) {
            sum[0] += block[i];
            sum[1] += block[i + 1];
        }
        const float frames = static_cast<float>(block.size() / 2);
        return {frames > 0 ? sum[0] / frames : 0.0f, frames > 0 ? sum[1] / frames : 0.0f};
    }

    // The manager's pooled sparks playing within 1 cm of `point`.
    int sparksPlayingAt(Vector3 point) const {
        int n = 0;
        // The true argument takes in inactive children as well, since the pool lies beneath the
        // manager's object. The isPlaying check then leaves out those at rest.
        for (auto* ps : managerObj->getComponentsInChildren<ParticleSystem>(true))
            if (ps->isPlaying() && Vector3::distance(ps->transform()->position(), point) < 0.01f) ++n;
        return n;
    }

    // A 1200 kg, 1.8 × 0.6 × 4.2 m car on four wheels (radius 0.35 m, 0.3 m travel), spawned on its
    // lane: kinematic, wheel colliders off, set up by the lane manager.
    TrafficCar& spawnCar(Vector3 position = {0, 0.6f, 0}, float yaw = 0.0f) {
        auto car = std::make_unique<TrafficCar>();
        TrafficCar& c = *car;
        c.go = make("TrafficCar");
        c.go->setLayer(trafficLayer);
        c.go->transform()->setPositionAndRotation(position, Quaternion::euler(0, yaw, 0));
        c.rb = c.go->addComponent<Rigidbody>();
        c.rb->setMass(1200.0f);
        c.rb->setIsKinematic(true);
        c.go->addComponent<BoxCollider>()->setSize({1.8f, 0.6f, 4.2f});
        c.ai = c.go->addComponent<AICarHandler>();
        // With both base values at 1 a wheel's stiffness reads directly as 1 / slip, which the
        // slip test relies on.
        c.ai->Config.ForwardStiffness = 1.0f;
        c.ai->Config.SidewaysStiffness = 1.0f;
        c.ai->Config.CenterOfMass = {0.0f, -0.25f, 0.0f};

        // In the order front left, front right, rear left, rear right, with x to the right and z
        // forward. The front and rear wheel lists below and the indices used in the tests depend
        // on it.
        const Vector3 corners[4] = {
            {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = make(names[i]);
            w->transform()->setParent(c.go->transform(), false);
            w->transform()->setLocalPosition(corners[i]);
            c.wheels[i] = w->addComponent<WheelCollider>();
            c.wheels[i]->setRadius(0.35f);
            c.wheels[i]->setSuspensionDistance(0.3f);
            GameObject* v = make(std::string(names[i]) + "Visual");
            v->transform()->setParent(c.go->transform(), false);
            v->transform()->setLocalPosition(corners[i]);
            c.visuals[i] = v->transform();
            c.ai->Config.WheelTransforms.push_back(v->transform());
        }
        c.ai->Config.FrontWheels = {c.wheels[0], c.wheels[1]};
        c.ai->Config.RearWheels = {c.wheels[2], c.wheels[3]};

        GameObject* off = make("HazardsOff");
        off->transform()->setParent(c.go->transform(), false);
        off->transform()->setLocalPosition(kHazardsPos);
        GameObject* on = make("HazardsOn");
        on->transform()->setParent(c.go->transform(), false);
        // The lit lights start hidden far below the car. Showing and hiding works by swapping
        // positions, so neither object is ever switched off.
        on->transform()->setLocalPosition({0.0f, -10000.0f, 0.0f});
        c.hazardsOff = off->transform();
        c.hazardsOn = on->transform();

        GameObject* bodyObj = make("Body");
        bodyObj->transform()->setParent(c.go->transform(), false);
        c.body = bodyObj->addComponent<MeshRenderer>();
        // paint and glass are members of the fixture and are replaced on each spawn, so after a
        // second car they name that car's materials and no longer the first one's.
        paint = std::make_shared<Material>();
        paint->name = "Paint";
        glass = std::make_shared<Material>();
        glass->name = "Glass";
        c.body->sharedMaterials = {paint, glass};
        c.ai->VehicleBodyRenderer = c.body;
        c.burning = c.go->addComponent<AudioSource>();
        c.burning->playOnAwake = false;
        c.burning->loop = true;
        // Equal on both channels, so the crackle of a fire cancels out when a test subtracts right
        // from left to look for a hit sound.
        c.burning->clip = stereoConstant(0.1f, 0.1f);
        c.ai->BurningAudioSource = c.burning;

        std::vector<Ref<Transform>> visuals(c.visuals.begin(), c.visuals.end());
        records.push_back(std::make_unique<traffic::VehicleTrafficData>(c.go, visuals, nullptr, c.rb, c.ai));
        c.data = records.back().get();
        // Comes after the wheels, the lights, the renderer and the record are in place, since
        // Setup is handed some of them and finds the rest on the controller.
        c.ai->Setup(c.rb, c.data, c.hazardsOff, c.hazardsOn);
        c.ai->SetWheelCollidersActive(false); // on its lane, as the manager keeps it
        c.go->addComponent<LaneStandIn>()->car = c.ai;
        // Moving the unique_ptr does not move the struct it owns, so the reference c stays valid,
        // here and when later spawns make the vector grow.
        cars.push_back(std::move(car));
        return c;
    }

    // A contact as the engine reports it: the other object, the closing speed and one point.
    static Collision hitBy(GameObject* other, float speed, Vector3 point = {0.0f, 0.6f, 2.1f}) {
        Collision c;
        c.gameObject = other;
        c.transform = other->transform();
        // The closing speed is the length of this vector. The default point lies at the middle of
        // the nose of a car spawned at the origin: half its length of 4.2 m is 2.1 m ahead.
        c.relativeVelocity = {0.0f, 0.0f, -speed};
        CollisionContact contact;
        contact.point = point;
        contact.normal = {0.0f, 0.0f, -1.0f};
        c.contacts = {contact};
        c.contactCount = 1;
        return c;
    }

    // The added half rounds to the nearest frame. Without it a quotient such as 0.06 / 0.02 could
    // come out just under 3 and lose a frame when cut to an integer.
    void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f), kDt); }

    int playerLayer = 0, barrierLayer = 0, roadLayer = 0, trafficLayer = 0;
    std::filesystem::path content;
    PhysicsSubsystem* physics = nullptr;
    AudioSubsystem* audio = nullptr;
    GameObject* managerObj = nullptr;
    traffic::TrafficLaneManager* manager = nullptr;
    std::shared_ptr<Material> burnt, paint, glass;
    AudioSource* hitAudio = nullptr;
    GameObject* player = nullptr;
    GameObject* wall = nullptr;
    std::vector<std::unique_ptr<traffic::VehicleTrafficData>> records;
    std::vector<std::unique_ptr<TrafficCar>> cars;
};

} // namespace game::test
