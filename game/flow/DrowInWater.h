#pragma once
// The deep-water trigger: when the player's car (tagged "Player") enters it, the splash plays, the
// gameplay interface gives way to the under-water overlay, the camera looks down from above and the
// pause menu runs its water recovery. It stays spent (Drowned) until the recovery re-arms it.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Collider;
} // namespace engine
namespace vehicle {
class CarCamera;
}

namespace game {

class pauseMenu;

class DrowInWater : public engine::Component {
public:
    // Settings (scene wiring).
    engine::Ref<vehicle::CarCamera> cam;     // unwired: the scene's follow camera
    engine::Ref<engine::GameObject> AllUI;   // hidden while the car is under water
    engine::Ref<engine::GameObject> DrownUI; // the under-water overlay
    engine::Ref<engine::AudioSource> audi;   // the splash sound
    engine::TemplateRef ops;                 // the splash effect, made where the car went in
    engine::Ref<pauseMenu> pause;

    // State.
    bool Drowned = false; // a recovery is running; further entries are ignored

    void onTriggerEnter(engine::Collider* other) override;
};

} // namespace game
