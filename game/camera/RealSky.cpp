#include "game/camera/RealSky.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace game {

void RealSky::awake() {
    if (cameras.empty()) {
        engine::Log::warning("No cameras are attached to RealSky! Disabling RealSky..");
        setEnabled(false);
        return;
    }
    gameObject()->setLayer(skyBoxLayer);
    // setLayer keeps the layer in 0..31, so the masks below stay valid whatever the scene says.
    const int layer = gameObject()->layer();

    engine::GameObject* go = gameObject()->world()->createObject("SkyboxCamera");
    go->transform()->setPosition(transform()->position());
    go->transform()->setParent(transform(), true);
    auto* cam = go->addComponent<engine::Camera>();
    cam->depth = kSkyDepth;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    cam->cullingMask = 1 << layer;
    skyCamera = go;

    const int skyBit = 1 << layer;
    // The sky camera is made here, so its clear colour is the one the scene gave the player view.
    bool colourTaken = false;
    for (auto& ref : cameras) {
        engine::Camera* player = ref.get();
        if (!player) continue;
        if (!colourTaken) {
            cam->backgroundColor = player->backgroundColor;
            colourTaken = true;
        }
        player->clearFlags = engine::CameraClearFlags::Depth;
        // Drawn by the player camera too, the sky would slide past with the car's position.
        player->cullingMask &= ~skyBit;
    }
    skyCam = cam;
}

void RealSky::lateUpdate() {
    engine::Camera* sky = skyCam.get();
    if (!sky) return;
    // Last enabled camera of the list wins.
    for (auto& ref : cameras) {
        engine::Camera* player = ref.get();
        if (!player || !player->enabled()) continue;
        sky->transform()->setRotation(player->transform()->rotation());
        sky->fieldOfView = player->fieldOfView;
    }
}

} // namespace game
