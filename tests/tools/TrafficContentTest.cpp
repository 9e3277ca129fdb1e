// The lane traffic's content: the five vehicle templates with their meshes, the damage effect
// templates, the sounds, and the manager template a map instances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "game/traffic/lanes/AICarHandler.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/traffic/VehicleRefData.h"
#include "packages/traffic/VehicleTrafficData.h"
#include "tests/tools/ContentTestSupport.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;
using S = ContentTestSupport;

// Each body style and what a real vehicle of its kind measures (m, kg).
struct Style {
    const char* name;
    // Limits are inclusive. Length is compared with the body's extent along z, height with the top
    // of the body above y 0, and mass with the rigid body.
    float minLength, maxLength, minHeight, maxHeight, minMass, maxMass;
};
// The order matters: the manager template must list its vehicles in this same order, and other
// tests use an index into this table to name a failing car.
const Style kStyles[] = {
    {"traffic_sedan", 4.4f, 5.0f, 1.35f, 1.55f, 1200, 1800},
    {"traffic_hatchback", 3.7f, 4.3f, 1.4f, 1.6f, 900, 1400},
    {"traffic_van", 4.9f, 5.8f, 2.1f, 2.7f, 1800, 3500},
    {"traffic_pickup", 5.0f, 5.8f, 1.7f, 2.0f, 1700, 3000},
    {"traffic_boxtruck", 6.5f, 8.5f, 2.9f, 3.6f, 4000, 9000},
};

// World-space box around every vertex of a mesh renderer's mesh.
Bounds worldBounds(const MeshFilter& f) {
    // Starts from the first vertex, because a box begun at the origin would always contain the
    // origin. The mesh must have at least one vertex.
    Bounds b{f.transform()->transformPoint(f.sharedMesh->vertices().front()), {}};
    for (const Vector3& v : f.sharedMesh->vertices())
        b.encapsulate(f.transform()->transformPoint(v));
    return b;
}

// Gives each test its own world with physics and audio, and collects every line logged as an
// error. Tests spawn templates, advance time with step() and then expect the error list to be
// empty, which catches faults that are only reported to the log.
class TrafficContent : public ::testing::Test {
protected:
    void SetUp() override {
        S::setUp();
        world = std::make_unique<World>();
        createPhysicsSubsystem(*world);
        registerAudioModule(*world, true);
        // The sink captures this fixture, so it has to be removed before the fixture goes away.
        // Tear-down does that first, which also keeps messages logged while the world is destroyed
        // out of the list.
        sink = Log::addSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override {
        Log::removeSink(sink);
        world.reset();
    }
    // Each frame is 0.02 s, so 50 frames make one second of simulated time.
    void step(int frames) {
        for (int i = 0; i < frames; ++i)
            world->frame(0.02f);
    }
    // A missing template is recorded as a failure but null is still returned, so callers that go
    // on to use the object need their own assertion.
    GameObject* spawn(const std::string& name) {
        GameObject* go = Resources::instantiate(name);
        EXPECT_NE(go, nullptr) << name;
        return go;
    }
    // A file that can't be opened reads as an empty vector; the comparison with generated
    // templates then fails instead of passing.
    static std::vector<uint8_t> readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // True for the root itself and for anything below it, false for null. It shows that a
    // reference was resolved inside this instance and not to some other object.
    static bool within(const Transform* t, const GameObject* root) {
        return t && (t == root->transform() || t->isChildOf(root->transform()));
    }

    std::unique_ptr<World> world;
    std::vector<std::string> errors;
    int sink = 0;
};

TEST_F(TrafficContent, EachStyleInstantiatesWithItsOwnPartsWired) {
    const int trafficLayer = Layers::nameToLayer("Traffic");
    ASSERT_GE(trafficLayer, 0);
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.name);
        GameObject* root = spawn(style.name);
        ASSERT_NE(root, nullptr);
        // Runs one frame so that errors logged while the components start up are in the list
        // before it is checked.
        step(1);
        // The message part is evaluated only on failure, so front() is never called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();

        for (Transform* t : root->getComponentsInChildren<Transform>(true))
            EXPECT_EQ(t->gameObject()->layer(), trafficLayer) << t->gameObject()->name();
        auto* rb = root->getComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isKinematic()) << "the lane manager moves it until a hit";
        EXPECT_TRUE(rb->useGravity());
        EXPECT_GE(rb->mass(), style.minMass);
        EXPECT_LE(rb->mass(), style.maxMass);

        auto* handler = root->getComponent<game::AICarHandler>();
        auto* refs = root->getComponent<traffic::VehicleRefData>();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(refs, nullptr);
        // Compares addresses: the references must lead to this car's own components, not to equal
        // ones elsewhere.
        EXPECT_EQ(refs->CarHandlerScript.get(), handler);
        EXPECT_EQ(refs->Rigidbody.get(), rb);
        ASSERT_TRUE(refs->HornAudio);
        EXPECT_TRUE(within(refs->HornAudio->transform(), root));
        EXPECT_NE(refs->HornAudio->clip, nullptr);
        EXPECT_FALSE(refs->HornAudio->playOnAwake);
        ASSERT_TRUE(refs->ColliderObj);
        EXPECT_TRUE(within(refs->ColliderObj->transform(), root));
        // Every collider on this object must belong to the root's rigid body, or contacts would
        // not act on the vehicle as a whole.
        const auto colliders = refs->ColliderObj->getComponents<Collider>();
        ASSERT_FALSE(colliders.empty());
        for (Collider* c : colliders)
            EXPECT_EQ(c->attachedRigidbody(), rb);

        // Hazard lenses: the dark ones shown, the lit ones parked far below, both in the same places.
        ASSERT_TRUE(refs->HazardLightsOff);
        ASSERT_TRUE(refs->HazardLightsOn);
        EXPECT_NE(refs->HazardLightsOff.get(), refs->HazardLightsOn.get());
        EXPECT_TRUE(within(refs->HazardLightsOff.get(), root));
        EXPECT_TRUE(within(refs->HazardLightsOn.get(), root));
        EXPECT_LE(refs->HazardLightsOn->localPosition().y, -9999.0f);
        auto* off = refs->HazardLightsOff->gameObject()->getComponent<MeshFilter>();
        auto* on = refs->HazardLightsOn->gameObject()->getComponent<MeshFilter>();
        ASSERT_TRUE(off && off->sharedMesh && on && on->sharedMesh);
        // Compares the centres in mesh space, because the lit object is parked far below and world
        // positions would differ by thousands of metres.
        EXPECT_LT(Vector3::distance(off->sharedMesh->bounds().center, on->sharedMesh->bounds().center),
                  0.01f);

        // Four wheels, fronts first, each visual beside its collider.
        ASSERT_EQ(refs->Wheels.size(), 4u);
        const auto& cfg = handler->Config;
        ASSERT_EQ(cfg.FrontWheels.size(), 2u);
        ASSERT_EQ(cfg.RearWheels.size(), 2u);
        ASSERT_EQ(cfg.WheelTransforms.size(), 4u);
        // Puts both axles into one order, front left, front right, rear left, rear right, so that
        // index i means the same wheel in WheelTransforms and in refs->Wheels.
        const WheelCollider* wheels[4] = {cfg.FrontWheels[0].get(), cfg.FrontWheels[1].get(),
                                          cfg.RearWheels[0].get(), cfg.RearWheels[1].get()};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(wheels[i], nullptr);
            ASSERT_TRUE(cfg.WheelTransforms[i]);
            EXPECT_EQ(cfg.WheelTransforms[i].get(), refs->Wheels[i].get());
            EXPECT_TRUE(within(wheels[i]->transform(), root));
            EXPECT_TRUE(within(cfg.WheelTransforms[i].get(), root));
            EXPECT_NE(cfg.WheelTransforms[i]->gameObject()->getComponent<MeshRenderer>(), nullptr);
            const Vector3 c = wheels[i]->transform()->position(), v = cfg.WheelTransforms[i]->position();
            EXPECT_NEAR(c.x, v.x, 0.01f);
            EXPECT_NEAR(c.z, v.z, 0.01f);
            // Even indices must have negative x: index 2, the rear left wheel, is on the negative
            // side and index 3 on the positive. World positions serve here because the car stays
            // where it was spawned.
            EXPECT_EQ(c.x < 0, i % 2 == 0) << "left wheels first on each axle";
            // The visual is a unit wheel scaled to the collider's radius, touching the ground.
            EXPECT_NEAR(cfg.WheelTransforms[i]->localScale().y, wheels[i]->radius(), 0.005f);
            // The centre sits one radius above y 0, which puts the bottom of the wheel on the
            // ground.
            EXPECT_NEAR(v.y, wheels[i]->radius(), 0.01f);
        }
        // The vehicle faces +z, so the front axle must have the greater z.
        EXPECT_GT(wheels[0]->transform()->position().z, wheels[2]->transform()->position().z);
        // Zero stiffness would leave a knocked car without grip; zero force without drive or brakes.
        EXPECT_GT(cfg.ForwardStiffness, 0.0f);
        EXPECT_GT(cfg.SidewaysStiffness, 0.0f);
        EXPECT_GT(cfg.ForceAmount, 0.0f);
        EXPECT_LT(cfg.CenterOfMass.y, 0.0f) << "set-up lowers the centre of mass";

        ASSERT_TRUE(handler->VehicleBodyRenderer);
        EXPECT_TRUE(within(handler->VehicleBodyRenderer->transform(), root));
        auto* bodyMesh = handler->VehicleBodyRenderer->gameObject()->getComponent<MeshFilter>();
        ASSERT_TRUE(bodyMesh && bodyMesh->sharedMesh);
        const auto& mats = handler->VehicleBodyRenderer->sharedMaterials;
        // One material for each submesh; the loop below then checks that no slot is empty.
        EXPECT_EQ(static_cast<int>(mats.size()), bodyMesh->sharedMesh->subMeshCount());
        for (auto& m : mats)
            EXPECT_NE(m, nullptr);
        ASSERT_TRUE(handler->BurningAudioSource);
        EXPECT_TRUE(handler->BurningAudioSource->loop);
        EXPECT_FALSE(handler->BurningAudioSource->playOnAwake);
        EXPECT_NE(handler->BurningAudioSource->clip, nullptr);
        // Emptied so that an error from one style isn't reported again under the next.
        errors.clear();
    }
}

TEST_F(TrafficContent, SilhouettesAreLifeSizedAndDistinct) {
    std::vector<Vector3> sizes;
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.name);
        GameObject* root = spawn(style.name);
        ASSERT_NE(root, nullptr);
        auto* body = root->getComponent<game::AICarHandler>()
                         ->VehicleBodyRenderer->gameObject()
                         ->getComponent<MeshFilter>();
        const Bounds b = worldBounds(*body);
        const Vector3 size = b.size();
        EXPECT_GE(size.z, style.minLength);
        EXPECT_LE(size.z, style.maxLength);
        // Uses the top of the box and not its height, because the body starts above the road and
        // the limits describe the whole vehicle from the ground up.
        EXPECT_GE(b.max().y, style.minHeight);
        EXPECT_LE(b.max().y, style.maxHeight);
        EXPECT_GE(size.x, 1.6f);
        EXPECT_LE(size.x, 2.6f) << "wider than a lane allows";
        // The body rides on its wheels: clear of the road, below the wheel tops.
        EXPECT_GT(b.min().y, 0.1f);
        // Twice the radius is the top of the wheel. With a radius of 0.3 m the underside must lie
        // between 0.1 and 0.6 m.
        EXPECT_LT(b.min().y, 2 * root->getComponent<game::AICarHandler>()->Config.FrontWheels[0]->radius());
        sizes.push_back(size);
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        for (size_t j = i + 1; j < sizes.size(); ++j) {
            const Vector3 d = sizes[i] - sizes[j];
            // Length or height must differ by more than 0.2 m; width doesn't count. A sedan 4.4 m
            // long and 1.45 m high beside a hatchback of 4.3 m and 1.5 m would meet both sets of
            // limits and still fail here.
            EXPECT_GT(std::max(std::abs(d.z), std::abs(d.y)), 0.2f)
                << kStyles[i].name << " and " << kStyles[j].name << " look alike";
        }
}

TEST_F(TrafficContent, KnockedOffVehicleSettlesLevelOnItsWheels) {
    // A car knocked off its lane becomes a physical body (the stop-and-become-physical action): it
    // must stand on its suspension, not on its body, and not tip.
    GameObject* ground = world->createObject("Ground");
    ground->setLayer(Layers::nameToLayer("Road"));
    // The box is 1 m thick and centred half a metre down, so its top is at y 0, the height the
    // final positions are compared with.
    ground->transform()->setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->setSize({60, 1, 60});
    // The five cars stand at x -20, -10, 0, 10 and 20, inside the 60 m ground and far enough apart
    // not to touch.
    float x = -20;
    std::vector<GameObject*> cars;
    for (const Style& style : kStyles) {
        GameObject* car = spawn(style.name);
        ASSERT_NE(car, nullptr);
        car->transform()->setPosition({x, 0.6f, 0}); // dropped onto the road
        x += 10;
        cars.push_back(car);
    }
    // One frame with the bodies still kinematic, as they are in traffic, before they are released
    // to gravity.
    step(1);
    for (GameObject* car : cars)
        car->getComponent<Rigidbody>()->setIsKinematic(false);
    // Three seconds for the drop and the suspension to come to rest.
    step(150);
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(kStyles[i].name);
        auto* rb = cars[i]->getComponent<Rigidbody>();
        EXPECT_LT(rb->velocity().magnitude(), 0.2f);
        const Vector3 e = cars[i]->transform()->eulerAngles();
        // Takes the shortest way round from zero, so a pitch of 359 degrees counts as -1 and not
        // as a car standing on its nose.
        EXPECT_LT(std::abs(Mathf::deltaAngle(0, e.x)), 2.0f) << "pitch";
        EXPECT_LT(std::abs(Mathf::deltaAngle(0, e.z)), 2.0f) << "roll";
        EXPECT_NEAR(cars[i]->transform()->position().y, 0.0f, 0.15f);
        // Level and still could also describe a car lying on its body, so each wheel has to report
        // contact with the ground.
        for (WheelCollider* w : cars[i]->getComponentsInChildren<WheelCollider>())
            EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TrafficContent, DamagedVehicleSmokesBurnsExplodesAndChars) {
    // The car's own handler with the manager template's effects, sounds and burnt material.
    GameObject* managerObject = spawn("lanetraffic");
    ASSERT_NE(managerObject, nullptr);
    // The manager is spawned and given a frame before any car is damaged, so that its instance is
    // available to the handlers.
    step(1);
    auto* manager = traffic::TrafficLaneManager::instance();
    ASSERT_NE(manager, nullptr);
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.name);
        GameObject* car = spawn(style.name);
        ASSERT_NE(car, nullptr);
        step(1);
        auto* refs = car->getComponent<traffic::VehicleRefData>();
        auto* handler = car->getComponent<game::AICarHandler>();
        // What the manager builds from the template's VehicleRefData when it spawns the vehicle.
        traffic::VehicleTrafficData data(car, refs->Wheels, refs->HornAudio.get(), refs->Rigidbody.get(),
                                         refs->CarHandlerScript.get());
        handler->Setup(refs->Rigidbody.get(), &data, refs->HazardLightsOff.get(), refs->HazardLightsOn.get());

        // The damage adds up, with 100 points equal to a full health of 1: 1 - 0.3 = 0.7, then
        // -0.05, then -0.55. The calls must stay in this order, since each stage is checked before
        // the next begins.
        handler->DamageVehicle(30); // health 0.7: smoke
        ASSERT_NE(handler->SmokeParticles(), nullptr);
        EXPECT_EQ(handler->FireParticles(), nullptr);
        handler->DamageVehicle(75); // health -0.05: fire and its sound
        ASSERT_NE(handler->FireParticles(), nullptr);
        EXPECT_TRUE(handler->BurningAudioSource->isPlaying());
        // Gives the emitters 0.4 s to release something; the check then adds both counts, so
        // particles from either effect are enough.
        step(20);
        EXPECT_GT(handler->SmokeParticles()->particleCount() + handler->FireParticles()->particleCount(), 0);
        handler->DamageVehicle(50); // health -0.55: explosion, burnt body
        EXPECT_NE(handler->Explosion(), nullptr);
        EXPECT_TRUE(handler->IsDestroyed);
        // Every slot must have been replaced, not just the first, or parts of the wreck would keep
        // their paint.
        for (auto& m : handler->VehicleBodyRenderer->sharedMaterials) {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->name, "mat_burnt");
        }
        step(5);
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Each style starts with an empty list, and the destroyed car is gone before the next one
        // is spawned.
        errors.clear();
        world->destroy(car);
        step(1);
    }
}

TEST_F(TrafficContent, ManagerTemplateResolvesEverythingItNames) {
    GameObject* root = spawn("lanetraffic");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "TrafficLaneManager");
    auto* m = root->getComponent<traffic::TrafficLaneManager>();
    ASSERT_NE(m, nullptr);
    step(1);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The sizes must match first, because the loop reads both lists with the same index.
    ASSERT_EQ(m->TrafficTemplates.size(), std::size(kStyles));
    for (size_t i = 0; i < std::size(kStyles); ++i)
        EXPECT_EQ(m->TrafficTemplates[i].name, kStyles[i].name);
    // A name that is set but unknown fails as well as an empty one.
    for (const TemplateRef* t :
         {&m->SmokeTemplate, &m->FireTemplate, &m->ExplosionTemplate, &m->SparkTemplate})
        EXPECT_TRUE(!t->empty() && Resources::hasTemplate(t->name)) << t->name;
    EXPECT_GT(m->SparkPoolSize, 0);
    for (const std::string& lanes : m->LaneFiles)
        EXPECT_FALSE(Resources::findFile(lanes).empty()) << lanes;
    // Needed beside the loop above, which passes without checking anything when the list is empty.
    EXPECT_FALSE(m->LaneFiles.empty());
    EXPECT_EQ(m->ActionWhenHitSetting, traffic::ActionWhenHit::SmartAIDynamicallyRejoin);

    EXPECT_EQ(m->PlayerLayers, Layers::getMask({"Player"}));
    EXPECT_EQ(m->AILayers, Layers::getMask({"Traffic"}));
    // Masking with a set of layers gives that set back only if all its bits are present, so the
    // obstacle mask must include both players and traffic while it may hold further layers.
    EXPECT_EQ(m->ObstacleLayers & m->PlayerLayers, m->PlayerLayers);
    EXPECT_EQ(m->ObstacleLayers & m->AILayers, m->AILayers);
    EXPECT_EQ(m->ObstacleLayers & Layers::getMask({"Road"}), 0) << "sensing rays would see the road";

    ASSERT_TRUE(m->HitAudioSource);
    EXPECT_TRUE(m->HitAudioSource->transform()->isChildOf(root->transform()));
    ASSERT_NE(m->BigHitSound, nullptr);
    ASSERT_NE(m->SmallHitSound, nullptr);
    EXPECT_EQ(m->BigHitSound->name, "hit_big");
    EXPECT_EQ(m->SmallHitSound->name, "hit_small");

    // The burnt body is dark: its texture times its colour averages well under mid grey.
    ASSERT_NE(m->BurntMaterial, nullptr);
    auto tex = std::dynamic_pointer_cast<Texture2D>(m->BurntMaterial->mainTexture());
    ASSERT_NE(tex, nullptr);
    double sum = 0;
    const auto pixels = tex->GetPixels();
    const Color tint = m->BurntMaterial->color();
    // Weighs red, green and blue by their share in perceived brightness; the weights add up to 1.
    // A texture of even 0.2 grey with a tint of 0.5 gives 0.1 and passes.
    for (const Color& p : pixels)
        sum += 0.3 * p.r * tint.r + 0.59 * p.g * tint.g + 0.11 * p.b * tint.b;
    // A texture without pixels gives 0 / 0, which is not a number, and the comparison then fails.
    EXPECT_LT(sum / static_cast<double>(pixels.size()), 0.15);
}

TEST_F(TrafficContent, EffectsBehaveWhereTheHandlerPlacesThem) {
    GameObject* car = world->createObject("Car");
    // Attaches the effect to the car first and then sets position and rotation, so both are
    // relative to the car.
    auto place = [&](const char* name, Vector3 at, Vector3 euler) {
        GameObject* fx = spawn(name);
        fx->transform()->setParent(car->transform(), false);
        fx->transform()->setLocalPosition(at);
        fx->transform()->setLocalEulerAngles(euler);
        return fx;
    };
    // Gathers the particles of all systems in the effect as world positions, so that their heights
    // can be compared whichever child released them.
    auto particlesOf = [](GameObject* fx) {
        std::vector<Vector3> out;
        for (ParticleSystem* p : fx->getComponentsInChildren<ParticleSystem>())
            for (auto& q : p->particles())
                out.push_back(p->worldPosition(q));
        return out;
    };
    // An empty list gives the zero vector and avoids a division by zero.
    auto mean = [](const std::vector<Vector3>& v) {
        Vector3 s;
        for (auto& p : v)
            s += p;
        return v.empty() ? s : s / static_cast<float>(v.size());
    };
    // Where the handler puts them (local to the car).
    GameObject* smoke = place("fx_smoke", {0, 0, 2.75f}, {0, 180, 0});
    GameObject* fire = place("fx_fire", {0, 1.5f, 2.75f}, {-90, 180, 0});
    GameObject* boom = place("fx_explosion", {}, {});
    GameObject* spark = spawn("fx_spark");
    // The handler's rates for a car at 0.5 health (smoke) and at 0 (fire).
    smoke->getComponent<ParticleSystem>()->emissionRate = 1.0f;
    // Set by hand because this car is a plain object without a handler to drive the rates.
    fire->getComponent<ParticleSystem>()->emissionRate = 5.0f;
    // Two seconds, long enough for particles to be released and to drift away from their source.
    step(100);
    const auto smokeAt = particlesOf(smoke), fireAt = particlesOf(fire);
    ASSERT_FALSE(smokeAt.empty());
    ASSERT_FALSE(fireAt.empty());
    EXPECT_GT(mean(smokeAt).y, 0.5f) << "smoke rises";
    // The fire sits at 1.5 m, so the mean must be more than 0.3 m above it. The smoke starts at
    // height 0 and has to rise by more than 0.5 m.
    EXPECT_GT(mean(fireAt).y, 1.8f) << "flames rise above the car";
    // A pooled spark stays dark until it is played, then bursts and dies out.
    auto* sparks = spark->getComponent<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    // Still zero after the 100 frames above, which shows that the spark doesn't start by itself
    // when it is spawned.
    EXPECT_EQ(sparks->particleCount(), 0);
    sparks->Play();
    step(3);
    EXPECT_GT(sparks->particleCount(), 5);
    // One more second, by which time every particle of the burst must have expired.
    step(50);
    EXPECT_EQ(sparks->particleCount(), 0);
    // The explosion stays on the wreck: it must burst once and then go quiet.
    step(250);
    for (ParticleSystem* p : boom->getComponentsInChildren<ParticleSystem>())
        EXPECT_FALSE(p->isAlive()) << p->gameObject()->name();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TrafficContent, ExplosionBurstsAtOnce) {
    GameObject* boom = spawn("fx_explosion");
    ASSERT_NE(boom, nullptr);
    // Only 0.16 s, so a slow trickle of particles would not reach the count below.
    step(8);
    int particles = 0;
    // The burst may be spread over several child systems, so their counts are added up.
    for (ParticleSystem* p : boom->getComponentsInChildren<ParticleSystem>())
        particles += p->particleCount();
    EXPECT_GT(particles, 40);
    auto* sound = boom->getComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    // Nothing here calls Play, so the sound has to start by itself when the template is spawned.
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(TrafficContent, SoundsDecodeAndTheFireLoopJoinsUp) {
    const struct {
        const char* name;
        // Marks the sounds that are repeated without a break; only for these is the join between
        // end and start checked.
        bool loop;
        float minSeconds;
    } sounds[] = {{"horn_truck", false, 0.5f},
                  {"horn_compact", false, 0.3f},
                  {"fire_loop", true, 2.0f},
                  {"explosion", false, 1.5f}};
    for (auto& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = Resources::findFile(std::string("sounds/") + s.name + ".wav");
        ASSERT_FALSE(path.empty());
        const auto bytes = readBytes(path);
        WavCodec::Sound snd;
        std::string why;
        ASSERT_TRUE(WavCodec::decode(bytes.data(), bytes.size(), snd, why)) << why;
        // Samples of all channels lie in one list, so the length is divided by the channel count:
        // 44100 samples in 2 channels are 22050 frames, one second at 22050 Hz.
        const size_t frames = snd.samples.size() / static_cast<size_t>(snd.channels);
        EXPECT_GE(static_cast<float>(frames) / static_cast<float>(snd.frequency), s.minSeconds);
        float peak = 0, maxStep = 0;
        for (size_t i = 0; i < snd.samples.size(); ++i) {
            peak = std::max(peak, std::abs(snd.samples[i]));
            // The first sample has no predecessor. The largest step between neighbours becomes the
            // measure for the join of a loop.
            if (i) maxStep = std::max(maxStep, std::abs(snd.samples[i] - snd.samples[i - 1]));
        }
        EXPECT_GT(peak, 0.3f) << "nearly silent";
        // If the largest step within the sound is 0.2, the jump from the last sample to the first
        // may be at most 0.21. A bigger one would be heard as a click on every repeat.
        if (s.loop) {
            // The last sample runs on into the first without a jump bigger than the signal's own steps.
            EXPECT_LE(std::abs(snd.samples.front() - snd.samples.back()), maxStep * 1.05f);
        }
    }
}

TEST_F(TrafficContent, RepositoryTemplatesAreWhatTheGeneratorMakes) {
    // The templates are written by `contentgen --traffic-templates content/templates`; a hand edit or
    // a changed catalogue shows up here.
    const fs::path dir = fs::temp_directory_path() / ("traffic-templates-" + std::to_string(::getpid()));
    const std::string cmd = std::string(CONTENTGEN_BINARY) + " --traffic-templates " + dir.string();
    // The test doesn't create the directory, so the generator must do it; a failed run ends the
    // test before the directory is listed.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Compared byte for byte, so even a change of spacing counts. A template that isn't in the
        // repository reads as empty and fails too.
        EXPECT_EQ(readBytes(entry.path().string()),
                  readBytes(std::string(CONTENT_TEST_SOURCE_DIR) + "/templates/" + name))
            << name
            << " differs from the generator's; rerun contentgen --traffic-templates content/templates";
        ++compared;
    }
    // Without this count a generator that wrote no files would pass, as the loop would have
    // nothing to compare. Five styles and the manager make six.
    EXPECT_EQ(compared, std::size(kStyles) + 1); // and lanetraffic.json
    // With an error code remove_all reports problems without throwing, so a failed clean-up
    // doesn't fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace engine::test
