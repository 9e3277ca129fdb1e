/*
 * Builds the selected car when the component awakes, then keeps it inside the map and handles its
 * reset. spawn fills the references to the car's body, controller and body renderer first, because
 * the livery step and handOver read them; start later needs the spawned object for traffic. When
 * the template is missing they stay empty, and the later steps check for that and do nothing. The
 * spawned car and the showroom renderers share setBodyTexture, which picks the material slot
 * through ids.
 */
#include "game/vehicles/SelectCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/camera/CameraMove.h"
#include "game/flow/Config.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/pauseMenu.h"
#include "game/flow/valueProgress.h"
#include "game/flow/valueProgress1.h"
#include "game/vehicles/LiveryStore.h"
#include "packages/traffic/TrafficLaneManager.h"
#include "packages/vehicle/CarCamera.h"
#include "packages/vehicle/CarController.h"

namespace game {
namespace {

using engine::Log;

// Resource names are a prefix plus the car number, so car 3 uses template "car3" and livery
// "scar3".
std::string builtInLivery(int n) {
    return "scar" + std::to_string(n);
}
std::string carTemplate(int n) {
    return "car" + std::to_string(n);
}

} // namespace

void SelectCar::awake() {
    spawn();
}

void SelectCar::start() {
    if (engine::GameObject* go = spawned_.get()) setTraffic(go->transform());
}

void SelectCar::update() {
    wrapAround();
    // Tested before the subtraction: a reset stays refused for maxWaitReset plus at most a frame.
    if (cantReset) {
        // With maxWaitReset 1 and frames of 0.4 s, waitReset runs 0.6, 0.2, -0.2, and the fourth
        // frame clears the flag.
        if (waitReset <= 0.0f)
            cantReset = false;
        else
            waitReset -= engine::Time::deltaTime();
    }
}

void SelectCar::spawn() {
    const int n = Config::car;
    engine::GameObject* go = engine::Resources::instantiate(carTemplate(n));
    if (!go) {
        Log::error("SelectCar: no car template \"" + carTemplate(n) + "\"; the map runs without a car");
        return;
    }
    spawned_ = go;
    car = go->getComponent<engine::Rigidbody>();
    controller_ = go->getComponent<vehicle::CarController>();
    if (!car) Log::error("SelectCar: car template \"" + carTemplate(n) + "\" has no rigid body on its root");
    if (!controller_) Log::error("SelectCar: car template \"" + carTemplate(n) + "\" has no car controller");

    engine::Transform* at = spawnPos.get();
    if (!at) {
        Log::warning("SelectCar: \"spawnPos\" is not set in the scene; the car starts at SelectCar's place");
        at = transform();
    }
    // The pose goes to the transform and, when there is one, to the rigid body too, so both begin
    // at the same place.
    go->transform()->setPositionAndRotation(at->position(), at->rotation());
    if (engine::Rigidbody* rb = car.get()) {
        rb->setPosition(at->position());
        rb->setRotation(at->rotation());
    }

    if (engine::Transform* body = go->transform()->find("Chassis/body")) {
        bodyRenderer_ = body->getComponent<engine::MeshRenderer>();
        if (auto* filter = body->getComponent<engine::MeshFilter>()) currentBody = filter->mesh();
    } else {
        Log::error("SelectCar: car template \"" + carTemplate(n) + "\" has no \"Chassis/body\"; no livery");
    }
    loadTextureCar();
    handOver(*go);
}

namespace {
// The first component of type T in the scene (inactive objects included) that `accept` takes.
template <class T, class F> engine::Ref<T> findInScene(engine::World& world, F accept) {
    for (T* c : world.findObjectsOfType<T>(true))
        if (accept(*c)) return engine::Ref<T>(c);
    return {};
}
} // namespace

// Chooses the car the rest of the scene works with, normally the spawned one. A missing rigid body
// or controller is passed on as null rather than stopping the hand-over.
void SelectCar::handOver(engine::GameObject& spawned) {
    engine::GameObject* followed = &spawned;
    if (test) {
        // With two entries in cars, only 0 and 1 are valid for set; a bad index and an empty entry
        // both give null and take the fallback below.
        followed = set >= 0 && set < static_cast<int>(cars.size()) ? cars[set].get() : nullptr;
        if (!followed) {
            Log::warning("SelectCar: test is on but cars[" + std::to_string(set) +
                         "] is not set; following the spawned car");
            followed = &spawned;
        }
        followed->setActive(true);
    }
    engine::Rigidbody* body = followed == &spawned ? car.get() : followed->getComponent<engine::Rigidbody>();

    if (vehicle::CarCamera* c = cam.get())
        c->setTarget(followed->transform());
    else
        Log::warning("SelectCar: \"cam\" is not set in the scene; the camera follows nothing");
    // The fuel gauge, refuel screen and pause menu are handed the car only where the map has them;
    // unwired fields take the map's own (the HUD templates are dropped into maps whole).
    if (engine::World* world = engine::World::current()) {
        // A gauge wired in the scene is kept. The search skips a valueProgress1 that has a
        // waterScreen, because the water screen's progress has the same type and must not be taken
        // for the fuel gauge.
        if (!refuel)
            refuel = findInScene<valueProgress1>(*world, [](valueProgress1& v) { return !v.waterScreen; });
        if (!refuelManager)
            refuelManager = findInScene<valueProgress>(*world, [](valueProgress&) { return true; });
        if (!pause) pause = findInScene<pauseMenu>(*world, [](pauseMenu&) { return true; });
        for (CameraMove* rig : world->findObjectsOfType<CameraMove>(true))
            if (!rig->myAircraft) rig->myAircraft = engine::Ref<engine::Transform>(followed->transform());
    }
    if (valueProgress1* r = refuel.get()) r->rigid = body;
    if (valueProgress* f = refuelManager.get()) f->rigid = body;
    // In test mode the pause menu gets the car being driven too, so its restart and water recovery
    // move that car rather than the idle spawned one.
    if (pauseMenu* p = pause.get()) {
        p->car = followed == &spawned ? controller_.get() : followed->getComponent<vehicle::CarController>();
        p->carRigid = body;
    }
}

void SelectCar::loadTextureCar() {
    const int n = Config::car;
    std::shared_ptr<engine::Texture2D> texture;
    if (engine::PlayerPrefs::HasKey(PrefKeys::carSaved(n)))
        texture = ReadTextureFromStore(PrefKeys::carLivery(n));
    // A painted livery that no longer reads (logged by the reader) falls back to the built-in one
    // rather than leaving the body untextured.
    if (!texture) texture = engine::Resources::load<engine::Texture2D>(builtInLivery(n));
    if (!texture) {
        Log::error("SelectCar: no livery texture \"" + builtInLivery(n) + "\"; the body keeps its own");
        return;
    }
    setBodyTexture(bodyRenderer_.get(), n, texture, "the spawned car");
}

// The index i is the car number throughout: it selects the preference key, the renderer, the
// loadText entry and the ids entry. A car with a saved livery rereads it from the store; one
// without uses the texture already in loadText, if there is one.
void SelectCar::LoadAllTextures() {
    for (int i = 0; i < static_cast<int>(carsd.size()); ++i) {
        if (engine::PlayerPrefs::HasKey(PrefKeys::carSaved(i))) {
            loadTexture(i);
        } else if (engine::MeshRenderer* r = carsd[i].get()) {
            if (i < static_cast<int>(loadText.size()) && loadText[i])
                setBodyTexture(r, i, loadText[i], "carsd");
        }
    }
}

// Stores only a successful read, so a failed one leaves loadText untouched. A negative index is
// refused before it is used as a position.
void SelectCar::loadTexture(int carIndex) {
    if (carIndex < 0) return;
    auto texture = ReadTextureFromStore(PrefKeys::carLivery(carIndex));
    if (texture) {
        if (carIndex >= static_cast<int>(loadText.size())) {
            // Scene arrays are replaced, never grown in place.
            std::vector<std::shared_ptr<engine::Texture2D>> longer(loadText);
            // Entries between the old end and carIndex become null: growing from 3 to 5 for car 4
            // leaves entry 3 empty, so readers test the pointer as well as the size.
            longer.resize(carIndex + 1);
            loadText = std::move(longer);
        }
        loadText[carIndex] = texture;
    }
    // A livery that does not read keeps the showroom car's last one.
    engine::MeshRenderer* r = carIndex < static_cast<int>(carsd.size()) ? carsd[carIndex].get() : nullptr;
    if (r && carIndex < static_cast<int>(loadText.size()) && loadText[carIndex])
        setBodyTexture(r, carIndex, loadText[carIndex], "carsd");
}

void SelectCar::LoadTextureToFile(const std::string&, int carIndex) {
    loadTexture(carIndex);
}

std::shared_ptr<engine::Texture2D> SelectCar::ReadTextureFromStore(const std::string& tag) {
    return LiveryStore::ReadTextureFromStore(tag);
}

// The text in what only names the target in the log. carIndex must lie inside ids, and the slot
// found there must exist in the materials: with ids[2] = 1 and a body of one material, car 2 is
// logged and left as it was.
void SelectCar::setBodyTexture(engine::MeshRenderer* renderer, int carIndex,
                               const std::shared_ptr<engine::Texture2D>& texture, const char* what) {
    if (!renderer) return;
    if (carIndex < 0 || carIndex >= static_cast<int>(ids.size())) {
        Log::error("SelectCar: \"ids\" has no entry for car " + std::to_string(carIndex) + "; livery of " +
                   what + " not applied");
        return;
    }
    // The renderer's own copies: the template's shared material keeps its texture.
    const auto& materials = renderer->materials();
    const int slot = ids[carIndex];
    if (slot < 0 || slot >= static_cast<int>(materials.size()) || !materials[slot]) {
        Log::error("SelectCar: body of " + std::string(what) + " has no material " + std::to_string(slot) +
                   " (ids[" + std::to_string(carIndex) + "]); livery not applied");
        return;
    }
    materials[slot]->setMainTexture(texture);
}

// A call refused by the cool-down, or made without a car, changes nothing and does not restart the
// wait.
void SelectCar::ResetCar() {
    if (cantReset) return;
    engine::Rigidbody* rb = car.get();
    if (!rb) return;
    if (vehicle::CarController* c = controller_.get()) c->repair();
    // Speed and spin are cleared so the righted car does not carry its old motion on.
    rb->setVelocity(engine::Vector3::zero());
    rb->setAngularVelocity(engine::Vector3::zero());
    // Only the heading is kept: angles of (20, 90, 180) become (0, 90, 0).
    const float yaw = rb->transform()->eulerAngles().y;
    rb->setRotation(engine::Quaternion::euler(engine::Vector3(0.0f, yaw, 0.0f)));
    rb->setPosition(rb->transform()->position() + engine::Vector3::up() * kResetLift);
    cantReset = true;
    waitReset = maxWaitReset;
}

void SelectCar::setTraffic(engine::Transform* player) {
    using traffic::TrafficLaneManager;
    TrafficLaneManager* lanes = TrafficLaneManager::instance();
    if (!lanes) return; // maps without lane traffic
    // The player is registered before the vehicles are spawned. An AiCount of zero or less spawns
    // none.
    lanes->addMonitoredTransform(player);
    lanes->setActiveMap(0);
    for (int i = 0; i < AiCount; ++i)
        lanes->spawnRandomTrafficVehicle(TrafficLaneManager::kAny, TrafficLaneManager::kAny);
}

void SelectCar::wrapAround() {
    engine::Rigidbody* rb = car.get();
    if (!rb) return;
    engine::Vector3 p = rb->transform()->position();
    // Both tests are strict and the car lands exactly on the opposite limit, so it is not sent
    // back in the same call. From (10, 5, 1242) it goes to (81, 4.6, -2331).
    if (p.z > kFarEndZ) {
        p = engine::Vector3(p.x + kWrapShiftX, p.y - kFarEndDrop, kNearEndZ);
        rb->setPosition(p);
    }
    if (p.z < kNearEndZ) {
        p = engine::Vector3(p.x - kWrapShiftX, p.y + kNearEndLift, kFarEndZ);
        rb->setPosition(p);
    }
}

} // namespace game
