#pragma once
// The player's car in a map: on creation it spawns car Config::car at the spawn point with its
// livery (the painted one from the store, else the built-in "scar" + N), points the camera at it
// and hands it to the fuel gauge, the refuel screen and the pause menu; on the first frame it
// starts lane traffic around it. Each frame it wraps the car between the two ends of the map and
// runs the cool-down of the on-screen reset button.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Mesh;
class MeshRenderer;
class Rigidbody;
class Texture2D;
class Transform;
} // namespace engine
namespace vehicle {
class CarCamera;
class CarController;
} // namespace vehicle

namespace game {

class pauseMenu;
class valueProgress;
class valueProgress1;

class SelectCar : public engine::Component {
public:
    // The map is a strip along z whose two ends join: leaving past one end re-enters at the other,
    // shifted sideways and in height so the car lands on the road there.
    static constexpr float kFarEndZ = 1241.0f;
    static constexpr float kNearEndZ = -2331.0f;
    static constexpr float kWrapShiftX = 71.0f; // m along x, + leaving the far end, - the near end
    static constexpr float kFarEndDrop = 0.4f;  // m lower after leaving through the far end
    static constexpr float kNearEndLift = 0.9f; // m higher after leaving through the near end
    static constexpr float kResetLift = 1.1f;   // m a reset lifts the car

    // Designer settings.
    engine::Ref<engine::Transform> spawnPos;
    engine::Ref<vehicle::CarCamera> cam;
    engine::Ref<valueProgress1> refuel;
    engine::Ref<valueProgress> refuelManager;
    engine::Ref<pauseMenu> pause;
    std::vector<int> ids; // per car: index of the body material in the body's material list
    std::vector<engine::Ref<engine::MeshRenderer>> carsd;     // per car: showroom renderers (may have gaps)
    std::vector<std::shared_ptr<engine::Texture2D>> loadText; // per car: last loaded livery
    int AiCount = 0;                                          // traffic vehicles spawned at start
    float maxWaitReset = 0.0f;                                // s during which a second reset is refused
    bool test = false; // development: follow cars[set], a car already in the scene
    std::vector<engine::Ref<engine::GameObject>> cars;
    int set = 0;

    // State.
    engine::Ref<engine::Rigidbody> car;        // the spawned car's body
    std::shared_ptr<engine::Mesh> currentBody; // the spawned car's body mesh
    bool cantReset = false;
    float waitReset = 0.0f; // s left of the reset cool-down

    void awake() override;
    void start() override;
    void update() override;

    // Bound to the on-screen reset button: repairs the car and puts it back on its wheels.
    void ResetCar();
    // Starts lane traffic around `player` when the map has a lane manager.
    void setTraffic(engine::Transform* player);
    // Applies the selected car's livery to the spawned body.
    void loadTextureCar();
    // Refreshes the liveries of the showroom renderers.
    void LoadAllTextures();
    void loadTexture(int carIndex);
    void LoadTextureToFile(const std::string& filename, int carIndex); // filename is not used
    static std::shared_ptr<engine::Texture2D> ReadTextureFromStore(const std::string& tag);

private:
    void spawn();
    void handOver(engine::GameObject& spawned);
    void wrapAround();
    void setBodyTexture(engine::MeshRenderer* renderer, int carIndex,
                        const std::shared_ptr<engine::Texture2D>& texture, const char* what);

    engine::Ref<engine::GameObject> spawned_;
    engine::Ref<vehicle::CarController> controller_;
    engine::Ref<engine::MeshRenderer> bodyRenderer_; // the renderer on the body mesh's object
};

} // namespace game
