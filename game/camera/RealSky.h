#pragma once
// Draws the sky with its own camera, first (depth -10) and only the sky layer, turned and zoomed like
// the player cameras but never moved with them, so the sky stays at infinity while the car drives.
// The player cameras clear depth only and draw over it.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class GameObject;
class Texture2D;
} // namespace engine

namespace game {

class RealSky : public engine::Component {
public:
    std::shared_ptr<engine::Texture2D> dayTime;       // unused for now
    std::vector<engine::Ref<engine::Camera>> cameras; // player cameras the sky follows
    int skyBoxLayer = 8;
    engine::Ref<engine::Camera> skyCam;
    engine::Color coloro; // unused for now

    static constexpr float kSkyDepth = -10.0f;

    // The sky camera's object ("SkyboxCamera"), once created.
    engine::GameObject* skyCameraObject() const { return skyCamera.get(); }

    void awake() override;
    void lateUpdate() override;

private:
    engine::Ref<engine::GameObject> skyCamera;
};

} // namespace game
